#pragma once
// What a finished movie or animated GIF is, read from its container without
// decoding a picture: its length, the size and nominal rate of its first video
// stream, how many sound streams it carries and, when asked, how many video
// packets (one per frame for the codecs we write) it holds.
#include "Platform/Media/MediaError.h"

#include <cstdint>
#include <filesystem>

namespace vantrel {

struct MovieFacts {
    double duration = 0;        // seconds: the container's length, else the video stream's
    int width = 0, height = 0;  // first video stream, upright; 0 without one
    double fps = 0;             // its nominal frame rate; 0 when unknown or without video
    int audioStreams = 0;
    int64_t videoPackets = -1;  // -1 when not counted
    bool operator==(const MovieFacts&) const = default;
};

// Local files only, as every reader of the media layer. `countPackets` reads
// the whole file once.
MediaResult<MovieFacts> readMovieFacts(const std::filesystem::path& file, bool countPackets = false);

}  // namespace vantrel
