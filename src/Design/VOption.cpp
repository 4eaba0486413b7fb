/*
 * Draws selectable tiles and keeps their content in step with their state. Changes of hover,
 * enabled, on and off fill run the virtual stateChanged(), which lets VOption recolour its child
 * label; painting asks colors() again, so the tile stores no computed colour. VOption puts a child
 * widget on the tile, while VToggleButton paints its content itself and derives its height from
 * the width it was given. A click only runs the stored action: isOn_ changes through setOn()
 * alone, so the caller has to call that to show a new choice.
 */
#include "Design/VOption.h"

#include "Design/DesignFonts.h"
#include "Design/KeyboardFocus.h"
#include "Design/OpacityLayer.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QLabel>
#include <cmath>

namespace vantrel {

// On wins over hover, and hover over the off fill, which the Studio branch ignores. Masking hover
// with enabled matters because the pointer may rest on a disabled tile: a disabled, hovered, off
// Studio tile gets ink at 0.8, the well fill, no visible border and opacity 0.35.
OptionTileColors optionTileColors(const Tokens& t, bool isOn, bool hovered, bool enabled,
                                  std::optional<QColor> offFill) {
    const bool hov = hovered && enabled;
    OptionTileColors c;
    if (!t.studio) {
        c.foreground = isOn ? t.onAccent : t.ink;
        c.fill = isOn ? t.accent : hov ? t.hover : offFill.value_or(t.card);
        c.border = t.ink;
        c.opacity = enabled ? 1.0 : 0.4;
    } else {
        c.foreground = isOn ? t.accent : withOpacity(t.ink, hov ? 1.0 : 0.8);
        c.fill = isOn ? t.accentSoft : hov ? t.hover : t.well;
        c.border = isOn ? withOpacity(t.accent, 0.55) : QColor(0, 0, 0, 0);
        c.opacity = enabled ? 1.0 : 0.35;
    }
    return c;
}

// ---- VOptionTile

VOptionTile::VOptionTile(bool isOn, double radius, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), isOn_(isOn), radius_(radius), action_(std::move(action)), on_(this, isOn ? 1 : 0) {
    KeyboardFocus::attach(this, [this] { return continuousRoundedRect(tileRect(), drawnRadius()); });
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
    repaintOnThemeChange(this);
}

// An unchanged value returns early, so setting the state repeatedly neither restarts the animation
// nor notifies accessibility again. isOn_ must be set before stateChanged(), because colors()
// reads it. The animated value drives only the hard shadow; the colours switch at once.
void VOptionTile::setOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    // Only a change of the on state animates.
    on_.animateTo(on ? 1 : 0, studioChrome(this) ? Springs::easeOut012() : Springs::lift());
    stateChanged();
    update();
    Accessible::checkedChanged(this);
}

void VOptionTile::setRadius(double radius) {
    radius_ = radius;
    update();
}

void VOptionTile::setOffFill(std::optional<QColor> fill) {
    offFill_ = fill;
    stateChanged();
    update();
}

// Goes through the virtual radius(), so a Studio toggle, whose radius is 10, is drawn with 8,
// while paintTile() still gives its shadow the full 10.
double VOptionTile::drawnRadius() const { return studioChrome(this) ? std::min(radius(), 8.0) : radius(); }

QRectF VOptionTile::tileRect() const { return QRectF(rect()).marginsRemoved(overhang().toMarginsF()); }

OptionTileColors VOptionTile::colors() const {
    return optionTileColors(tokensFor(this), isOn_, hovering_, isEnabled(), offFill_);
}

void VOptionTile::enterEvent(QEnterEvent* e) {
    hovering_ = true;
    stateChanged();
    update();
    QAbstractButton::enterEvent(e);
}

void VOptionTile::leaveEvent(QEvent* e) {
    hovering_ = false;
    stateChanged();
    update();
    QAbstractButton::leaveEvent(e);
}

void VOptionTile::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange) stateChanged();
    QAbstractButton::changeEvent(e);
}

void VOptionTile::paintEvent(QPaintEvent*) {
    stateChanged();  // setDown() and look changes arrive without a signal
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    const OptionTileColors c = colors();
    // The opacity covers just what this painter draws. A child label paints itself separately, so
    // VOption::stateChanged() has to dim the label's colour on its own.
    paintWithOpacity(painter, this, c.opacity, [&](QPainter& p) { paintTile(p, t, c); });
}

void VOptionTile::paintTile(QPainter& p, const Tokens& t, const OptionTileColors& c) {
    const QRectF tile = tileRect();
    // Moving the centre to the origin and back keeps the shrunken tile centred: 98 by 42 becomes
    // 96.04 by 41.16. Shadow, border and painted content follow because they are drawn under the
    // same transform.
    if (isDown()) {
        p.translate(tile.center());
        p.scale(0.98, 0.98);
        p.translate(-tile.center());
    }
    // The hard shadow uses the uncapped radius, shown while on.
    paintPopShadow(p, t, tile, 2, radius(), true, std::clamp(on_.value(), 0.0, 1.0));
    const double r = drawnRadius();
    p.setPen(Qt::NoPen);
    p.setBrush(c.fill);
    p.drawPath(continuousRoundedRect(tile, r));
    if (c.border.alpha() > 0) paintInkBorder(p, t, tile, r, c.border, 1);
    paintContent(p, tile, t, c.foreground);
}

// ---- VOption

VOption::VOption(bool isOn, double radius, std::function<void()> action, QWidget* label, QWidget* parent)
    : VOptionTile(isOn, radius, std::move(action), parent), label_(label) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (label_) {
        // The tile becomes the label's parent, so Qt deletes the label with it. Mouse transparency
        // lets presses and hover over the label reach the button.
        label_->setParent(this);
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The tile speaks for its label.
        Accessible::setDecorative(label_);
    }
    // This has to run here: during the base constructor the virtual call would reach the empty
    // base version, not this class's.
    stateChanged();
}

QString VOption::accessibleText() const {
    if (!label_) return {};
    if (auto* text = qobject_cast<QLabel*>(label_)) return text->text();
    if (auto* control = dynamic_cast<AccessibleControl*>(label_)) return control->accessibleText();
    return label_->accessibleName();
}

QSize VOption::sizeHint() const {
    const QSize inner = label_ ? label_->sizeHint() : QSize(0, 0);
    return inner.grownBy(overhang());
}

QSize VOption::minimumSizeHint() const {
    const QSize inner = label_ ? label_->minimumSizeHint() : QSize(0, 0);
    return inner.grownBy(overhang());
}

void VOption::resizeEvent(QResizeEvent*) {
    if (!label_) return;
    // The label is stretched to the tile's width, content centred.
    const QRect tile = tileRect().toRect();
    const QSize hint = label_->sizeHint();
    const int h = std::min(tile.height(), std::max(hint.height(), 0));
    label_->setGeometry(tile.x(), tile.y() + (tile.height() - h) / 2, tile.width(), h);
}

bool VOption::event(QEvent* e) {
    // The look is inherited: pick up the right label colour once placed.
    if (e->type() == QEvent::Show || e->type() == QEvent::ParentChange || e->type() == QEvent::Polish ||
        e->type() == studioChromeChangeEvent())
        stateChanged();
    return VOptionTile::event(e);
}

void VOption::stateChanged() {
    if (!label_) return;
    // The label takes the tile's foreground colour, dimmed with the tile.
    const OptionTileColors c = colors();
    const QColor fg = withOpacity(c.foreground, c.opacity);
    // paintEvent() calls this method and setPalette() makes the label repaint, so without this
    // check the two could keep triggering each other.
    if (label_->palette().color(QPalette::Active, QPalette::WindowText) == fg) return;
    QPalette pal = label_->palette();
    // The disabled group gets the same colour because fg already carries the dimming; otherwise
    // the palette's own disabled colour would show. The three roles serve labels that draw with
    // different ones.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::WindowText, fg);
        pal.setColor(group, QPalette::Text, fg);
        pal.setColor(group, QPalette::ButtonText, fg);
    }
    label_->setPalette(pal);
}

// ---- VToggleButton

namespace {
QFont toggleTitleFont(bool studio) { return DesignFonts::manrope(studio ? 12.5 : 14, QFont::Medium); }
QFont toggleNoteFont() { return DesignFonts::manrope(10, QFont::Normal); }
double toggleSymbolSize(bool studio) { return studio ? 12.5 : 13.5; }
}  // namespace

VToggleButton::VToggleButton(Options options, bool isOn, std::function<void()> action, QWidget* parent)
    : VOptionTile(isOn, 6, std::move(action), parent) {
    // Its height stays fixed at what its hint says; a title wrapped at the
    // width it was given raises that hint (see sizeHint).
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An on/off switch.
    setAccessibleRole(QAccessible::CheckBox);
    setOptions(std::move(options));
}

void VToggleButton::setOptions(Options options) {
    const bool renamed = options.title != o_.title;
    o_ = std::move(options);
    if (renamed && accessibleName().isEmpty()) Accessible::nameChanged(this);
    setText(o_.title);
    setToolTip(o_.help.value_or(o_.title));
    updateGeometry();
    update();
}

// Adds up title, symbol and note, with 8 between items and padding at both ends. In the live look
// a 60-wide title with a symbol gives 60 + 13.5 + 8 + 32 = 113.5, rounded up to 114, then 116 by
// 44 with the overhang. The width stays that of one line even when the height allows for wrapped
// lines.
QSize VToggleButton::sizeHint() const {
    const bool studio = studioChrome(this);
    const double pad = studio ? 14 : 16;
    double w = QFontMetricsF(toggleTitleFont(studio)).horizontalAdvance(o_.title);
    int items = 1;
    if (o_.systemImage) w += toggleSymbolSize(studio), ++items;
    if (o_.trailing) w += QFontMetricsF(toggleNoteFont()).horizontalAdvance(*o_.trailing), ++items;
    w += 8 * (items - 1) + 2 * pad;
    const QSize tile(int(std::ceil(w)), studio ? 38 : 42);
    QSize s = tile.grownBy(overhang());
    // Once a layout has placed it, a title too long for that width wraps and
    // the tile asks for the lines' height.
    if (testAttribute(Qt::WA_Resized)) s.setHeight(heightForWidth(width()));
    return s;
}

// The cap of 80 lets a layout squeeze the tile, at which point a long title wraps or, when
// centred, is elided.
QSize VToggleButton::minimumSizeHint() const {
    QSize s = sizeHint();
    s.setWidth(std::min(s.width(), 80));
    return s;
}

double VToggleButton::titleRoom(double tileWidth, bool studio) const {
    const double pad = studio ? 14 : 16;
    const double lead = o_.systemImage ? toggleSymbolSize(studio) + 8 : 0;
    const double note = o_.trailing ? QFontMetricsF(toggleNoteFont()).horizontalAdvance(*o_.trailing) + 8 : 0;
    return std::max(0.0, tileWidth - 2 * pad - lead - note);
}

// The half unit absorbs rounding. paintContent() passes the already limited title width instead of
// the room and gets the same answer: a title that fits is compared with its own width, and one
// that does not is compared with the room.
bool VToggleButton::titleWraps(double room, bool studio) const {
    return !o_.centered && QFontMetricsF(toggleTitleFont(studio)).horizontalAdvance(o_.title) > room + 0.5;
}

int VToggleButton::heightForWidth(int width) const {
    const bool studio = studioChrome(this);
    const QMargins o = overhang();
    const double room = titleRoom(width - o.left() - o.right(), studio);
    const int oneLine = studio ? 38 : 42;
    if (!titleWraps(room, studio)) return oneLine + o.top() + o.bottom();
    // A title too long for one line takes two (or more), the tile growing
    // with them, rather than being cut.
    const QRectF text =
        QFontMetricsF(toggleTitleFont(studio)).boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap, o_.title);
    // A wrapped text 37.2 high becomes 38 + 20 = 58, and 60 with the overhang. The max keeps the
    // tile from dropping below its one-line height.
    return std::max(oneLine, int(std::ceil(text.height())) + 20) + o.top() + o.bottom();
}

// The height needed does not depend on the height given, so once the layout grants it, the next
// resize finds a match and the requests stop.
void VToggleButton::resizeEvent(QResizeEvent* e) {
    VOptionTile::resizeEvent(e);
    // A new width may wrap the title onto another number of lines.
    if (heightForWidth(e->size().width()) != height()) updateGeometry();
}

void VToggleButton::paintContent(QPainter& p, const QRectF& tile, const Tokens& t, const QColor& fg) {
    const bool studio = t.studio;
    const double pad = studio ? 14 : 16;
    const QRectF inner = tile.adjusted(pad, 0, -pad, 0);
    const QFont titleFont = toggleTitleFont(studio);
    const QFont noteFont = toggleNoteFont();
    const QFontMetricsF tfm(titleFont), nfm(noteFont);
    const double sym = toggleSymbolSize(studio);
    const double noteW = o_.trailing ? nfm.horizontalAdvance(*o_.trailing) : 0;
    double titleW = tfm.horizontalAdvance(o_.title);
    double lead = (o_.systemImage ? sym + 8 : 0);
    const double noteSlot = o_.trailing ? noteW + 8 : 0;
    // Only the title gives up width; the symbol and the note keep theirs.
    titleW = std::min(titleW, std::max(0.0, inner.width() - lead - noteSlot));
    double x = inner.left();
    // Centres symbol, title and note as one block: around x = 50, a lead of 21.5 and a title of 40
    // start at 50 - 30.75 = 19.25.
    if (o_.centered) x = inner.center().x() - (lead + titleW + noteSlot) / 2;
    const double cy = tile.center().y();
    if (o_.systemImage) {
        SymbolIcons::paint(p, QRectF(x, cy - sym / 2, sym, sym), *o_.systemImage, fg);
        x += sym + 8;
    }
    p.setFont(titleFont);
    p.setPen(fg);
    if (titleWraps(titleW, studio))
        p.drawText(QRectF(x, tile.top(), titleW + 1, tile.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, o_.title);
    else
        p.drawText(QRectF(x, tile.top(), titleW + 1, tile.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   tfm.elidedText(o_.title, Qt::ElideRight, titleW + 0.5));
    x += titleW + 8;
    if (o_.trailing) {
        // Uncentred: the note sits flush with the trailing padding.
        const double nx = o_.centered ? x : inner.right() - noteW;
        p.setFont(noteFont);
        p.setPen(withOpacity(fg, 0.7));
        p.drawText(QRectF(nx, tile.top(), noteW + 1, tile.height()), Qt::AlignLeft | Qt::AlignVCenter, *o_.trailing);
    }
}

}  // namespace vantrel
