/*
 * Implements a button that shows an optional symbol and a title, centred over a hard shadow. The
 * options drive its text, colours and preferred size, and are replaced as a whole by setOptions.
 * Pointer and enabled-state events only update state and ask for a repaint, and the colours are
 * worked out from that state during painting. Painting, the focus outline and hit testing share
 * buttonRect(), so they must keep using it to stay aligned.
 */
#include "Design/InspectorAction.h"

#include "Design/DesignFonts.h"
#include "Design/KeyboardFocus.h"
#include "Design/LayoutRoom.h"
#include "Design/OpacityLayer.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"
#include "Design/Tokens.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtGui/QFontMetricsF>
#include <QtCore/QEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace vantrel {

namespace {
constexpr double kIcon = 13.5;
constexpr double kSpacing = 8;
constexpr double kPadding = 16;
constexpr double kRadius = 6;
// Room for the hard shadow, right and below.
const QMargins kRoom(0, 0, 2, 2);

QFont titleFont(bool bold) { return DesignFonts::manrope(14, bold ? QFont::Bold : QFont::Medium); }
}  // namespace

InspectorAction::InspectorAction(Options options, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), action_(std::move(action)) {
    KeyboardFocus::attach(this, [this] { return continuousRoundedRect(buttonRect(), kRadius); });
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    keepRoomOutsideLayout(this, kRoom);
    setOptions(std::move(options));
    repaintOnThemeChange(this);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Looked up at each click; an empty action makes the click do nothing.
        if (action_) action_();
    });
}

void InspectorAction::setOptions(Options options) {
    // Compared before the move below empties `options`. Only these three fields affect the width,
    // so a change of the others, such as active, needs a repaint but no new layout.
    const bool resize = options.title != o_.title || options.systemImage != o_.systemImage || options.bold != o_.bold;
    o_ = std::move(options);
    setText(o_.title);
    Accessible::nameChanged(this);
    if (resize) updateGeometry();
    update();
}

QColor InspectorAction::fillColor(const Tokens& t) const {
    // Active lights the button even when disabled, while hover counts only when enabled. hovering_
    // is still recorded on a disabled button, so enabling it under the pointer lights it at once.
    const bool lit = o_.active || (hovering_ && isEnabled());
    // Lighting moves the fill one step up: card to accentSoft normally, accentSoft to accent for a
    // soft button.
    if (lit) return o_.soft ? t.accent : t.accentSoft;
    return o_.soft ? t.accentSoft : t.card;
}

QColor InspectorAction::foregroundColor(const Tokens& t) const { return o_.active ? t.onAccent : t.ink; }

QRectF InspectorAction::buttonRect() const { return shapeRect(this, kRoom); }

QSize InspectorAction::sizeHint() const {
    const QFontMetricsF fm(titleFont(o_.bold));
    double w = 2 * kPadding + fm.horizontalAdvance(o_.title);
    // With a title 80 wide and a symbol the sum is 32 + 80 + 21.5 = 133.5, rounded up to 134, and
    // the shadow room makes it 136.
    if (o_.systemImage) w += kIcon + kSpacing;
    return QSize(int(std::ceil(w)) + kRoom.left() + kRoom.right(), int(height) + kRoom.top() + kRoom.bottom());
}

QSize InspectorAction::minimumSizeHint() const {
    // The title may be cut, never the height.
    return QSize(int(2 * kPadding) + kRoom.left() + kRoom.right(), sizeHint().height());
}

// Narrower than the widget: a press on the strip kept for the shadow does not count.
bool InspectorAction::hitButton(const QPoint& pos) const { return buttonRect().contains(pos); }

void InspectorAction::enterEvent(QEnterEvent* e) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void InspectorAction::leaveEvent(QEvent* e) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void InspectorAction::changeEvent(QEvent* e) {
    // The enabled state decides both the opacity and whether hover lights the fill.
    if (e->type() == QEvent::EnabledChange) update();
    QAbstractButton::changeEvent(e);
}

void InspectorAction::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    const QRectF r = buttonRect();
    paintWithOpacity(painter, this, isEnabled() ? 1.0 : 0.5, [&](QPainter& p) {
        // The order matters: the fill covers the shadow's inner part, and the border goes over the
        // fill's edge.
        paintPopShadow(p, t, r, 2, kRadius, o_.active);
        p.setPen(Qt::NoPen);
        p.setBrush(fillColor(t));
        p.drawPath(continuousRoundedRect(r, kRadius));
        paintInkBorder(p, t, r, kRadius);

        const QColor fg = foregroundColor(t);
        const QFont f = titleFont(o_.bold);
        const QFontMetricsF fm(f);
        // Never negative, even when the button is narrower than its padding and symbol.
        const double room = std::max(0.0, r.width() - 2 * kPadding - (o_.systemImage ? kIcon + kSpacing : 0));
        // The half unit of slack keeps a title that fits exactly from being cut through rounding;
        // the min below then holds the width used for centring to the real room.
        const QString shown = fm.elidedText(o_.title, Qt::ElideRight, room + 0.5);
        const double textW = std::min(fm.horizontalAdvance(shown), room);
        const double contentW = textW + (o_.systemImage ? kIcon + kSpacing : 0);
        // For a shape 134 wide and a title of 80 with a symbol, the content is 101.5 wide, so the
        // symbol starts 16.25 from the left edge and the title at 37.75.
        double x = r.center().x() - contentW / 2;
        const double cy = r.center().y();
        if (o_.systemImage) {
            SymbolIcons::paint(p, QRectF(x, cy - kIcon / 2, kIcon, kIcon), *o_.systemImage, fg);
            x += kIcon + kSpacing;
        }
        p.setFont(f);
        p.setPen(fg);
        // One unit wider than measured, so rounding does not clip the last glyph; left alignment
        // keeps the start in place.
        p.drawText(QRectF(x, r.top(), textW + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    });
}

}  // namespace vantrel
