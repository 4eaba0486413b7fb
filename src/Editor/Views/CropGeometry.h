#pragma once
// The arithmetic of the crop editor: where the working rectangle shows on the
// canvas, which of its handles a press takes, how a drag reshapes it under an
// aspect lock, and where its size label and corner marks go. Pure functions
// over values, shared by every stage that edits a crop.
#include "EditorEngine/CanvasDims.h"
#include "Editor/Views/StageGeometry.h"
#include "Model/EditorEnums.h"
#include "Model/TimedRecords.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <optional>

namespace vantrel::CropGeometry {

// The eight handles, clockwise from the top-left corner.
enum Handle { topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left };
inline constexpr int kHandleCount = 8;
// A press within this many points of a handle, on either side of the edge, takes it.
inline constexpr double kHandleReach = 10;
// Elsewhere, a press within this many points of an edge, on either side, takes
// that edge, or the corner whose mark it is on.
inline constexpr double kEdgeReach = 8;
// The least side a move or resize leaves, and a drawn rectangle's least side.
inline constexpr double kMinSide = 0.05;
// How far the pointer must move from the press before a drawn rectangle replaces the old one.
inline constexpr double kDrawThreshold = 0.01;

struct Mode {
    enum Kind { resize, draw, move };
    Kind kind = draw;
    int handle = 0;  // for resize
    bool operator==(const Mode&) const = default;
};

// One drag: what it does, the rectangle at the press, and the pressed point
// (unit coordinates, clamped into 0...1).
struct DragState {
    Mode mode;
    CropRect start;
    StageGeometry::UnitPoint press;
    bool operator==(const DragState&) const = default;
};

// The rectangle as a box on the canvas, in points.
QRectF box(const CanvasDims& d, const CropRect& r);
// Where handle `index` sits on `box`.
QPointF handlePoint(const QRectF& box, int index);
// What a press at canvas point `s` does to `box`: the first handle within
// reach (the lower index wins where handles crowd), else the corner or edge
// whose line is within reach, else move inside the box, else draw.
Mode classify(const QRectF& box, QPointF s);

// The pixel aspect a lock holds (width / height); none for a free crop.
// `source` is the recording's own aspect, which `original` keeps.
std::optional<double> lockAspect(CropAspectLock lock, double source);
// `r` reshaped about its centre to the lock's aspect (unchanged when free).
CropRect locked(const CropRect& r, CropAspectLock lock, double source);
// The rectangle a drag gives at unit point `p` (already clamped): a move keeps
// the size and stays inside the picture; a resize moves the handle's edges,
// each staying inside and at least 0.05 from the opposite one; a draw spans
// the press and `p`, at least 0.05 per side, and stays inside the picture.
// Resized and drawn rectangles then take the lock.
CropRect updated(const DragState& drag, StageGeometry::UnitPoint p, CropAspectLock lock, double source);

// The corner marks' arm length: a third of the shorter side, at most 18 points.
double armLength(const QRectF& box);

// The size label: "<w> × <h>" in pixels of the recording, each side rounded
// half away from zero.
QString sizeText(int pixelWidth, int pixelHeight, const CropRect& r);
inline constexpr double kLabelHeight = 20, kLabelPadding = 8;
// The top-left corner of a label `width` points wide: at the box's left edge,
// 26 points above the box when that leaves 2 points below the video's top
// edge, else 6 points inside the box; moved left where it would reach past
// the video's right edge (a small box against the right of the video).
QPointF labelOrigin(const QRectF& box, const CanvasDims& d, double width);

}  // namespace vantrel::CropGeometry
