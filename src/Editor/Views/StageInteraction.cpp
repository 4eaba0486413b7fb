/*
 * Turns the reports of a pointer drag into webcam moves or clicks on the preview. The first report
 * decides whether the bubble is grabbed; later ones move it inside one store gesture, and the
 * release closes that gesture. A release without a grab counts as a click if the pointer barely
 * moved.
 */
#include "Editor/Views/StageInteraction.h"

#include "Editor/Store/EditorStore.h"
#include "EditorEngine/FrameRenderer.h"

#include <cmath>

namespace vantrel {

StageInteraction::StageInteraction(EditorStore& store) : store_(store) {}

StageInteraction::~StageInteraction() {
    if (draggingWebcam_) store_.endGesture();
}

bool StageInteraction::webcamHit(QPointF p) const {
    if (!store_.hasWebcamVideo() || !store_.settings().webcamEnabled) return false;
    if (!StageGeometry::hasVideoArea(dims_)) return false;
    const auto centre = store_.renderer().webcamCenter(dims_);
    return StageGeometry::webcamHit(dims_, centre, store_.settings().webcamSize, p);
}

Qt::CursorShape StageInteraction::cursorAt(QPointF p) const {
    if (!StageGeometry::hasVideoArea(dims_)) return Qt::ArrowCursor;
    // The zoom modes come before the bubble, matching changed, which grabs no bubble while one of
    // them is on.
    if (store_.addingZoom() || store_.aimingIndex()) return Qt::CrossCursor;
    if (webcamHit(p)) return Qt::OpenHandCursor;
    return Qt::ArrowCursor;
}

void StageInteraction::changed(QPointF start, QPointF location) {
    const bool first = !pressed_;
    // Set before the crop check, so a drag that began in crop mode can't grab the bubble later as
    // if it were a new press.
    pressed_ = true;
    if (store_.cropping()) return;
    if (!draggingWebcam_ && first && location == start && !store_.addingZoom() && !store_.aimingIndex() &&
        webcamHit(start)) {
        draggingWebcam_ = true;
        store_.beginGesture();
        const auto c = store_.renderer().webcamCenter(dims_);
        const auto s = StageGeometry::toUnit(dims_, start);
        // The bubble keeps the offset it had from the pointer at the press.
        webcamGrab_ = {c.x - s.x, c.y - s.y};
    }
    if (draggingWebcam_) {
        const auto u = StageGeometry::toUnit(dims_, location);
        store_.moveWebcam(u.x + webcamGrab_.x, u.y + webcamGrab_.y);
    }
}

void StageInteraction::ended(QPointF start, QPointF location) {
    pressed_ = false;
    if (draggingWebcam_) {
        // Closed even when crop mode came on during the drag: an open
        // gesture would swallow the next edit into this drag's undo step.
        draggingWebcam_ = false;
        store_.endGesture();
        return;
    }
    if (store_.cropping() || !StageGeometry::hasVideoArea(dims_)) return;
    const QPointF t = location - start;
    // Negated so that a NaN distance is rejected too. A move of exactly 4 on either axis is no
    // longer a click.
    if (!(std::abs(t.x()) < kClickSlop && std::abs(t.y()) < kClickSlop)) return;
    // The card can reach beyond the video, so a click beside it lands on the nearest edge: 1.1
    // becomes 1.
    const auto u = StageGeometry::clampUnit(StageGeometry::toUnit(dims_, location));
    store_.previewClick(u.x, u.y);
}

}  // namespace vantrel
