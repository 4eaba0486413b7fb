#pragma once
// The floating strip shown on the recorded display during a take: the
// countdown with Cancel, "Starting…", then the running clock with a pulsing
// record dot, the click and zoom-mark counts and Zoom, Pause or Resume,
// Restart and Stop, and finally "Saving your take…". It never takes the
// focus from the application being recorded and can be dragged by its
// background. The hot keys it shows are caught by the capture program.
#include "Design/AccessibleControl.h"
#include "Model/DisplayInfo.h"
#include "Platform/Core/Scheduler.h"

#include <QtWidgets/QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;

namespace vantrel {

class RecorderStore;
class VBtn;
class VChip;

// The record dot: the record colour, dimmed during odd seconds, or muted while
// paused. To screen readers a label, "Recording" or "Recording paused".
class PulsingRecDot : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    explicit PulsingRecDot(QWidget* parent = nullptr);
    void set(double elapsed, bool paused);
    QSize sizeHint() const override { return {12, 12}; }
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double elapsed_ = 0;
    bool paused_ = false;
};

// A small spinning progress ring; decoration beside the words that say what runs.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSpinner(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void timerEvent(QTimerEvent*) override;

private:
    int angle_ = 0;
};

class RecordingToolbarView : public QWidget {
    Q_OBJECT
public:
    RecordingToolbarView(RecorderStore& store, Scheduler& scheduler, QWidget* parent = nullptr);
    // The room around the row: padding, the card's border and its offset shadow.
    static QMargins chrome();
    // The card and its shadow: the panel's outline, in the panel's coordinates.
    QRegion outline() const;
    bool armedRestart() const { return armedRestart_; }
    // Rebuilds the row for the store's phase.
    void rebuild();
    // The restart button's action (first click arms, second throws the take away).
    void restartClicked();
    // The buttons of the current row: pressable by pointer and screen reader,
    // never by the keyboard focus, which stays with the recorded program.
    std::vector<VBtn*> buttons() const;

signals:
    // The row changed its size (the panel follows, queued).
    void wantsRefit();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void refreshRecordingRow();
    QRectF cardRect() const;

    RecorderStore& store_;
    Scheduler& scheduler_;
    QHBoxLayout* row_;
    bool armedRestart_ = false;
    TaskHandle disarm_;
    QPoint dragOffset_;
    // The recording row's live parts (none in the other phases).
    PulsingRecDot* dot_ = nullptr;
    QLabel* clock_ = nullptr;
    QLabel* pausedLabel_ = nullptr;
    VChip* clicks_ = nullptr;
    VChip* zooms_ = nullptr;
    VBtn* pause_ = nullptr;
    VBtn* restart_ = nullptr;
};

class RecordingToolbar {
public:
    static constexpr int kBottomMargin = 28;

    // The application's toolbar over the application's store.
    static RecordingToolbar& shared();
    RecordingToolbar(RecorderStore& store, Scheduler& scheduler);
    ~RecordingToolbar();

    // Makes the panel when needed, fits it to its content, puts it centred
    // 28 points above the bottom of the display's available area and shows it
    // without taking the focus.
    void show(const std::optional<DisplayInfo>& display);
    void hide();
    // Fits the panel to its content around its present middle and bottom edge.
    void refit();
    // Shows the toolbar for the phases of a take and hides it otherwise.
    void follow();

    QWidget* panel() const { return panel_; }
    RecordingToolbarView* view() const { return view_; }

    // Where a panel of `size` goes in a screen's available area.
    static QPoint origin(const QRect& available, const QSize& size);

private:
    RecorderStore& store_;
    Scheduler& scheduler_;
    QWidget* panel_ = nullptr;
    RecordingToolbarView* view_ = nullptr;
};

}  // namespace vantrel
