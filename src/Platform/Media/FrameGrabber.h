#pragma once
// "The frame shown at t": the last frame whose presentation time is at or
// before t (the first frame for earlier times, the last one for later times).
//
// Made for playheads and exports that walk forward: increasing times decode
// forward without seeking, and each frame is converted only when it is asked
// for. It seeks only when going backwards or when a keyframe nearer to t lies
// ahead of the decoder.
#include "Platform/Media/MovieReader.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vantrel {

class FrameGrabber {
public:
    static MediaResult<std::unique_ptr<FrameGrabber>> open(const std::string& path, const FrameOutput& output = {});
    ~FrameGrabber();
    FrameGrabber(const FrameGrabber&) = delete;
    FrameGrabber& operator=(const FrameGrabber&) = delete;

    const VideoInfo& videoInfo() const;
    void setOutput(const FrameOutput& output);

    // Nothing only when the movie yields no frame at all or decoding failed
    // (error() says why).
    std::optional<VideoFrame> frameAt(double t);

    const std::optional<MediaError>& error() const;

    // Work done so far, for callers and benchmarks that watch the cost.
    struct Stats {
        int64_t seeks = 0;
        int64_t decodedFrames = 0;
        int64_t convertedFrames = 0;
    };
    Stats stats() const;

private:
    struct State;
    FrameGrabber(std::unique_ptr<MovieReader> reader);
    std::unique_ptr<MovieReader> reader_;
    std::unique_ptr<State> s_;
};

}  // namespace vantrel
