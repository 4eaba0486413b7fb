#pragma once
// The arithmetic behind the renderer's canvas: the canvas for a requested size,
// the user's crop made safe, and the default place of the webcam bubble. Pure
// functions over plain numbers; `FrameRenderer` feeds them from the settings.
#include "EditorEngine/CanvasDims.h"
#include "Model/TimedRecords.h"

#include <optional>

namespace vantrel::CanvasGeometry {

// Halves away from zero: round(0.5) = 1, round(2.5) = 3.
double roundHalfAway(double v);
// The nearest even whole number, never below 2.
double even(double v);

// What the canvas depends on.
struct Layout {
    double sourceW{};
    double sourceH{};
    CropRect crop;                 // already made safe (see safeCrop)
    std::optional<double> aspect;  // output width / height; none follows the source
    bool cursorFollow{};
    double padding{};  // percent of half the frame area's long side
    bool windowBar{};
};

// Aspect (width / height) of the cropped source; a zero height counts as 1.
double sourceAspect(const Layout& layout);
// True when a follow window of the output aspect is cut from the source.
bool followsCursor(const Layout& layout);

CanvasDims dims(const Layout& layout, double baseWidth);

// The crop made usable: always inside the source, at least 0.01 wide and high.
CropRect safeCrop(const std::optional<CropRect>& crop);

struct Point {
    double x{};
    double y{};
    bool operator==(const Point&) const = default;
};

// Centre of the webcam bubble placed in a corner, normalised to the video
// rectangle. `webcamSize` is the diameter in percent of the video width.
Point cornerWebcamCenter(const CanvasDims& d, double webcamSize, bool right, bool bottom);

// Sizes read from files are clamped before they size anything: NaN falls back to
// the given default, the rest to [lo, hi].
double sanitized(double v, double fallback, double lo, double hi);

}  // namespace vantrel::CanvasGeometry
