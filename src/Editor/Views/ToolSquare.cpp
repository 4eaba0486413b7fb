/*
 * A fixed-size square button that shows one symbol and runs a given action when clicked. A click
 * does not alter the selected state: the owner has to call setSelected(), which repaints and, for
 * a selectable square, tells accessibility clients. Hover and selection both feed paintEvent(),
 * where selection wins.
 */
#include "Editor/Views/ToolSquare.h"

#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/Tokens.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtGui/QPainter>

namespace vantrel {

ToolSquare::ToolSquare(QString symbol, QString name, QString help, bool selectable, std::function<void()> action,
                       QWidget* parent)
    : QAbstractButton(parent),
      symbol_(std::move(symbol)),
      name_(std::move(name)),
      selectable_(selectable),
      action_(std::move(action)) {
    KeyboardFocus::attach(this, [] { return continuousRoundedRect(QRectF(0, 0, kSide, kSide), kRadius); });
    setFixedSize(kSide, kSide);
    setCursor(Qt::ArrowCursor);
    setToolTip(help);
    setAccessibleName(name_);
    setAccessibleDescription(help);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
    repaintOnThemeChange(this);
}

// An empty result means the square has no checked state at all, which differs from being
// unchecked.
std::optional<bool> ToolSquare::accessibleChecked() const {
    if (!selectable_) return std::nullopt;
    return selected_;
}

void ToolSquare::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    update();
    // Sent after selected_ has changed, since accessibleChecked() reads it. A square that isn't
    // selectable still changes its look, but has no state to announce.
    if (selectable_) Accessible::checkedChanged(this);
}

void ToolSquare::enterEvent(QEnterEvent* e) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void ToolSquare::leaveEvent(QEvent* e) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void ToolSquare::paintEvent(QPaintEvent*) {
    // The classic stage draws in the live theme, whatever look its window has.
    const Tokens t = Tokens::live();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, kSide, kSide);
    if (selected_ || hovering_) {
        p.setPen(Qt::NoPen);
        p.setBrush(selected_ ? t.accent : t.accentSoft);
        p.drawPath(continuousRoundedRect(square, kRadius));
        // Without clearing the brush, the outline path would be filled a second time.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(t.ink, 1));
        // The radius shrinks by half the pen's width to suit the inset path.
        p.drawPath(continuousRoundedRect(strokeInset(square, 1), kRadius - 0.5));
    }
    const double s = kSymbolSize;
    SymbolIcons::paint(p, QRectF((kSide - s) / 2, (kSide - s) / 2, s, s), symbol_, selected_ ? t.onAccent : t.ink);
}

}  // namespace vantrel
