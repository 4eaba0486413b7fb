/*
 * Turns an edit's settings into the plain inputs CanvasGeometry works with and leaves all the
 * arithmetic to it, keeping no state.
 */
#include "EditorEngine/SettingsCanvas.h"

#include "Timeline/PointerPaths.h"

namespace vantrel::SettingsCanvas {

CanvasDims dims(const EditorSettings& s, double sourceW, double sourceH, double baseWidth) {
    CanvasGeometry::Layout l;
    l.sourceW = sourceW;
    l.sourceH = sourceH;
    // The crop goes through safeCrop first, so the layout never gets the raw setting.
    l.crop = CanvasGeometry::safeCrop(s.crop);
    l.aspect = outputAspect(s.aspectRatio);
    l.cursorFollow = s.cursorFollow;
    l.padding = s.padding;
    l.windowBar = s.windowFrame != WindowFrame::none;
    return CanvasGeometry::dims(l, baseWidth);
}

CanvasGeometry::Point cornerCenter(const EditorSettings& s, const CanvasDims& d, WebcamCorner corner) {
    // The corner becomes two independent flags: topRight gives right without bottom, and topLeft
    // gives neither.
    const bool right = corner == WebcamCorner::topRight || corner == WebcamCorner::bottomRight;
    const bool bottom = corner == WebcamCorner::bottomLeft || corner == WebcamCorner::bottomRight;
    return CanvasGeometry::cornerWebcamCenter(d, CanvasGeometry::sanitized(s.webcamSize, 20, 0, 100), right, bottom);
}

}  // namespace vantrel::SettingsCanvas
