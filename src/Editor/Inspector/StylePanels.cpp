#include "Editor/Inspector/StylePanels.h"

#include "Editor/Inspector/BackgroundPanel.h"
#include "Editor/Inspector/PanelStub.h"

namespace vantrel {

QWidget* makeStylePanel(EditorTool tool, const PanelContext& context) {
    switch (tool) {
        case EditorTool::background: return new BackgroundPanel(context.store);
        // The panels still to come stand in as stubs.
        case EditorTool::zoom:
        case EditorTool::cursor:
        case EditorTool::frame:
        case EditorTool::webcam: return makePanelStub(tool, context);
        default: return nullptr;
    }
}

}  // namespace vantrel
