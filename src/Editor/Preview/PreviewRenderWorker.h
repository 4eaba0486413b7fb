#pragma once
// Composes preview frames on a thread of its own, so the window stays
// responsive while a frame is drawn. The preview hands over the newest frames
// and what to draw them with; a job that arrives while another waits replaces
// it (only the newest picture matters), and each finished frame is handed back
// through `onFrame` on the worker's thread.
//
// The worker draws with its own renderer, kept equal to the editor's preview
// renderer through the setups it is given: the editor's renderer itself
// belongs to the main thread.
#include "Model/EditorSettings.h"
#include "Model/VantrelMeta.h"
#include "Platform/Media/VideoSource.h"
#include "Timeline/SmoothedPath.h"

#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vantrel {

class FrameRenderer;

class PreviewRenderWorker {
public:
    // What the frames are drawn with; a new one whenever any of it changes.
    struct Setup {
        EditorSettings settings;
        std::optional<SmoothedPath> smoothedPath, followPath;
    };
    // A picture and what tells it apart from others (the decoder's request and
    // the frame's times), so a picture shown again is not converted again.
    struct Picture {
        VideoSource::Picture picture;
        uint64_t request = 0;
        double fileTime = 0, outTime = 0;
        bool samePicture(const Picture& o) const {
            return request == o.request && fileTime == o.fileTime && outTime == o.outTime;
        }
    };
    struct Job {
        Picture screen;
        std::optional<Picture> webcam;
        double time = 0;  // source time
        QSize pixels;     // the view's size in device pixels
        double pixelRatio = 1;
        std::shared_ptr<const Setup> setup;
    };
    struct Frame {
        QImage image;   // the canvas, at the view's pixel ratio
        QPoint offset;  // where its top-left corner sits, in device pixels
        QSize pixels;   // the view size it was made for
    };

    PreviewRenderWorker(VantrelMeta meta, std::function<void(Frame)> onFrame);
    ~PreviewRenderWorker();
    PreviewRenderWorker(const PreviewRenderWorker&) = delete;
    PreviewRenderWorker& operator=(const PreviewRenderWorker&) = delete;

    // Never waits for a frame being drawn.
    void submit(Job job);
    // Frames finished so far.
    uint64_t renders() const;
    // Waits until no job is waiting or being drawn; false on time-out (tests).
    bool waitUntilIdle(double seconds = 10);

private:
    void loop(std::stop_token stop);
    Frame draw(const Job& job);

    VantrelMeta meta_;
    std::function<void(Frame)> onFrame_;
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::optional<Job> pending_;
    bool busy_ = false;
    uint64_t renders_ = 0;

    // Touched by the worker thread only.
    std::unique_ptr<FrameRenderer> renderer_;
    std::shared_ptr<const Setup> setup_;
    std::optional<Picture> screenShown_, webcamShown_;
    QImage screenBuffer_, webcamBuffer_;
    QImage screenImage_, webcamImage_;

    std::jthread thread_;
};

}  // namespace vantrel
