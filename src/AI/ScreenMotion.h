#pragma once
// How much the screen picture changes from one second of a recording to the
// next: the mean absolute difference of small grey frames one second apart.
// The AI edit tells a silent stretch in which something happens on screen
// from a dead one with it; it is measured once per recording and cached as
// "screen-motion.json".
#include "Model/JsonRead.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace vantrel {

struct ScreenMotion {
    // Entry i: mean absolute difference, in grey levels 0 to 255, between the
    // frame at second i and the last frame obtained before it; 0 for the first
    // sample, for a second without a frame and across a change of size.
    std::vector<float> perSecond;

    bool operator==(const ScreenMotion&) const = default;

    static constexpr const char* fileName = "screen-motion.json";

    // One sample per second of `duration` (the last just inside the video).
    // Nothing only when duration is not positive; a video that cannot be read
    // gives all zeros. Slow on long videos: run it off the main thread. Uses
    // up to `workers` threads (0: one per processor).
    static std::optional<ScreenMotion> measure(const std::filesystem::path& url, double duration, int workers = 0);

    // The seconds whose change is above `threshold`, ascending.
    std::vector<double> sceneChanges(float threshold) const;
    // The share of seconds whose change is above 1.2 (0 for no seconds).
    double movingShare() const;
};

// {"perSecond": [...]}; the key is required.
void to_json(Json& j, const ScreenMotion& m);
void from_json(const Json& j, ScreenMotion& m);

}  // namespace vantrel
