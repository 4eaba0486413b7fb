#include "Editor/Inspector/StylePanels.h"

#include "Editor/Inspector/BackgroundPanel.h"
#include "Editor/Inspector/CursorPanel.h"
#include "Editor/Inspector/FramePanel.h"
#include "Editor/Inspector/WallpaperThumbs.h"
#include "Editor/Inspector/WebcamPanel.h"
#include "Editor/Inspector/ZoomPanel.h"

namespace vantrel {

QWidget* makeStylePanel(EditorTool tool, const PanelContext& context) {
    // An editor opens on the zoom tool: the wallpaper thumbnails are drawn
    // meanwhile, so the background panel's first grid finds them ready.
    WallpaperThumbs::prepare();
    switch (tool) {
        case EditorTool::zoom: return new ZoomPanel(context.store);
        case EditorTool::cursor: return new CursorPanel(context.store);
        case EditorTool::background: return new BackgroundPanel(context.store);
        case EditorTool::frame: return new FramePanel(context.store);
        case EditorTool::webcam: return new WebcamPanel(context.store);
        default: return nullptr;
    }
}

}  // namespace vantrel
