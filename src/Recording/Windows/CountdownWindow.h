#pragma once
// The 3-2-1 before a take: each number as a large disc in the middle of the
// display about to be recorded, in a see-through window over everything that
// lets every click through, so the user can keep arranging windows. It is
// hidden before the capture program starts, so it never shows in the movie.
#include "Design/AccessibleControl.h"
#include "Model/DisplayInfo.h"

#include <QtWidgets/QWidget>

#include <optional>

class QVariantAnimation;

namespace vantrel {

class RecorderStore;

namespace CountdownWindow {

// Shows `n` over the screen of `display` (the primary screen when none
// matches). The window is made on the first call and reused.
void show(int n, const DisplayInfo& display);
// Orders the window out and drops its content; the window stays for the next countdown.
void hide();
// The window, once made (for tests and snapshots).
QWidget* window();
// Shows and hides the countdown as `store` counts down: each step shows its
// number on the store's display, any other phase hides it.
void follow(RecorderStore& store);

}  // namespace CountdownWindow

// The disc with its number, growing from 70 % to full size as it fades in.
// To screen readers a label: "Recording starts in 3".
class CountdownDigit : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    static constexpr double kDiameter = 200;
    static constexpr double kShadowOffset = 8;

    explicit CountdownDigit(int n, QWidget* parent = nullptr);
    int number() const { return n_; }
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    // The disc and its shadow, in this widget's coordinates (the window's outline).
    QRegion outline() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    int n_;
    double appear_ = 0;  // 0 before it is on screen, 1 once its entrance ended
    QVariantAnimation* anim_ = nullptr;
};

}  // namespace vantrel
