// The GIF path of an export: 15 frames per second of output time, looping
// forever, all frames on one palette made from frames sampled across the
// whole edit.
#include "Export/ExportError.h"
#include "Export/Exporter.h"
#include "Platform/Media/FrameGrabber.h"
#include "Platform/Media/GifEncoder.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

constexpr int kRate = GifEncoder::kRate;
// Frames of the edit that the palette is made from.
constexpr int64_t kPaletteSamples = 32;

class GifWriter {
public:
    GifWriter(Exporter& ex, const fs::path& destination, const Exporter::Progress& progress)
        : ex_(ex), destination_(destination), progress_(progress) {}

    void write() {
        const CanvasDims dims = ex_.gifDims();
        const double total = ex_.total();
        const int64_t n = std::max<int64_t>(1, int64_t(std::ceil(std::isfinite(total) ? total * kRate : 0)));

        encoder_ = GifEncoder::open(destination_, int(dims.canvasW), int(dims.canvasH));
        if (!encoder_) throw exportError(ExportError::cannotCreateGif);

        auto grabber = FrameGrabber::open(ex_.videoURL.string());
        if (!grabber) {
            if (grabber.error().kind == MediaError::Kind::noVideo) throw exportError(ExportError::noVideoTrack);
            throw exportError(ExportError::unreadableRecording);
        }
        auto renderer = ex_.newRenderer();
        grabber_ = std::move(grabber.value());
        // A movie that ends before the edit begins has no picture for it.
        spanStart_ = ex_.clock.ranges.empty() ? 0.0 : std::max(0.0, ex_.clock.ranges.front().start - 0.1);

        // The palette, from frames sampled evenly across the edit.
        const int64_t samples = std::min(n, kPaletteSamples);
        for (int64_t k = 0; k < samples; ++k) {
            if (ex_.cancelled.load()) return;
            const int64_t i = samples == 1 ? 0 : k * (n - 1) / (samples - 1);
            const QImage* canvas = draw(*renderer, ex_.clock.sourceForOutput(double(i) / kRate), dims);
            if (canvas && !encoder_->addPaletteSample(*canvas)) throw exportError(ExportError::cannotCreateGif);
        }
        if (!encoder_->makePalette()) {
            if (encoder_->paletteFailed()) throw exportError(ExportError::cannotCreateGif);
            throw exportError(ExportError::cannotWriteVideoFrame);
        }

        for (int64_t i = 0; i < n; ++i) {
            if (ex_.cancelled.load()) return;
            const QImage* canvas = draw(*renderer, ex_.clock.sourceForOutput(double(i) / kRate), dims);
            if (!canvas) break;
            if (!encoder_->addFrame(*canvas)) throw exportError(ExportError::cannotFinishGif);
            if (progress_) progress_(double(i + 1) / double(n));
        }
        if (ex_.cancelled.load()) return;
        if (encoder_->framesAdded() == 0) throw exportError(ExportError::cannotWriteVideoFrame);
        if (!encoder_->finish()) throw exportError(ExportError::cannotFinishGif);
    }

private:
    // The frame at source time s drawn on the GIF canvas, or null when the
    // movie has no picture for it. The webcam bubble is never drawn into a GIF.
    const QImage* draw(FrameRenderer& renderer, double s, const CanvasDims& dims) {
        auto frame = grabber_->frameAt(s);
        if (!frame) return nullptr;  // the movie yields no frame at all
        if (frame->time + std::max(frame->duration, 0.0) < spanStart_ - 1e-6) return nullptr;
        const QImage& canvas = renderer.render(frame->image, nullptr, s, dims);
        if (canvas.width() != int(dims.canvasW) || canvas.height() != int(dims.canvasH)) return nullptr;
        return &canvas;
    }

    Exporter& ex_;
    fs::path destination_;
    const Exporter::Progress& progress_;
    std::unique_ptr<GifEncoder> encoder_;
    std::unique_ptr<FrameGrabber> grabber_;
    double spanStart_ = 0;
};

}  // namespace

void Exporter::writeGIF(const fs::path& destination, const Progress& progress) {
    GifWriter(*this, destination, progress).write();
}

}  // namespace vantrel
