#include "Editor/Inspector/PanelFactory.h"

#include "Editor/Inspector/PanelStub.h"
#include "Editor/Inspector/StylePanels.h"

namespace vantrel {

// One line per tool, so each panel is wired in on its own line.
QWidget* makeInspectorPanel(EditorTool tool, const PanelContext& context) {
    switch (tool) {
        case EditorTool::ai: return makePanelStub(tool, context);
        case EditorTool::transcript: return makePanelStub(tool, context);
        case EditorTool::zoom: return makeStylePanel(tool, context);
        case EditorTool::cursor: return makeStylePanel(tool, context);
        case EditorTool::background: return makeStylePanel(tool, context);
        case EditorTool::frame: return makeStylePanel(tool, context);
        case EditorTool::webcam: return makeStylePanel(tool, context);
        case EditorTool::captions: return makePanelStub(tool, context);
        case EditorTool::overlays: return makePanelStub(tool, context);
        case EditorTool::music: return makePanelStub(tool, context);
        case EditorTool::export_: return makePanelStub(tool, context);
    }
    return nullptr;
}

}  // namespace vantrel
