#pragma once
// The canvas an edit's settings make over a source of a given size, and the
// corner places of the webcam bubble on it: the renderer's own geometry, for
// callers that need no renderer (nothing of the recording is copied).
#include "EditorEngine/CanvasGeometry.h"
#include "Model/EditorSettings.h"

namespace vantrel::SettingsCanvas {

// The canvas for a frame area whose long side is `baseWidth` pixels.
CanvasDims dims(const EditorSettings& s, double sourceW, double sourceH, double baseWidth);

// The bubble's centre, normalised to the video rectangle, when placed in
// `corner` (the user's own place not counted).
CanvasGeometry::Point cornerCenter(const EditorSettings& s, const CanvasDims& d, WebcamCorner corner);

}  // namespace vantrel::SettingsCanvas
