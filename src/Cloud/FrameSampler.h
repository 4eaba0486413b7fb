#pragma once
// The still frames of the screen video that the watch step shows the
// service: a regular spread over the recording, the moments just after
// clicks and scene changes, thinned to one a second and at most 90, each a
// JPEG of at most 960 pixels on its long side.
#include "AI/ScreenMotion.h"
#include "Model/CursorSample.h"
#include "Model/JsonRead.h"
#include "Model/VantrelMeta.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace vantrel::FrameSampler {

inline constexpr size_t maxMoments = 90;
inline constexpr int maxSide = 960;
inline constexpr int jpegQuality = 60;

// One moment of the recording to show.
struct Moment {
    double t{};                       // seconds on the recording's timeline
    std::optional<ClickPoint> click;  // the click this moment follows
    bool operator==(const Moment&) const = default;
};

// At most 90 moments in time order for the recording's metadata; none when
// its duration is not a positive finite number.
std::vector<Moment> times(const VantrelMeta& meta, const std::optional<ScreenMotion>& motion);

// One frame object per moment whose picture can be taken and encoded, in
// order: {"t", "jpeg": Base64 of the JPEG} and "click": {"x", "y"} for a
// moment after a click. Blocking.
std::vector<Json> frames(const std::filesystem::path& url, const std::vector<Moment>& moments);

}  // namespace vantrel::FrameSampler
