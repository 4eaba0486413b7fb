#pragma once
// The crop editor over a stage's canvas while crop mode is on: a press takes
// a handle of the working rectangle, moves it or draws a new one, and every
// report of the drag replaces the store's working rectangle with one computed
// from the drag's start and its current point. The drawing (the dimmed
// surround, frame, thirds, corner marks and size label) is a function on
// canvas points, so any stage can paint it in its own layer.
//
// Without a video rectangle that has an area nothing is drawn and presses
// change nothing: no value that is not a number reaches the store.
#include "EditorEngine/CanvasDims.h"
#include "Editor/Views/CropGeometry.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QFont>

#include <optional>

class QPainter;

namespace vantrel {

class EditorStore;

class CropOverlay {
public:
    explicit CropOverlay(EditorStore& store);

    void setDims(const CanvasDims& dims) { dims_ = dims; }
    const CanvasDims& dims() const { return dims_; }

    // One report of a drag that began at `start` (canvas points); the first
    // one classifies the press.
    void changed(QPointF start, QPointF location);
    // The release: the drag is over, the rectangle stays where it is.
    void ended() { drag_.reset(); }
    // Forgets a drag in progress (crop mode ended under it).
    void reset() { drag_.reset(); }
    const std::optional<CropGeometry::DragState>& drag() const { return drag_; }

    // The recording's aspect, with the store's lock, as the geometry needs it.
    double sourceAspect() const;
    CropRect updated(const CropGeometry::DragState& drag, StageGeometry::UnitPoint p) const;
    CropRect locked(const CropRect& r) const;

    // Draws the editor for the working rectangle `r` of a recording of
    // `pixelWidth` × `pixelHeight`, on canvas points.
    static void paint(QPainter& p, const CanvasDims& d, const CropRect& r, int pixelWidth, int pixelHeight);
    // The part of the canvas `paint` changes when only `r` changes: the box
    // with its marks and its label (the dimming outside changes only where
    // the old or the new box lies).
    static QRectF paintedBounds(const CanvasDims& d, const CropRect& r, int pixelWidth, int pixelHeight);
    // The size label's font and box.
    static QFont labelFont();
    static QRectF labelRect(const CanvasDims& d, const CropRect& r, int pixelWidth, int pixelHeight);

private:
    EditorStore& store_;
    CanvasDims dims_;
    std::optional<CropGeometry::DragState> drag_;
};

}  // namespace vantrel
