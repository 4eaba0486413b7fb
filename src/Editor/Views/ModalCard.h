#pragma once
// The editor's own modal sheet: a card of fixed width centred over a dimmed
// backdrop that covers the whole editor. It lies over the editor layout (it
// is no window of its own). A click on the backdrop calls `dismiss` when
// there is one; clicks on the card stay on the card. A sheet may name what
// Escape (its cancel action) and Return (its default action) do; the editor's
// keyboard offers those keys to the top sheet first.
#include "Design/AccessibleControl.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QVBoxLayout;
class QVariantAnimation;

namespace vantrel {

class ModalCard : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    // Lays itself over all of `parent`, hidden until present().
    ModalCard(double width, std::function<void()> dismiss, QWidget* parent);

    // Shows the sheet (fading in) once its content is in place.
    void present();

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
    // Escape runs the cancel action, Return and Enter the default one; true when the key was taken.
    bool handleKey(int key);
    // Whether handleKey would take the key.
    bool handlesKey(int key) const;

    // A dialog to screen readers, named by its subclass (setAccessibleName).
    QAccessible::Role accessibleRole() const override { return QAccessible::Dialog; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool event(QEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void place();

    double width_;
    std::function<void()> dismiss_, cancel_, default_;
    QWidget* card_;
    QVBoxLayout* content_;
    bool pressedOnBackdrop_ = false;
    double shown_ = 1;  // 0…1 while fading in
    QGraphicsOpacityEffect* fade_ = nullptr;
    QVariantAnimation* appear_ = nullptr;
};

}  // namespace vantrel
