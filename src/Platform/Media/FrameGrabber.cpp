/*
 * Answers requests for the picture at a time by holding two decoded frames, the one shown and the
 * one after it. A request either seeks to a new start or carries on from those two, then decodes
 * forward until the pending frame lies past the time. Conversion to a picture comes last and is
 * cached until the held frame or the output changes.
 */
#include "Platform/Media/FrameGrabber.h"

#include "Platform/Media/MovieReaderImpl.h"

#include <cmath>

namespace vantrel {

struct FrameGrabber::State {
    ffmpeg::FramePtr held{av_frame_alloc()};     // the frame shown at the last asked time
    ffmpeg::FramePtr pending{av_frame_alloc()};  // the decoded frame after it
    bool hasHeld = false, hasPending = false;
    bool heldIsFirst = false;             // nothing comes before it in the stream
    bool atEnd = false;                   // no frame after `held`
    std::optional<VideoFrame> converted;  // `held` as a picture, made on first request
};

FrameGrabber::FrameGrabber(std::unique_ptr<MovieReader> reader)
    : reader_(std::move(reader)), s_(std::make_unique<State>()) {}
FrameGrabber::~FrameGrabber() = default;

MediaResult<std::unique_ptr<FrameGrabber>> FrameGrabber::open(const std::string& path, const FrameOutput& output) {
    auto reader = MovieReader::open(path, output);
    if (!reader) return reader.error();
    return std::unique_ptr<FrameGrabber>(new FrameGrabber(std::move(reader.value())));
}

const VideoInfo& FrameGrabber::videoInfo() const { return reader_->videoInfo(); }
const std::optional<MediaError>& FrameGrabber::error() const { return reader_->error(); }

void FrameGrabber::setOutput(const FrameOutput& output) {
    if (output == reader_->output()) return;
    reader_->setOutput(output);
    // The decoded frame stays held, so the next request converts it anew without decoding it
    // again.
    s_->converted.reset();
}

FrameGrabber::Stats FrameGrabber::stats() const {
    const auto& d = *reader_->d_;
    return Stats{d.seeks, d.decodedFrames, d.convertedFrames};
}

std::optional<VideoFrame> FrameGrabber::frameAt(double t) {
    auto& d = *reader_->d_;
    State& s = *s_;
    // NaN would pass through the clamp and make each time comparison below false.
    if (std::isnan(t)) t = 0;
    t = std::clamp(t, -1e9, 1e9);

    const double heldTime = s.hasHeld ? d.timeOf(s.held.get()) : 0.0;
    const bool before = s.hasHeld && t < heldTime - kTimeEpsilon;
    // A seek is needed with nothing held, for a time before the held frame unless that one is the
    // first, or when skipping ahead is cheaper than decoding on.
    if (!s.hasHeld || (before && !s.heldIsFirst) || (!before && !s.atEnd && d.seekSavesWork(t, heldTime))) {
        bool fromStart = false;
        s.hasHeld = s.hasPending = s.atEnd = false;
        s.converted.reset();
        // The flags were cleared beforehand, so after a failed seek the next request starts with a
        // seek again.
        if (!d.seekAtOrBefore(t, s.held.get(), &fromStart)) return std::nullopt;
        s.hasHeld = true;
        s.heldIsFirst = fromStart;
    }

    // Decode forward: `held` becomes the last frame at or before t.
    while (!s.atEnd) {
        if (!s.hasPending) {
            if (!d.decodeNext(s.pending.get())) {
                s.atEnd = true;
                break;
            }
            s.hasPending = true;
        }
        if (d.timeOf(s.pending.get()) > t + kTimeEpsilon) break;
        // Swapping reuses both allocated frames: the old held one becomes the buffer for the next
        // decode.
        std::swap(s.held, s.pending);
        s.hasPending = false;
        s.heldIsFirst = false;
        s.converted.reset();
    }

    if (!s.converted) s.converted = d.convert(s.held.get());
    return s.converted;
}

}  // namespace vantrel
