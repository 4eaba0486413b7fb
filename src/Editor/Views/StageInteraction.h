#pragma once
// What pointer input on a stage's canvas means outside crop mode: a short
// click is a click on the video (placing or aiming a zoom), a press on the
// webcam bubble drags it, and the pointer's shape tells which will happen.
// A controller without a widget: the stage layer that owns it hands it the
// reports of one drag in canvas points, so every stage shares the rules.
//
// A drag is reported as its press (location = start), its moves, and its
// release with the final location. Clicks, drags and hit tests need a video
// rectangle with an area; without one the canvas takes no input.
#include "EditorEngine/CanvasDims.h"
#include "Editor/Views/StageGeometry.h"

#include <QtCore/QPointF>

namespace vantrel {

class EditorStore;

class StageInteraction {
public:
    // A release closer to its press than this, on both axes, is a click.
    static constexpr double kClickSlop = 4;

    explicit StageInteraction(EditorStore& store);
    // A webcam drag still open when the layer goes closes as it would at a release.
    ~StageInteraction();
    StageInteraction(const StageInteraction&) = delete;
    StageInteraction& operator=(const StageInteraction&) = delete;

    // The canvas as shown, in points.
    void setDims(const CanvasDims& dims) { dims_ = dims; }
    const CanvasDims& dims() const { return dims_; }

    // Whether canvas point `p` lies on the webcam bubble's square; never when
    // the recording has no webcam video or the bubble is hidden.
    bool webcamHit(QPointF p) const;
    // The pointer over canvas point `p`: a crosshair while a click places or
    // aims a zoom, the open hand over the bubble, else the arrow.
    Qt::CursorShape cursorAt(QPointF p) const;

    // One report of a drag that began at `start`; the first after a release is the press.
    void changed(QPointF start, QPointF location);
    // The release at `location`.
    void ended(QPointF start, QPointF location);

    bool draggingWebcam() const { return draggingWebcam_; }

private:
    EditorStore& store_;
    CanvasDims dims_;
    bool pressed_ = false;  // a report of the current drag has arrived
    bool draggingWebcam_ = false;
    StageGeometry::UnitPoint webcamGrab_;
};

}  // namespace vantrel
