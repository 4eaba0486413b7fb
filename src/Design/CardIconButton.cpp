/*
 * Paints a small icon button whose colours depend on its options and on whether the pointer is
 * over it. Changes to either only store state and request a repaint; paintEvent then works out the
 * colours from the current theme. The focus outline, the fill and the clickable area all use
 * buttonRect(), so they stay aligned.
 */
#include "Design/CardIconButton.h"

#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/Tokens.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>

namespace vantrel {

namespace {
constexpr double kIcon = 12;
constexpr double kRadius = 4;
}  // namespace

CardIconButton::CardIconButton(Options options, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), action_(std::move(action)) {
    KeyboardFocus::attach(this, [this] { return continuousRoundedRect(buttonRect(), kRadius); });
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOptions(std::move(options));
    repaintOnThemeChange(this);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
}

// Replaces all options at once and announces a name change on each call, whether or not the text
// differs.
void CardIconButton::setOptions(Options options) {
    o_ = std::move(options);
    setToolTip(o_.help);
    Accessible::nameChanged(this);
    update();
}

// Active wins over hovering, and the danger colour shows only while hovering; fillColor() tests in
// the same order so that icon and background match.
QColor CardIconButton::iconColor(const Tokens& t) const {
    if (o_.active) return t.onAccent;
    if (hovering_) return o_.danger ? t.danger : t.ink;
    return t.muted;
}

std::optional<QColor> CardIconButton::fillColor(const Tokens& t) const {
    if (o_.active) return t.accent;
    if (hovering_) return o_.danger ? withOpacity(t.danger, 0.1) : t.accentSoft;
    // No value means paintEvent draws no background.
    return std::nullopt;
}

QSize CardIconButton::sizeHint() const { return QSize(int(side), int(side)); }

// Clicks in the widget's margin outside the painted square do not count.
bool CardIconButton::hitButton(const QPoint& pos) const { return buttonRect().contains(pos); }

void CardIconButton::enterEvent(QEnterEvent* e) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void CardIconButton::leaveEvent(QEvent* e) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void CardIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    const QRectF r = buttonRect();
    if (auto fill = fillColor(t)) {
        p.setPen(Qt::NoPen);
        p.setBrush(*fill);
        p.drawPath(continuousRoundedRect(r, kRadius));
    }
    const QPointF c = r.center();
    // Centres the icon: around a centre of 14 it runs from 8 to 20.
    SymbolIcons::paint(p, QRectF(c.x() - kIcon / 2, c.y() - kIcon / 2, kIcon, kIcon), o_.symbol, iconColor(t));
}

}  // namespace vantrel
