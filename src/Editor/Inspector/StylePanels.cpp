#include "Editor/Inspector/StylePanels.h"

#include "Editor/Inspector/BackgroundPanel.h"
#include "Editor/Inspector/FramePanel.h"
#include "Editor/Inspector/PanelStub.h"
#include "Editor/Inspector/ZoomPanel.h"

namespace vantrel {

QWidget* makeStylePanel(EditorTool tool, const PanelContext& context) {
    switch (tool) {
        case EditorTool::zoom: return new ZoomPanel(context.store);
        case EditorTool::background: return new BackgroundPanel(context.store);
        case EditorTool::frame: return new FramePanel(context.store);
        // The panels still to come stand in as stubs.
        case EditorTool::cursor:
        case EditorTool::webcam: return makePanelStub(tool, context);
        default: return nullptr;
    }
}

}  // namespace vantrel
