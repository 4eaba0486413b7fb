#pragma once
// The bottom strip of the Studio layout: play and pause, the output speed and
// the playhead clock; split, delete or restore the selected clip and its
// speed; the track band in a horizontal scroll area that scrolls once the
// timeline is zoomed in, with the zoom and "Reset" above it; the recording's
// length; a line of key hints.
//
// Ctrl + scroll over the track area zooms the timeline. The strip listens for
// it through an application event filter that lives while the strip is shown
// and acts only while the pointer is over this strip's own tracks, so with
// two editor windows only the one under the pointer zooms.
#include <QtWidgets/QWidget>

#include <vector>

class QScrollArea;

namespace vantrel {

class EditorStore;
class PlayButton;
class SpeedSegment;
class StudioTracks;
class ThemedLabel;
class VBtn;

class StudioTimeline : public QWidget {
    Q_OBJECT
public:
    // The control column's width, unless the clip actions need more.
    static constexpr int controlWidth = 256;
    static constexpr int scrollBarHeight = 8;

    explicit StudioTimeline(EditorStore& store, QWidget* parent = nullptr);
    ~StudioTimeline() override;

    StudioTracks* tracks() const { return tracks_; }
    QScrollArea* trackArea() const { return area_; }
    PlayButton* playButton() const { return play_; }
    const std::vector<SpeedSegment*>& outputSpeeds() const { return outputSpeeds_; }
    const std::vector<SpeedSegment*>& clipSpeeds() const { return clipSpeeds_; }
    VBtn* splitButton() const { return split_; }
    VBtn* deleteButton() const { return delete_; }
    VBtn* restoreButton() const { return restore_; }
    QWidget* clipSpeedGroup() const { return clipSpeedGroup_; }
    QWidget* zoomBadge() const { return badge_; }
    QString clockText() const;
    QString durationText() const;
    QWidget* hintLine() const { return hint_; }
    // Whether the pointer is over the tracks, and whether the Ctrl + scroll filter is installed.
    bool hovering() const { return hover_; }
    bool filtering() const { return filtering_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void followClock();
    void followPlayback();
    void followSelection();
    void followZoom();
    void placeBadge();

    EditorStore& store_;
    PlayButton* play_ = nullptr;
    std::vector<SpeedSegment*> outputSpeeds_, clipSpeeds_;
    ThemedLabel* clock_ = nullptr;
    ThemedLabel* duration_ = nullptr;
    VBtn* split_ = nullptr;
    VBtn* delete_ = nullptr;
    VBtn* restore_ = nullptr;
    QWidget* clipSpeedGroup_ = nullptr;
    QScrollArea* area_ = nullptr;
    StudioTracks* tracks_ = nullptr;
    QWidget* badge_ = nullptr;
    ThemedLabel* badgeText_ = nullptr;
    QWidget* hint_ = nullptr;
    bool hover_ = false;
    bool filtering_ = false;
};

}  // namespace vantrel
