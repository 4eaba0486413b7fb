#pragma once
// Fixed tables of choices the editor's views offer.
#include <array>
#include <string_view>

namespace vantrel::Presets {

// A whole-video output speed and its label.
struct PlaybackSpeed {
    double value;
    std::string_view label;
};

// The output speeds both timelines offer, in the order they are shown.
inline constexpr std::array<PlaybackSpeed, 3> playbackSpeeds{{
    {1.0, "1\u00d7"},
    {1.5, "1.5\u00d7"},
    {2.0, "2\u00d7"},
}};

}  // namespace vantrel::Presets
