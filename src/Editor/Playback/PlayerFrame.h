#pragma once
// One decoded picture of the player's screen or webcam file, with where it
// sits on the file's and on the output's time lines.
#include "Platform/Media/VideoSource.h"

#include <cstdint>
#include <optional>

namespace vantrel {

struct PlayerFrame {
    double fileTime = 0;   // presentation time on the file's time line
    double outTime = 0;    // output time it shows from (a still: 0)
    double outEnd = 0;     // output time it shows until
    uint64_t request = 0;  // the decoder request that made it
    // Empty where the plan has nothing to show (a stretch without this file).
    std::optional<VideoSource::Picture> picture;
};

// What the preview shows now: the newest screen and webcam frames for the
// player's clock, or the playhead's stills while paused.
struct PlayerFrames {
    // None where there is nothing to show (no file, a stretch the webcam did
    // not record, a player without pictures).
    std::optional<PlayerFrame> screen, webcam;
    double outputTime = 0;  // while playing
    double sourceTime = 0;
};

}  // namespace vantrel
