// What the preview draws with: the renderer of the edit, or of the whole frame
// while the crop tool is open, and single frames rendered for the playhead
// when no player runs (snapshots).
#include "Editor/Store/EditorStore.h"
#include "EditorEngine/FrameRenderer.h"
#include "Platform/Media/FrameGrabber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace vantrel {

namespace {

std::string number(double v) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

// The exact frame shown at file time t; null when it cannot be read.
QImage grab(const std::filesystem::path& file, double t) {
    auto grabber = FrameGrabber::open(file.string());
    if (!grabber) return {};
    auto frame = grabber.value()->frameAt(t);
    return frame ? frame->image : QImage();
}

}  // namespace

EditorSettings EditorStore::previewSettings() const {
    if (!cropping_) return settings_;
    EditorSettings s = settings_;
    s.crop.reset();
    s.zoomMarkers.clear();
    s.cursorFollow = false;
    return s;
}

FrameRenderer& EditorStore::previewRenderer() {
    if (!cropping_) return *renderer_;
    if (!cropPreview_ || cropPreview_->first != settingsRevision_)
        cropPreview_.emplace(settingsRevision_, std::make_unique<FrameRenderer>(session_.meta, previewSettings()));
    // The pointer path may have been computed again since the renderer was made.
    cropPreview_->second->setSmoothedPath(renderer_->smoothedPath());
    return *cropPreview_->second;
}

CanvasDims EditorStore::fittedDims(const FrameRenderer& r, QSizeF pixels) {
    const CanvasDims d0 = r.dims(1000);
    double f = std::min(pixels.width() / d0.canvasW, pixels.height() / d0.canvasH);
    if (!std::isfinite(f)) f = 0;
    return r.dims(std::max(f * 1000, 64.0));
}

QImage EditorStore::stillFrame(QSizeF size) {
    if (!(size.width() > 4) || !(size.height() > 4)) return {};
    const QSizeF pixels = size * stillScale;
    const CanvasDims d = fittedDims(*renderer_, pixels);
    const std::string key = number(d.canvasW) + "x" + number(d.canvasH) + "|" + number(currentTime_) + "|" +
                            std::to_string(settingsRevision_) + "|" + (pathsReady_ ? "true" : "false") + "|" +
                            (cropping_ ? "true" : "false");
    if (stillCache_ && stillCache_->first == key) return stillCache_->second;

    const QImage screen = grab(session_.directory / session_.meta.video, currentTime_);
    if (screen.isNull()) return {};
    QImage webcam;
    if (settings_.webcamEnabled && hasWebcamVideo_) {
        double offset = session_.meta.webcamOffset.value_or(0);
        if (!std::isfinite(offset)) offset = 0;
        webcam = grab(*session_.webcamURL(), std::max(0.0, currentTime_ + offset));
    }
    FrameRenderer& r = previewRenderer();
    const CanvasDims dr = fittedDims(r, pixels);
    QImage image = r.render(screen, webcam.isNull() ? nullptr : &webcam, currentTime_, dr).copy();
    if (image.isNull()) return {};
    image.setDevicePixelRatio(stillScale);
    stillCache_.emplace(key, image);
    return image;
}

}  // namespace vantrel
