#pragma once
// The four tabs of the Studio properties column. The open tab is never
// stored: it is the tab of the editor's current tool, so whatever opens a
// tool brings its tab forward, and choosing a tab opens its first tool.
#include "Editor/Store/EditorTool.h"
#include "Model/EditorEnums.h"

#include <QtCore/QString>

namespace vantrel {

enum class StudioTab { ai, style, motion, finish };

template <>
struct EnumTable<StudioTab> {
    static constexpr std::array entries{
        RawCase<StudioTab>{StudioTab::ai, "ai"},
        RawCase<StudioTab>{StudioTab::style, "style"},
        RawCase<StudioTab>{StudioTab::motion, "motion"},
        RawCase<StudioTab>{StudioTab::finish, "finish"},
    };
};

namespace StudioTabs {
// "AI", "Style", "Motion", "Finish".
QString title(StudioTab tab);
// The system symbol beside the title.
QString symbol(StudioTab tab);
// The tool a tap on the tab opens.
EditorTool firstTool(StudioTab tab);
// The tab that holds the panel of `tool`.
StudioTab tabOf(EditorTool tool);
// The tools whose panels the tab shows, top to bottom.
std::vector<EditorTool> tools(StudioTab tab);
}  // namespace StudioTabs

}  // namespace vantrel
