#pragma once
// The output frame ("canvas") for one requested size: where the recorded video
// sits in it, how much padding surrounds it and how tall the window bar above
// it is. Pixels from the canvas's top-left corner, y downward.

namespace vantrel {

struct CanvasDims {
    double canvasW{};
    double canvasH{};  // window bar included
    double videoW{};
    double videoH{};  // the window bar is not part of the video
    double paddingPx{};
    double videoOffX{};
    double videoOffY{};  // includes the window bar, which sits directly above the video
    double headerPx{};
    // Plain floating-point equality: a NaN field never compares equal, so a
    // broken dims value never hits a cache.
    bool operator==(const CanvasDims&) const = default;
};

}  // namespace vantrel
