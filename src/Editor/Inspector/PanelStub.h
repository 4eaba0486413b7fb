#pragma once
// The stand-in panel of a tool whose own panel is not built yet: one card in
// the tool's colour, titled with its name.
#include "Editor/Inspector/PanelFactory.h"

namespace vantrel {

QWidget* makePanelStub(EditorTool tool, const PanelContext& context);

}  // namespace vantrel
