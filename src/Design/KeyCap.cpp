/*
 * Draws key caps, thin rules and wrapping hints directly with QPainter, so each size hint has to
 * agree with what is painted. The cap and the hint therefore share one routine between measuring
 * and painting: capSize sizes the cap for both, and layoutHint breaks the hint's lines for both.
 * Tokens are looked up again at each paint, and a theme change triggers a repaint. A hint also
 * feeds its laid-out width back into its size hint, which takes a second layout pass when the
 * wrapped height differs from the height it got.
 */
#include "Design/KeyCap.h"

#include "Design/DesignFonts.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <cmath>

namespace vantrel {

// ---- KeyCap

KeyCap::KeyCap(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

void KeyCap::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // An accessible name set explicitly does not follow the text, so the change is announced only
    // when there is none.
    if (accessibleName().isEmpty()) Accessible::nameChanged(this);
    updateGeometry();
    update();
}

// Each modifier appends its word and a "+", so a following key needs no separator: ⇧⌘K becomes
// "Shift+", "Shift+Ctrl+", then "Shift+Ctrl+K".
QString KeyCap::platformText(const QString& text) {
    QString out;
    bool lastWasModifier = false;
    for (QChar c : text) {
        const char* word = nullptr;
        switch (c.unicode()) {
            case 0x2318: word = "Ctrl"; break;   // command
            case 0x2303: word = "Ctrl"; break;   // control
            case 0x2325: word = "Alt"; break;    // option
            case 0x21E7: word = "Shift"; break;  // shift
            default: break;
        }
        if (!word) {
            out += c;
            lastWasModifier = false;
            continue;
        }
        // A modifier after an ordinary character needs its own joiner, so K⌘ gives "K+Ctrl"; after
        // a space none is added.
        if (!out.isEmpty() && !lastWasModifier && !out.endsWith(' ')) out += '+';
        out += QLatin1String(word) + '+';
        lastWasModifier = true;
    }
    // Ending on a modifier leaves a "+" with nothing to join: ⌘ alone gives "Ctrl+", cut to
    // "Ctrl".
    if (lastWasModifier) out.chop(1);
    return out;
}

QFont KeyCap::font(bool studio) { return DesignFonts::geistMono(studio ? 9.5 : 10, QFont::Medium); }

QSizeF KeyCap::capSize(const QString& text, bool studio) {
    const QFontMetricsF fm(font(studio));
    // The extra 8 and 2 are the insets of 4 at each side and 1 above and below that paintCap takes
    // off again; change them together. A text 20.3 wide gives a cap of 21 + 8 = 29.
    return {std::ceil(fm.horizontalAdvance(platformText(text))) + 8, std::ceil(fm.height()) + 2};
}

void KeyCap::paintCap(QPainter& p, const Tokens& t, QPointF origin, const QString& text) {
    const QSizeF size = capSize(text, t.studio);
    const QRectF r(origin, size);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(t.studio ? QColor(255, 255, 255, 26) : t.paper);
    p.drawPath(continuousRoundedRect(r, 3));
    if (!t.studio) paintInkBorder(p, t, r, 3, t.ink, 1);
    p.setFont(font(t.studio));
    p.setPen(t.studio ? t.muted : t.ink);
    p.drawText(r.adjusted(4, 1, -4, -1), Qt::AlignCenter, platformText(text));
    p.restore();
}

QSize KeyCap::sizeHint() const { return capSize(text_, studioChrome(this)).toSize(); }

void KeyCap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCap(p, tokensFor(this), QPointF(0, 0), text_);
}

// ---- VVDivider

VVDivider::VVDivider(double height, QWidget* parent) : QWidget(parent), height_(height) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Accessible::setDecorative(this);
    repaintOnThemeChange(this);
}

void VVDivider::setLength(double height) {
    height_ = height;
    updateGeometry();
    update();
}

QSize VVDivider::sizeHint() const { return {1, int(std::lround(height_))}; }

void VVDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Tokens t = tokensFor(this);
    // Centres the rule when the widget is taller than it: 20 in a height of 30 starts at y = 5.
    p.fillRect(QRectF(0, (height() - height_) / 2, 1, height_), t.studio ? t.line : withOpacity(t.ink, 0.2));
}

// ---- VHint

namespace {

constexpr double kHintLineSpacing = 2;

// Lays `text` out in lines no wider than `width`; returns the height used.
double layoutHint(QTextLayout& layout, double width) {
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    double y = 0;
    bool first = true;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(std::max(1.0, width));
        // Spacing goes between lines only, so three lines of 16 take 3 * 16 + 2 * 2 = 52.
        if (!first) y += kHintLineSpacing;
        first = false;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

}  // namespace

VHint::VHint(const QString& text, double size, QWidget* parent) : QWidget(parent), text_(text), size_(size) {
    // The policy does not announce height-for-width, so a parent layout learns the wrapped height
    // from sizeHint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    repaintOnThemeChange(this);
}

void VHint::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // The cache is keyed by width alone, so new text at the same width would otherwise keep the
    // old height.
    measuredWidth_ = -1;
    if (accessibleName().isEmpty()) Accessible::nameChanged(this);
    updateGeometry();
    update();
}

int VHint::heightForWidth(int width) const {
    if (width != measuredWidth_) {
        QTextLayout layout(text_, DesignFonts::manrope(size_, QFont::Normal));
        measuredHeight_ = int(std::ceil(layoutHint(layout, width)));
        measuredWidth_ = width;
    }
    return measuredHeight_;
}

QSize VHint::sizeHint() const {
    const QFontMetricsF fm(DesignFonts::manrope(size_, QFont::Normal));
    const int w = int(std::ceil(std::min(fm.horizontalAdvance(text_), 320.0)));
    // Once laid out, the height is that of the width it was given.
    return {w, heightForWidth(width() > 1 ? width() : std::max(w, 1))};
}

// Zero width lets a layout narrow the hint freely, while the height still keeps room for the
// wrapped lines.
QSize VHint::minimumSizeHint() const { return {0, sizeHint().height()}; }

void VHint::resizeEvent(QResizeEvent*) {
    // The wrapped height follows the width the layout gave; asked for after the
    // layout pass that set the width, so the parents lay out again.
    if (heightForWidth(width()) != height())
        QMetaObject::invokeMethod(
            this,
            [this] {
                for (QWidget* w = this; w && !w->isWindow(); w = w->parentWidget()) w->updateGeometry();
            },
            Qt::QueuedConnection);
}

void VHint::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Tokens t = tokensFor(this);
    QTextLayout layout(text_, DesignFonts::manrope(size_, QFont::Normal));
    layoutHint(layout, width());
    p.setPen(t.studio ? withOpacity(t.muted, 0.85) : t.muted);
    layout.draw(&p, QPointF(0, 0));
}

}  // namespace vantrel
