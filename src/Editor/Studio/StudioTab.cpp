/*
 * Maps each tab to its title, symbol and tools, and each tool back to its tab. tools() and tabOf()
 * hold the same grouping written out twice, so a tool added or moved has to change in both, or its
 * tab would open without its panel.
 */
#include "Editor/Studio/StudioTab.h"

namespace vantrel::StudioTabs {

QString title(StudioTab tab) {
    switch (tab) {
        case StudioTab::ai: return QStringLiteral("AI");
        case StudioTab::style: return QStringLiteral("Style");
        case StudioTab::motion: return QStringLiteral("Motion");
        case StudioTab::finish: return QStringLiteral("Finish");
    }
    // Reached only by a value outside the enum. The switches have no default, so a compiler can
    // warn when a new tab lacks a case.
    return {};
}

QString symbol(StudioTab tab) {
    switch (tab) {
        case StudioTab::ai: return QStringLiteral("wand.and.stars");
        case StudioTab::style: return QStringLiteral("paintpalette");
        case StudioTab::motion: return QStringLiteral("bolt");
        case StudioTab::finish: return QStringLiteral("arrow.down.to.line");
    }
    return {};
}

// front() needs a non-empty list, so each tab must keep at least one tool. The order in tools()
// also decides what a tap opens: Motion opens zoom.
EditorTool firstTool(StudioTab tab) { return tools(tab).front(); }

StudioTab tabOf(EditorTool tool) {
    switch (tool) {
        case EditorTool::ai:
        case EditorTool::transcript:
        case EditorTool::overlays: return StudioTab::ai;
        case EditorTool::background:
        case EditorTool::frame:
        case EditorTool::webcam: return StudioTab::style;
        case EditorTool::zoom:
        case EditorTool::cursor: return StudioTab::motion;
        case EditorTool::captions:
        case EditorTool::music:
        case EditorTool::export_: return StudioTab::finish;
    }
    return StudioTab::ai;
}

std::vector<EditorTool> tools(StudioTab tab) {
    switch (tab) {
        case StudioTab::ai: return {EditorTool::ai, EditorTool::transcript, EditorTool::overlays};
        case StudioTab::style: return {EditorTool::background, EditorTool::frame, EditorTool::webcam};
        case StudioTab::motion: return {EditorTool::zoom, EditorTool::cursor};
        case StudioTab::finish: return {EditorTool::captions, EditorTool::music, EditorTool::export_};
    }
    return {};
}

}  // namespace vantrel::StudioTabs
