/*
 * Turns submitted jobs into finished images on one thread. submit fills a single waiting slot,
 * loop empties it and passes the job to draw, and a non-null result goes to the callback. mutex_
 * guards the slot, the busy flag and the count; the renderer and the converted pictures stay with
 * the thread and need no lock.
 */
#include "Editor/Preview/PreviewRenderWorker.h"

#include "Editor/Store/EditorStore.h"
#include "EditorEngine/FrameRenderer.h"
#include "Platform/Base/BatchThread.h"

#include <chrono>
#include <cmath>

namespace vantrel {

PreviewRenderWorker::PreviewRenderWorker(VantrelMeta meta, std::function<void(Frame)> onFrame)
    : meta_(std::move(meta)), onFrame_(std::move(onFrame)) {
    thread_ = std::jthread([this](std::stop_token stop) { loop(stop); });
}

PreviewRenderWorker::~PreviewRenderWorker() {
    thread_.request_stop();
    changed_.notify_all();
    // Assigning an empty jthread joins the old one, so a frame being drawn is finished, and may
    // still reach onFrame_, before the members go.
    thread_ = {};
}

void PreviewRenderWorker::submit(Job job) {
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(job);
    }
    changed_.notify_all();
}

uint64_t PreviewRenderWorker::renders() const {
    std::lock_guard lock(mutex_);
    return renders_;
}

bool PreviewRenderWorker::waitUntilIdle(double seconds) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return !pending_ && !busy_; });
}

void PreviewRenderWorker::loop(std::stop_token stop) {
    // Frames are handed over in the middle of the interface thread's events:
    // waking up for one must not interrupt that thread.
    markBatchThread();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // Even after a stop request this returns true while a job waits, so that job is drawn
            // before the thread ends.
            if (!changed_.wait(lock, stop, [this] { return pending_.has_value(); })) return;
            job = std::move(*pending_);
            pending_.reset();
            // Set under the same lock that empties the slot, so waitUntilIdle cannot see a gap
            // between waiting and drawing.
            busy_ = true;
        }
        Frame frame = draw(job);
        if (!frame.image.isNull()) onFrame_(std::move(frame));
        {
            // busy_ falls only after onFrame_ has returned, so an idle worker has already handed
            // its frame over. Empty results count in renders_ too.
            std::lock_guard lock(mutex_);
            busy_ = false;
            ++renders_;
        }
        changed_.notify_all();
    }
}

PreviewRenderWorker::Frame PreviewRenderWorker::draw(const Job& job) {
    if (!job.setup || job.pixels.isEmpty()) return {};
    // Setups are compared by address, so a changed one must be a new object; holding setup_ keeps
    // its address from being reused.
    if (job.setup != setup_) {
        if (!renderer_) renderer_ = std::make_unique<FrameRenderer>(meta_, job.setup->settings);
        else renderer_->setSettings(job.setup->settings);
        renderer_->setSmoothedPath(job.setup->smoothedPath);
        renderer_->setFollowPath(job.setup->followPath);
        setup_ = job.setup;
    }
    // A picture already converted for the last frame (a paused playhead
    // drawn again after an edit) is not converted again.
    if (!screenShown_ || !screenShown_->samePicture(job.screen)) {
        screenImage_ = job.screen.picture.image(screenBuffer_);
        screenShown_ = job.screen;
    }
    const QImage* webcam = nullptr;
    if (job.webcam) {
        if (!webcamShown_ || !webcamShown_->samePicture(*job.webcam)) {
            webcamImage_ = job.webcam->picture.image(webcamBuffer_);
            webcamShown_ = job.webcam;
        }
        if (!webcamImage_.isNull()) webcam = &webcamImage_;
    }
    if (screenImage_.isNull()) return {};

    const CanvasDims d = EditorStore::fittedDims(*renderer_, QSizeF(job.pixels));
    Frame frame;
    // The canvas is copied out: the renderer draws the next frame into its own.
    frame.image = renderer_->render(screenImage_, webcam, job.time, d).copy();
    frame.image.setDevicePixelRatio(job.pixelRatio);
    frame.pixels = job.pixels;
    // An odd remainder rounds away from zero: an 800-pixel image in 801 device pixels gives 0.5,
    // so an offset of 1.
    frame.offset = QPoint(int(std::round((job.pixels.width() - frame.image.width()) / 2.0)),
                          int(std::round((job.pixels.height() - frame.image.height()) / 2.0)));
    return frame;
}

}  // namespace vantrel
