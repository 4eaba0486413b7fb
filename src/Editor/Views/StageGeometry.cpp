/*
 * Works out the texts, card placement and coordinate conversions that a stage needs, without
 * keeping any state. A layout calls fit to get the canvas dimensions and the centred card; those
 * dimensions then feed the conversions and the webcam hit test. Callers check hasVideoArea before
 * relying on unit coordinates.
 */
#include "Editor/Views/StageGeometry.h"

#include "Editor/Store/EditorStore.h"
#include "EditorEngine/FrameRenderer.h"
#include "Timeline/FormatClock.h"
#include "Timeline/OutputClock.h"

#include <algorithm>
#include <cmath>

namespace vantrel::StageGeometry {

QString aspectLabel(AspectRatio aspect) {
    if (aspect == AspectRatio::auto_) return QStringLiteral("Original");
    return QString::fromUtf8(rawValue(aspect));
}

QString chipText(AspectRatio aspect, const OutputClock& clock) {
    return aspectLabel(aspect) + QStringLiteral(" \u00B7 ") + QString::fromStdString(formatClock(clock.outputLength()));
}

std::optional<QString> hintText(bool cropping, bool addingZoom, bool aiming) {
    if (cropping)
        return QStringLiteral(
            "Drag the frame to move \u00B7 pull the corners to resize \u00B7 Done when it looks right");
    if (addingZoom) return QStringLiteral("Click on the preview to place the zoom focus");
    if (aiming) return QStringLiteral("Click on the preview to re-aim this zoom");
    return std::nullopt;
}

Fit fit(const FrameRenderer& renderer, QSizeF area) {
    const double w = std::isfinite(area.width()) ? area.width() : 0;
    const double h = std::isfinite(area.height()) ? area.height() : 0;
    // An 800 by 600 area leaves 736 by 536 for the canvas. A width of 50 would leave -14, so the
    // minimum of 40 applies.
    const QSizeF room(std::max(w - 2 * kMargin, kMinSide), std::max(h - 2 * kMargin, kMinSide));
    Fit f;
    // The preview composes with the same rule at its own size, so the card
    // and the picture in it agree.
    f.dims = EditorStore::fittedDims(renderer, room);
    // Centred in the full area, not in the room. The origin goes negative when the canvas is
    // larger: a canvas 40 wide in an area 30 wide starts at -5.
    f.card = QRectF((w - f.dims.canvasW) / 2, (h - f.dims.canvasH) / 2, f.dims.canvasW, f.dims.canvasH);
    return f;
}

bool hasVideoArea(const CanvasDims& d) {
    return std::isfinite(d.videoW) && std::isfinite(d.videoH) && d.videoW > 0 && d.videoH > 0 &&
           std::isfinite(d.videoOffX) && std::isfinite(d.videoOffY);
}

// Divides by the video's size, so the dimensions must pass hasVideoArea first. Points outside the
// video give values below 0 or above 1.
UnitPoint toUnit(const CanvasDims& d, QPointF p) {
    return {(p.x() - d.videoOffX) / d.videoW, (p.y() - d.videoOffY) / d.videoH};
}

QPointF toCanvas(const CanvasDims& d, UnitPoint u) {
    return {d.videoOffX + u.x * d.videoW, d.videoOffY + u.y * d.videoH};
}

QRectF videoRect(const CanvasDims& d) { return QRectF(d.videoOffX, d.videoOffY, d.videoW, d.videoH); }

double clampUnit(double v) {
    // std::clamp would hand NaN straight back, because its comparisons are all false.
    if (std::isnan(v)) return 0;
    return std::clamp(v, 0.0, 1.0);
}

UnitPoint clampUnit(UnitPoint u) { return {clampUnit(u.x), clampUnit(u.y)}; }

bool webcamHit(const CanvasDims& d, CanvasGeometry::Point centre, double webcamSize, QPointF p) {
    // Half the box's side, taken from the video width on both axes so the box stays square. A size
    // of 20 on a video 1000 wide gives 100, a box of 200 by 200.
    const double r = webcamSize / 100 * d.videoW * 0.5;
    // Comparisons with NaN are false: a broken size or centre hits nothing.
    return std::abs(p.x() - (centre.x * d.videoW + d.videoOffX)) <= r &&
           std::abs(p.y() - (d.videoOffY + centre.y * d.videoH)) <= r;
}

}  // namespace vantrel::StageGeometry
