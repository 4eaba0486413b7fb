#pragma once
// Small grey pictures of a movie at chosen times, taken from its key frames
// wherever one lies close enough, so that looking at an hour of video costs
// one key-frame decode per sample rather than a full decode. Made for
// measuring how much the screen changes; nothing here is fit for display.
#include "Platform/Media/MediaError.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// 8-bit grey, one byte per pixel, rows packed; 0 black, 255 white.
struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    double time = 0;  // of the frame it was taken from, seconds from the video's start
};

class KeyFrameSampler {
public:
    // Opens the first video stream of a local file (same rules as MovieReader).
    // Pictures come out scaled to fit inside maxSide × maxSide, aspect kept.
    static MediaResult<std::unique_ptr<KeyFrameSampler>> open(const std::string& path, int maxSide = 64);
    ~KeyFrameSampler();
    KeyFrameSampler(const KeyFrameSampler&) = delete;
    KeyFrameSampler& operator=(const KeyFrameSampler&) = delete;

    // Duration of the video in seconds (0 when unknown).
    double duration() const;

    // The picture near `t` seconds from the video's start: the key frame
    // within `tolerance` of t when there is one, else the frame shown at t,
    // decoded from the key frame before it (movies with sparse key frames
    // cost more). Nothing when no frame can be decoded there.
    std::optional<GreyPicture> pictureNear(double t, double tolerance);

    struct Stats {
        int64_t keyFrameDecodes = 0;  // samples answered by one key frame
        int64_t decodedFrames = 0;    // every frame decoded, key frames included
    };
    Stats stats() const;

    struct Impl;

private:
    explicit KeyFrameSampler(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d_;
};

}  // namespace vantrel
