#include "Editor/Views/ModalCard.h"

#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/Springs.h"
#include "Design/Surfaces.h"
#include "Design/Tokens.h"

#include <QtCore/QEvent>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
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
    show();
    raise();
    place();
    // The keyboard stays with the sheet while it is up and goes back to its opener after.
    KeyboardFocus::holdFocus(this, defaultControl());
    if (Springs::animationsEnabled()) {
        shown_ = 0;
        transition(1, {});
    }
}

void ModalCard::leave() {
    if (leaving_) return;
    leaving_ = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The keyboard goes back at once: a key pressed while the card goes away
    // is the editor's, not a button's on the card.
    KeyboardFocus::releaseFocus(this);
    if (!Springs::animationsEnabled() || !isVisible()) {
        hide();
        deleteLater();
        return;
    }
    transition(0, [this] {
        hide();
        deleteLater();
    });
    // Tab no longer reaches the card's controls; the motion draws the picture
    // taken above, so the card's look is as it was.
    card_->setEnabled(false);
}

void ModalCard::focusDefaultControl() {
    if (leaving_ || !isVisible()) return;
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == this || isAncestorOf(focus))) KeyboardFocus::holdFocus(this, defaultControl());
}

void ModalCard::keyPressEvent(QKeyEvent* e) {
    // A key no control of the sheet took ends here, taken or not: the editor
    // beneath never sees it.
    if (leaving_) {
        e->ignore();
        return;
    }
    if (closesWith(*e)) handleKey(Qt::Key_Escape);
    else if (!(e->modifiers() & ~Qt::KeypadModifier)) handleKey(e->key());
    e->accept();
}

bool ModalCard::closesWith(const QKeyEvent& key) const {
    // Shift may be what types the character.
    return !closingText_.isEmpty() && key.text() == closingText_ &&
           !(key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
}

void ModalCard::transition(double to, std::function<void()> done) {
    // The card's widgets cannot be scaled: a still picture of them stands in,
    // drawn by paintEvent, while the live card is kept invisible (it keeps its
    // place, its focus and its accessible tree).
    if (!fade_) {
        if (settle_) settle_->stop();
        if (contentFade_) card_->setGraphicsEffect(nullptr);
        contentFade_ = nullptr;
        settled_ = contentShown_ = 1;
        settleFrom_ = QRectF();
        card_->layout()->activate();
        still_ = card_->grab();
        fade_ = new QGraphicsOpacityEffect(card_);
        fade_->setOpacity(0);
        card_->setGraphicsEffect(fade_);
    }
    if (appear_) appear_->stop();
    delete appear_;
    appear_ = new QVariantAnimation(this);
    appear_->setStartValue(shown_);
    appear_->setEndValue(to);
    appear_->setDuration(Springs::pop().durationMs);
    appear_->setEasingCurve(Springs::pop().curve);
    connect(appear_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shown_ = std::clamp(v.toDouble(), 0.0, 1.0);
        update();
    });
    connect(appear_, &QVariantAnimation::finished, this, [this, to, done = std::move(done)] {
        shown_ = to;
        card_->setGraphicsEffect(nullptr);  // deletes the effect
        fade_ = nullptr;
        still_ = QPixmap();
        update();
        if (done) done();
    });
    appear_->start();
}

QRectF ModalCard::paintedCardRect() const {
    const QRectF to = cardRect();
    if (settled_ >= 1 || settleFrom_.isEmpty()) return to;
    const QRectF from = settleFrom_;
    const double t = settled_;
    auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    return QRectF(QPointF(lerp(from.left(), to.left()), lerp(from.top(), to.top())),
                  QPointF(lerp(from.right(), to.right()), lerp(from.bottom(), to.bottom())));
}

void ModalCard::settleLayout() {
    const QRectF before = paintedCardRect();
    place();
    if (!Springs::animationsEnabled() || !isVisible() || before == QRectF(cardRect())) return;
    if (settle_) settle_->stop();
    delete settle_;
    settleFrom_ = before;
    settled_ = 0;
    // The new content fades in, unless the card is still coming in (its
    // picture then stands in for it).
    if (!fade_) {
        contentShown_ = 0;
        contentFade_ = new QGraphicsOpacityEffect(card_);
        contentFade_->setOpacity(0);
        card_->setGraphicsEffect(contentFade_);
    }
    settle_ = new QVariantAnimation(this);
    settle_->setStartValue(0.0);
    settle_->setEndValue(1.0);
    settle_->setDuration(Springs::settle().durationMs);
    settle_->setEasingCurve(Springs::settle().curve);
    connect(settle_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        settled_ = v.toDouble();
        // The content comes in over the first half of the move.
        if (contentFade_) {
            contentShown_ = std::clamp(2 * settled_, 0.0, 1.0);
            contentFade_->setOpacity(contentShown_);
        }
        update();
    });
    connect(settle_, &QVariantAnimation::finished, this, [this] {
        settled_ = contentShown_ = 1;
        settleFrom_ = QRectF();
        if (contentFade_) card_->setGraphicsEffect(nullptr);  // deletes the effect
        contentFade_ = nullptr;
        update();
    });
    settle_->start();
}

void ModalCard::relayout() { place(); }

void ModalCard::place() {
    if (leaving_) return;  // what it showed stays while it goes
    const int w = int(std::lround(width_));
    const int h = card_->layout()->hasHeightForWidth() ? card_->layout()->heightForWidth(w)
                                                       : card_->layout()->sizeHint().height();
    const int maxH = std::max(0, height() - 2 * kPadding);
    const int shownH = std::min(h, std::max(maxH, card_->layout()->minimumSize().height()));
    const QRect before = card_->geometry();
    card_->setGeometry((width() - w) / 2, (height() - shownH) / 2, w, shownH);
    // The shadow and outline lie outside the card, on this widget: a card
    // that changes size (the export sheet's pages) would leave the old ones.
    if (card_->geometry() != before) update();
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
    const QRectF r = paintedCardRect();
    if (shown_ < 1) {
        // Coming or going: scaled about the card's centre.
        const double s = cardScale();
        p.translate(r.center());
        p.scale(s, s);
        p.translate(-r.center());
    }
    paintPopShadow(p, t, r, 6, kRadius, true);
    p.setPen(Qt::NoPen);
    p.setBrush(t.card);
    p.drawPath(continuousRoundedRect(r, kRadius));
    paintInkBorder(p, t, r, kRadius, withOpacity(t.ink, 0.8), 1);
    if (!still_.isNull()) p.drawPixmap(cardRect().topLeft(), still_);
}

}  // namespace vantrel
