#include "Editor/Views/ToolSquare.h"

#include "Design/Shapes.h"
#include "Design/Tokens.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

namespace vantrel {

ToolSquare::ToolSquare(QString symbol, QString name, QString help, bool selectable, std::function<void()> action,
                       QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), action_(std::move(action)) {
    setFixedSize(kSide, kSide);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    setToolTip(help);
    setAccessibleName(name);
    setAccessibleDescription(help);
    setCheckable(selectable);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
    repaintOnThemeChange(this);
}

void ToolSquare::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    if (isCheckable()) setChecked(selected);
    update();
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

void ToolSquare::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void ToolSquare::focusInEvent(QFocusEvent* e) {
    ring_ = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ||
            e->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(e);
    update();
}

void ToolSquare::focusOutEvent(QFocusEvent* e) {
    ring_ = false;
    QAbstractButton::focusOutEvent(e);
    update();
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
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(t.ink, 1));
        p.drawPath(continuousRoundedRect(strokeInset(square, 1), kRadius - 0.5));
    }
    if (ring_ && hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(selected_ ? t.ink : t.accent, 2));
        p.drawPath(continuousRoundedRect(strokeInset(square, 2).adjusted(1, 1, -1, -1), kRadius - 1.5));
    }
    const double s = kSymbolSize;
    SymbolIcons::paint(p, QRectF((kSide - s) / 2, (kSide - s) / 2, s, s), symbol_, selected_ ? t.onAccent : t.ink);
}

}  // namespace vantrel
