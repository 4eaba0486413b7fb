#pragma once
// The panels of the style tools: background, frame, zoom, cursor and webcam.
#include "Editor/Inspector/PanelFactory.h"

namespace vantrel {

// The panel of a style tool; null for any other tool.
QWidget* makeStylePanel(EditorTool tool, const PanelContext& context);

}  // namespace vantrel
