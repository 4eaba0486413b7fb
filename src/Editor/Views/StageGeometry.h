#pragma once
// The arithmetic of a stage, shared by every editor layout that shows the
// live preview as a card: the texts of its header chip and hint pill, where
// the canvas card sits in the space the stage has, the map between canvas
// points and unit coordinates of the video, and the webcam bubble's hit box.
// Pure functions over values; the widgets feed them from the store.
#include "EditorEngine/CanvasDims.h"
#include "EditorEngine/CanvasGeometry.h"
#include "Model/EditorEnums.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <optional>

namespace vantrel {

class FrameRenderer;
struct OutputClock;

namespace StageGeometry {

// A point in unit coordinates of the video: (0, 0) its top-left corner,
// (1, 1) its bottom-right one.
struct UnitPoint {
    double x{};
    double y{};
    bool operator==(const UnitPoint&) const = default;
};

// "Original" for the automatic aspect, otherwise its stored text ("16:9").
QString aspectLabel(AspectRatio aspect);
// The aspect label, " · " and the output length as "m:ss" ("Original · 0:00"
// when the edit keeps nothing).
QString chipText(AspectRatio aspect, const OutputClock& clock);

// What the next click on the preview does while a modal tool is on; none
// otherwise. Crop mode wins over the two zoom modes.
std::optional<QString> hintText(bool cropping, bool addingZoom, bool aiming);

// Room kept around the card on each side, and the least room given to the
// card when the stage is smaller than that.
inline constexpr double kMargin = 32, kMinSide = 40;

// The canvas card of a stage: its geometry in points (one canvas unit = one
// point) and where it sits, centred in the stage's area.
struct Fit {
    CanvasDims dims;
    QRectF card;
};
// The canvas of `renderer` as large as fits in `area` less the margins, built
// at the size shown (not scaled), centred. A stage too small for it still gets
// a canvas of at least 40 points per side or 64 points of base width, which
// may then reach past the area.
Fit fit(const FrameRenderer& renderer, QSizeF area);

// A video rectangle with a finite, positive width and height: only then do
// clicks, drags and crops mean anything.
bool hasVideoArea(const CanvasDims& d);

// Canvas point (points from the card's top-left corner) to unit coordinates
// of the video, and back.
UnitPoint toUnit(const CanvasDims& d, QPointF p);
QPointF toCanvas(const CanvasDims& d, UnitPoint u);
// The video rectangle inside the card.
QRectF videoRect(const CanvasDims& d);

// Into 0...1; what is not a number becomes 0.
double clampUnit(double v);
UnitPoint clampUnit(UnitPoint u);

// Whether canvas point `p` lies on a webcam bubble centred at `centre` (unit
// video coordinates) whose diameter is `webcamSize` percent of the video
// width. The box is the bubble's enclosing square, borders included, whatever
// its shape.
bool webcamHit(const CanvasDims& d, CanvasGeometry::Point centre, double webcamSize, QPointF p);

}  // namespace StageGeometry
}  // namespace vantrel
