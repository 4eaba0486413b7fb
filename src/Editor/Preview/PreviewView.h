#pragma once
// The edited video on screen. On every display frame while it is visible the
// view takes the newest screen and webcam frames from the editor's player and,
// only when something changed (a new frame, an edit, a seek, a resize, the
// pointer paths arriving, the crop tool), has them composed at the view's own
// resolution on the render worker; the finished frame is painted centred and
// the area around it is left transparent, so the stage shows around the video.
// A paused, unchanged editor costs no rendering. The view stops while hidden,
// minimised or covered.
//
// Views drawn for snapshots have no running player: they show the store's
// still frame for the playhead instead.
//
// A view given a corner radius shows the frame inside a rounded rectangle of
// its own size with smooth, antialiased corners (a widget mask would leave
// them jagged); outside it the view stays transparent.
#include "Editor/Preview/PreviewRenderWorker.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

namespace vantrel {

class EditorStore;

class PreviewView : public QWidget {
    Q_OBJECT
public:
    static constexpr int framesPerSecond = 60;

    explicit PreviewView(EditorStore& store, bool snapshot = false, QWidget* parent = nullptr);
    ~PreviewView() override;

    bool isSnapshot() const { return snapshot_; }
    // The display loop runs (visible, not minimised, not covered).
    bool isRunning() const { return timer_.isActive(); }
    // Frames composed so far.
    uint64_t renders() const;
    // Waits for the frame being composed and lets it arrive (tests, benchmarks).
    bool waitUntilIdle(double seconds = 10);
    // The last frame painted: the canvas and where it sits, in device pixels.
    const std::optional<PreviewRenderWorker::Frame>& shownFrame() const { return shown_; }
    // Frames painted so far.
    uint64_t paints() const { return paints_; }
    // Rounds the view's corners; 0 (the default) leaves them square.
    void setCornerRadius(double radius);
    double cornerRadius() const { return cornerRadius_; }

    // One display frame; the display loop calls it (tests call it directly).
    void displayFrame();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Key {
        QSize pixels;
        uint64_t revision = 0;
        bool pathsReady = false;
        bool cropping = false;
        double time = 0;
        bool operator==(const Key&) const = default;
    };
    void updateRunning();
    void watchWindow();
    QSize devicePixels() const;
    std::shared_ptr<const PreviewRenderWorker::Setup> currentSetup();
    void frameArrived(PreviewRenderWorker::Frame frame);
    // Draws `image` into `box` (points), inside the rounded corners when set.
    void drawPicture(QPainter& p, const QImage& image, const QRectF& box);

    EditorStore& store_;
    const bool snapshot_;
    QTimer timer_;
    std::unique_ptr<PreviewRenderWorker> worker_;

    std::optional<PreviewRenderWorker::Picture> lastFrame_, lastCam_;
    std::optional<Key> lastKey_;
    std::shared_ptr<const PreviewRenderWorker::Setup> setup_;
    struct SetupKey {
        uint64_t revision = 0;
        uint64_t paths = 0;
        bool cropping = false;
        bool operator==(const SetupKey&) const = default;
    };
    std::optional<SetupKey> setupKey_;
    std::optional<PreviewRenderWorker::Frame> shown_;
    uint64_t paints_ = 0;
    double cornerRadius_ = 0;
    QPointer<QWidget> watchedWindow_;
    QPointer<QWindow> watchedHandle_;
};

}  // namespace vantrel
