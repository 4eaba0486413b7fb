#include "Editor/Views/ModalCard.h"

#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/Springs.h"
#include "Design/Surfaces.h"
#include "Design/Tokens.h"

#include <QtCore/QEvent>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace vantrel {

namespace {
constexpr int kPadding = 24;
constexpr double kRadius = 6;
}  // namespace

ModalCard::ModalCard(double width, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), width_(width), dismiss_(std::move(dismiss)) {
    setAttribute(Qt::WA_NoMousePropagation);
    card_ = new QWidget(this);
    content_ = new QVBoxLayout(card_);
    content_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    content_->setSpacing(0);
    card_->installEventFilter(this);
    repaintOnThemeChange(this);
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    hide();
}

QRect ModalCard::cardRect() const { return card_->geometry(); }

void ModalCard::present() {
    if (isVisible()) return;
    // The sheet fades in over the editor.
    if (Springs::animationsEnabled()) {
        shown_ = 0;
        fade_ = new QGraphicsOpacityEffect(card_);
        fade_->setOpacity(0);
        card_->setGraphicsEffect(fade_);
        appear_ = new QVariantAnimation(this);
        appear_->setStartValue(0.0);
        appear_->setEndValue(1.0);
        appear_->setDuration(Springs::pop().durationMs);
        appear_->setEasingCurve(Springs::pop().curve);
        connect(appear_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            shown_ = std::clamp(v.toDouble(), 0.0, 1.0);
            if (fade_) fade_->setOpacity(shown_);
            update();
        });
        connect(appear_, &QVariantAnimation::finished, this, [this] {
            shown_ = 1;
            card_->setGraphicsEffect(nullptr);  // deletes the effect
            fade_ = nullptr;
            update();
        });
        appear_->start();
    }
    show();
    raise();
    place();
    // The keyboard stays with the sheet while it is up and goes back to its opener after.
    KeyboardFocus::holdFocus(this);
}

void ModalCard::relayout() { place(); }

void ModalCard::place() {
    const int w = int(std::lround(width_));
    const int h = card_->layout()->hasHeightForWidth() ? card_->layout()->heightForWidth(w)
                                                       : card_->layout()->sizeHint().height();
    const int maxH = std::max(0, height() - 2 * kPadding);
    const int shownH = std::min(h, std::max(maxH, card_->layout()->minimumSize().height()));
    card_->setGeometry((width() - w) / 2, (height() - shownH) / 2, w, shownH);
}

void ModalCard::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    place();
}

bool ModalCard::event(QEvent* e) {
    if (e->type() == QEvent::LayoutRequest) place();
    return QWidget::event(e);
}

bool ModalCard::eventFilter(QObject* watched, QEvent* e) {
    if (watched == parentWidget() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    if (watched == card_ && e->type() == QEvent::LayoutRequest) place();
    return QWidget::eventFilter(watched, e);
}

bool ModalCard::handlesKey(int key) const {
    if (key == Qt::Key_Escape) return bool(cancel_);
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return bool(default_);
    return false;
}

bool ModalCard::handleKey(int key) {
    if (key == Qt::Key_Escape && cancel_) {
        cancel_();
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && default_) {
        default_();
        return true;
    }
    return false;
}

void ModalCard::mousePressEvent(QMouseEvent* e) {
    pressedOnBackdrop_ = e->button() == Qt::LeftButton && !cardRect().contains(e->position().toPoint());
    e->accept();
}

void ModalCard::mouseReleaseEvent(QMouseEvent* e) {
    const bool click =
        pressedOnBackdrop_ && e->button() == Qt::LeftButton && !cardRect().contains(e->position().toPoint());
    pressedOnBackdrop_ = false;
    e->accept();
    if (click && dismiss_) {
        auto f = dismiss_;  // the call may delete this sheet
        f();
    }
}

void ModalCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Tokens t = tokensFor(this);
    p.fillRect(rect(), QColor(0, 0, 0, int(std::lround(0.4 * 255 * shown_))));
    p.setOpacity(shown_);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = cardRect();
    paintPopShadow(p, t, r, 6, kRadius, true);
    p.setPen(Qt::NoPen);
    p.setBrush(t.card);
    p.drawPath(continuousRoundedRect(r, kRadius));
    paintInkBorder(p, t, r, kRadius, withOpacity(t.ink, 0.8), 1);
}

}  // namespace vantrel
