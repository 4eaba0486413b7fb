#pragma once
// The playful deformation of the drawn cursor: it tilts and stretches with
// speed and squashes briefly at a click.

namespace vantrel {

struct CursorDynamics {
    double rotation{0};  // radians
    double scaleX{1};
    double scaleY{1};
    bool operator==(const CursorDynamics&) const = default;
};

// `vx`, `vy`: pointer velocity in reference pixels per second (a 960 × 540
// frame); `clickAge`: seconds since the latest click (positive infinity when
// there is none); `amount`: playfulness 0..100; `text`: the text cursor is
// shown, which never tilts or stretches.
CursorDynamics cursorDynamics(double vx, double vy, double clickAge, double amount, bool text);

}  // namespace vantrel
