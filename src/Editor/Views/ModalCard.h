#pragma once
// The editor's own modal sheet: a card of fixed width centred over a dimmed
// backdrop that covers the whole editor. It lies over the editor layout (it
// is no window of its own). A click on the backdrop calls `dismiss` when
// there is one; clicks on the card stay on the card. A sheet may name what
// Escape (its cancel action) and Return (its default action) do.
//
// While it is up the sheet holds the keyboard: its default control (else its
// first) has the focus however the sheet was opened, and every key its
// controls leave ends at the sheet, so none reaches the editor beneath. A
// leaving sheet gives the keyboard back at once, while its motion goes on.
#include "Design/AccessibleControl.h"

#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QKeyEvent;
class QVBoxLayout;
class QVariantAnimation;

namespace vantrel {

class ModalCard : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    // Lays itself over all of `parent`, hidden until present().
    ModalCard(double width, std::function<void()> dismiss, QWidget* parent);

    // Shows the sheet once its content is in place: the card fades in while
    // it grows from 0.96 of its size about its centre.
    void present();
    // Takes the sheet away the same way back, then deletes it; it takes no
    // clicks meanwhile. With animations off it goes at once.
    void leave();
    bool leaving() const { return leaving_; }
    // How far the card is in (0 gone, 1 in) and the scale that draws it.
    double shownFraction() const { return shown_; }
    double cardScale() const { return 0.96 + 0.04 * shown_; }
    // The card's ground as painted: while new content settles it moves from
    // the old rectangle to the new one.
    QRectF paintedCardRect() const;
    // How far new content has faded in, 0 to 1.
    double contentOpacity() const { return contentShown_; }

    // The card's content column (24 points inside the card).
    QVBoxLayout* contentLayout() const { return content_; }
    QWidget* card() const { return card_; }
    // The card's rectangle in this widget.
    QRect cardRect() const;

    void setDismiss(std::function<void()> dismiss) { dismiss_ = std::move(dismiss); }
    bool dismissable() const { return bool(dismiss_); }
    void setCancelAction(std::function<void()> f) { cancel_ = std::move(f); }
    void setDefaultAction(std::function<void()> f) { default_ = std::move(f); }
    // Sizes and centres the card for its content again (after a change of content).
    void relayout();
    // The same, the card's ground settling from its old size to the new one
    // with the calm spring while the new content fades in.
    void settleLayout();
    // A character that closes the sheet as Escape does (the key that showed it).
    void setClosingText(const QString& text) { closingText_ = text; }
    // Whether `key` closes the sheet as Escape does: the closing character.
    bool closesWith(const QKeyEvent& key) const;
    // Escape runs the cancel action, Return and Enter the default one; true when the key was taken.
    bool handleKey(int key);
    // Whether handleKey would take the key.
    bool handlesKey(int key) const;

    // A dialog to screen readers, named by its subclass (setAccessibleName).
    QAccessible::Role accessibleRole() const override { return QAccessible::Dialog; }

protected:
    // The control that takes the focus when the sheet opens (its default
    // button); none: its first control. The sheet itself keeps the focus on
    // the sheet (a dialog a screen reader reads whole) until Tab.
    virtual QWidget* defaultControl() { return nullptr; }
    // Puts the focus on the default control again (its content changed), if
    // the sheet holds the keyboard now.
    void focusDefaultControl();
    void keyPressEvent(QKeyEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool event(QEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void place();
    // Runs `shown_` to `to`, drawing the card from a still picture meanwhile.
    void transition(double to, std::function<void()> done);

    double width_;
    std::function<void()> dismiss_, cancel_, default_;
    QString closingText_;
    QWidget* card_;
    QVBoxLayout* content_;
    bool pressedOnBackdrop_ = false;
    double shown_ = 1;  // 0…1 while coming or going
    bool leaving_ = false;
    QPixmap still_;  // the card's content, drawn scaled while it comes or goes
    QGraphicsOpacityEffect* fade_ = nullptr;
    QVariantAnimation* appear_ = nullptr;
    QRectF settleFrom_;  // the ground's old rectangle while it settles
    double settled_ = 1, contentShown_ = 1;
    QVariantAnimation* settle_ = nullptr;
    QGraphicsOpacityEffect* contentFade_ = nullptr;
};

}  // namespace vantrel
