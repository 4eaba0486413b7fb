#pragma once
// The bottom panel of the classic editor: a toolbar with play and pause, the
// playhead clock, the output speed, split, cut or restore of the selected clip,
// its speed and the timeline zoom; under it the lane labels and the lanes in a
// horizontal scroll area that widens with the timeline zoom.
//
// Ctrl and the wheel over the lane row zoom the timeline. The panel watches
// the application's wheel events while it is on screen (the filter goes in
// when the panel is shown and out when it is hidden), so it sees them before
// the scroll area does and can swallow them.
#include <QtWidgets/QWidget>

#include <vector>

class QAbstractButton;
class QScrollArea;

namespace vantrel {

class EditorStore;
class TimelineLanes;
class VBtn;
class VChipButton;

class TimelinePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int toolbarHeight = 52;
    static constexpr int labelColumnWidth = 91;
    static constexpr double minZoom = 1, maxZoom = 20, zoomStep = 1.5;

    explicit TimelinePanel(EditorStore& store, QWidget* parent = nullptr);
    ~TimelinePanel() override;

    TimelineLanes* lanes() const { return lanes_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* toolbar() const { return toolbar_; }
    // The label column and the scroll area: where Ctrl and the wheel zoom.
    QWidget* laneRow() const { return laneRow_; }
    QWidget* laneLabels() const { return labels_; }
    VBtn* playButton() const { return play_; }
    VBtn* splitButton() const { return split_; }
    VBtn* clipButton() const { return clip_; }
    VBtn* zoomOutButton() const { return zoomOut_; }
    VBtn* zoomInButton() const { return zoomIn_; }
    QAbstractButton* zoomValueButton() const { return zoomValue_; }
    // The group of the clip button and the clip speed chips, shown while a clip is selected.
    QWidget* clipGroup() const { return clipGroup_; }
    QWidget* clipSpeedGroup() const { return clipSpeedGroup_; }
    const std::vector<VChipButton*>& outputSpeedChips() const { return outputChips_; }
    const std::vector<VChipButton*>& clipSpeedChips() const { return clipChips_; }
    QString clockText() const;
    bool watchingWheel() const { return watchingWheel_; }
    // When the toolbar is too narrow for everything, Split and the clip button
    // show only their symbols and the zoom hint goes.
    bool compactToolbar() const { return compact_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar();
    void setZoom(double zoom);
    void refreshPlay();
    void refreshClock();
    void refreshSpeeds();
    void refreshClip();
    void refreshZoom();
    void watchWheel(bool on);
    void fitToolbar();
    void setCompact(bool compact);
    QString clipTitle() const;

    EditorStore& store_;
    QWidget* toolbar_ = nullptr;
    QWidget* laneRow_ = nullptr;
    QWidget* labels_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    TimelineLanes* lanes_ = nullptr;
    VBtn* play_ = nullptr;
    QWidget* clock_ = nullptr;
    std::vector<VChipButton*> outputChips_;
    VBtn* split_ = nullptr;
    QWidget* clipGroup_ = nullptr;
    VBtn* clip_ = nullptr;
    QWidget* clipSpeedGroup_ = nullptr;
    std::vector<VChipButton*> clipChips_;
    VBtn* zoomOut_ = nullptr;
    QAbstractButton* zoomValue_ = nullptr;
    VBtn* zoomIn_ = nullptr;
    QWidget* hint_ = nullptr;
    bool watchingWheel_ = false;
    bool compact_ = false;
    // How much wider Split and the clip button are with their titles.
    int splitTitleWidth_ = 0, cutTitleWidth_ = 0, restoreTitleWidth_ = 0;
};

}  // namespace vantrel
