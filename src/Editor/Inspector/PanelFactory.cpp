/*
 * Turns an inspector tool into a newly allocated panel for it. The five style tools share one
 * route through makeStylePanel, while the others are built here straight from the store in the
 * context. Nothing here gives a panel a parent, so the caller has to take it over.
 */
#include "Editor/Inspector/PanelFactory.h"

#include "Cloud/VantrelAccount.h"
#include "Editor/Inspector/AIEditPanel.h"
#include "Editor/Inspector/CaptionsPanel.h"
#include "Editor/Inspector/ExportPanel.h"
#include "Editor/Inspector/MusicPanel.h"
#include "Editor/Inspector/OverlaysPanel.h"
#include "Editor/Inspector/TranscriptPanel.h"
#include "Editor/Inspector/PanelStub.h"
#include "Editor/Inspector/StylePanels.h"

namespace vantrel {

// One line per tool, so each panel is wired in on its own line.
QWidget* makeInspectorPanel(EditorTool tool, const PanelContext& context) {
    switch (tool) {
        case EditorTool::ai:
            // A null account is replaced here, since the panel is handed the object itself and not
            // the pointer.
            return new AIEditPanel(context.store, context.account ? *context.account : VantrelAccount::shared());
        case EditorTool::transcript: return new TranscriptPanel(context.store);
        case EditorTool::zoom: return makeStylePanel(tool, context);
        case EditorTool::cursor: return makeStylePanel(tool, context);
        case EditorTool::background: return makeStylePanel(tool, context);
        case EditorTool::frame: return makeStylePanel(tool, context);
        case EditorTool::webcam: return makeStylePanel(tool, context);
        case EditorTool::captions: return new CaptionsPanel(context.store);
        case EditorTool::overlays: return new OverlaysPanel(context.store);
        case EditorTool::music: return new MusicPanel(context.store);
        case EditorTool::export_: return new ExportPanel(context.store, context.onExport);
    }
    // With no default label above, a compiler that checks enum switches can report a tool left
    // without a case.
    return nullptr;
}

}  // namespace vantrel
