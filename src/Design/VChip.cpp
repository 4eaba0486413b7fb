/*
 * Measures and paints chips, and builds a static chip, a selectable chip button and a caption
 * label on top of that. Both chip widgets hand a ChipStyle to the same two functions, Chip::size()
 * for their size hint and Chip::paint() for drawing, so the padding and symbol widths in those two
 * have to agree. The button keeps no finished style but derives one from its selected and hover
 * state and the current theme each time it is needed. The label works alone, measuring and drawing
 * its text in upper case.
 */
#include "Design/VChip.h"

#include "Design/DesignFonts.h"
#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtGui/QPainter>
#include <cmath>

namespace vantrel {

namespace {
constexpr double kChipSpacing = 5.5;
constexpr double kChipSymbol = 10.5;
}  // namespace

QFont Chip::font(bool mono, bool studio) {
    if (mono) return DesignFonts::geistMono(studio ? 11 : 12, QFont::Bold);
    return studio ? DesignFonts::manrope(11.5, QFont::DemiBold) : DesignFonts::manrope(12, QFont::Bold);
}

// Text 30 wide in the live look gives 30 + 2 x 9.6 = 49.2, and a symbol adds 10.5 + 5.5 = 16 for
// 65.2. Studio caps the height at 24, so a chip asked to be 28 high becomes 24, while a lower one
// keeps its height.
QSizeF Chip::size(const ChipStyle& s, bool studio) {
    const QFontMetricsF fm(font(s.mono, studio));
    double w = fm.horizontalAdvance(s.text);
    if (s.systemImage) w += kChipSymbol + kChipSpacing;
    w += 2 * (studio ? 8 : 9.6);
    return {w, studio ? std::min(s.height, 24.0) : s.height};
}

void Chip::paint(QPainter& p, const Tokens& t, const QRectF& rect, const ChipStyle& s) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = t.studio ? continuousRoundedRect(rect, 6) : Pill{}.path(rect);
    p.setPen(Qt::NoPen);
    p.setBrush(s.fill.value_or(t.well));
    p.drawPath(shape);
    if (t.studio) {
        // In Studio only a tinted chip gets an outline; the live look outlines each chip in ink.
        if (s.tint) {
            p.setPen(QPen(withOpacity(*s.tint, 0.3), 1));
            p.setBrush(Qt::NoBrush);
            // The radius 5.5 is the fill's 6 less half the pen width, which keeps the outline's
            // corners parallel to the edge.
            p.drawPath(continuousRoundedRect(strokeInset(rect, 1), 5.5));
        }
    } else {
        p.setPen(QPen(t.ink, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(Pill{0.5}.path(rect));
    }
    const QColor fg = s.tint ? *s.tint : (t.studio ? withOpacity(t.ink, 0.85) : t.ink);
    const QFont f = font(s.mono, t.studio);
    const QFontMetricsF fm(f);
    const double textW = fm.horizontalAdvance(s.text);
    const double contentW = textW + (s.systemImage ? kChipSymbol + kChipSpacing : 0);
    // Content is centred, but never starts left of the padding. In a live chip 100 wide, content
    // of 50 starts at 25; content of 90 would start at 5, so it is moved to 9.6 and its text is
    // elided on the right.
    double x = rect.center().x() - contentW / 2;
    const double pad = t.studio ? 8 : 9.6;
    x = std::max(x, rect.left() + pad);
    if (s.systemImage) {
        SymbolIcons::paint(p, QRectF(x, rect.center().y() - kChipSymbol / 2, kChipSymbol, kChipSymbol), *s.systemImage,
                           fg);
        x += kChipSymbol + kChipSpacing;
    }
    p.setFont(f);
    p.setPen(fg);
    // Negative when the chip is narrower than its padding and symbol, hence the clamps to 0 below.
    const double avail = rect.right() - pad - x;
    // A chip at its natural width leaves exactly the text's width here, so the small extra room
    // keeps rounding from eliding text that fits.
    p.drawText(QRectF(x, rect.top(), std::max(avail, 0.0) + 1, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(s.text, Qt::ElideRight, std::max(avail, 0.0) + 0.5));
    p.restore();
}

// ---- VChip

VChip::VChip(ChipStyle style, QWidget* parent) : QWidget(parent), s_(std::move(style)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

// Text, symbol, font and height can all change the size, so the layout is told each time. The
// accessible name is reported only when the text differs and no explicit name stands in front of
// it.
void VChip::setStyle(ChipStyle style) {
    const bool renamed = style.text != s_.text;
    s_ = std::move(style);
    if (renamed && accessibleName().isEmpty()) Accessible::nameChanged(this);
    updateGeometry();
    update();
}

QSize VChip::sizeHint() const {
    const QSizeF s = Chip::size(s_, studioChrome(this));
    // Rounded up, as 49.2 cut down to 49 would leave too little room for the text.
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

void VChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Tokens t = tokensFor(this);
    const QSizeF s = Chip::size(s_, t.studio);
    // Fixed height, centred; the width is what the layout gave.
    Chip::paint(p, t, QRectF(0, (height() - s.height()) / 2, width(), s.height()), s_);
}

// ---- VChipButton

VChipButton::VChipButton(const QString& text, bool selected, std::function<void()> action, bool mono, double height,
                         QWidget* parent)
    : QAbstractButton(parent),
      text_(text),
      selected_(selected),
      mono_(mono),
      height_(height),
      action_(std::move(action)) {
    // The outline is passed as a function because the chip's rectangle and look can change after
    // construction. Its shapes match the ones Chip::paint() fills.
    KeyboardFocus::attach(
        this, [this] { return studioChrome(this) ? continuousRoundedRect(chipRect(), 6) : Pill{}.path(chipRect()); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Drawing and the accessible text use text_, so calling setText() on the button later does not
    // change the chip.
    setText(text);
    // The action is looked up at the click, so setAction() works without a new connection; an
    // empty one is skipped because calling it would throw. A click does not change the selection:
    // that is up to whoever calls setSelected().
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
    repaintOnThemeChange(this);
}

// Selection changes colours but not the size, so a repaint is enough. The action is not run from
// here.
void VChipButton::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    update();
    Accessible::checkedChanged(this);
}

QRectF VChipButton::chipRect() const {
    const QSizeF size = Chip::size(currentStyle(), studioChrome(this));
    return QRectF(0, (height() - size.height()) / 2, width(), size.height());
}

// Selection wins over hover, so a selected chip looks the same under the pointer. Only the
// selected Studio state sets a tint, which also gives it its outline.
ChipStyle VChipButton::currentStyle() const {
    const Tokens t = tokensFor(this);
    // The values follow the order of the fields in ChipStyle: text, symbol, fill, mono, height,
    // tint.
    ChipStyle s{text_, std::nullopt, std::nullopt, mono_, height_, std::nullopt};
    if (selected_) {
        s.fill = t.studio ? t.accentSoft : t.accent;
        if (t.studio) s.tint = t.accent;
    } else if (hovering_) {
        s.fill = t.studio ? t.hover : t.accentSoft;
    } else {
        s.fill = t.studio ? t.well : t.card;
    }
    return s;
}

QSize VChipButton::sizeHint() const {
    const QSizeF s = Chip::size(currentStyle(), studioChrome(this));
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

void VChipButton::enterEvent(QEnterEvent* e) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void VChipButton::leaveEvent(QEvent* e) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void VChipButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Tokens t = tokensFor(this);
    const ChipStyle s = currentStyle();
    const QSizeF size = Chip::size(s, t.studio);
    Chip::paint(p, t, QRectF(0, (height() - size.height()) / 2, width(), size.height()), s);
}

// ---- VLabel

VLabel::VLabel(const QString& text, double size, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), text_(text), size_(size), color_(color) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

void VLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    if (accessibleName().isEmpty()) Accessible::nameChanged(this);
    updateGeometry();
    update();
}

// At size 10 the Studio glyphs are set at 9, yet the tracking is 1.2 in both looks.
QFont VLabel::font(double size, bool studio) {
    QFont f = studio ? DesignFonts::manrope(size - 1, QFont::DemiBold) : DesignFonts::geistMono(size, QFont::DemiBold);
    // Tracking follows the given size in both looks.
    f.setLetterSpacing(QFont::AbsoluteSpacing, size * 0.12);
    return f;
}

// Measured in upper case because that is what is painted; the width of the text as written would
// usually be too small.
QSize VLabel::sizeHint() const {
    const QFontMetricsF fm(font(size_, studioChrome(this)));
    return {int(std::ceil(fm.horizontalAdvance(text_.toUpper()))), int(std::ceil(fm.height()))};
}

void VLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Tokens t = tokensFor(this);
    p.setFont(font(size_, t.studio));
    // A colour given to the constructor overrides the theme in both looks.
    p.setPen(color_ ? *color_ : (t.studio ? t.muted : t.ink));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_.toUpper());
}

}  // namespace vantrel
