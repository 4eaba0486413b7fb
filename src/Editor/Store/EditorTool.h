#pragma once
// The tools of the editor's tool rail; the open tool also chooses the
// inspector panel. Stored nowhere: the raw values only name them.
#include "Model/EditorEnums.h"

#include <QtGui/QColor>

namespace vantrel {

class Theme;

enum class EditorTool { ai, transcript, zoom, cursor, background, frame, webcam, captions, overlays, music, export_ };

template <>
struct EnumTable<EditorTool> {
    static constexpr std::array entries{
        RawCase<EditorTool>{EditorTool::ai, "ai"},
        RawCase<EditorTool>{EditorTool::transcript, "transcript"},
        RawCase<EditorTool>{EditorTool::zoom, "zoom"},
        RawCase<EditorTool>{EditorTool::cursor, "cursor"},
        RawCase<EditorTool>{EditorTool::background, "background"},
        RawCase<EditorTool>{EditorTool::frame, "frame"},
        RawCase<EditorTool>{EditorTool::webcam, "webcam"},
        RawCase<EditorTool>{EditorTool::captions, "captions"},
        RawCase<EditorTool>{EditorTool::overlays, "overlays"},
        RawCase<EditorTool>{EditorTool::music, "music"},
        RawCase<EditorTool>{EditorTool::export_, "export"},
    };
};

// The name shown to the user, e.g. "AI Edit".
std::string_view label(EditorTool tool);
// The system symbol of its icon, e.g. "wand.and.stars".
std::string_view symbol(EditorTool tool);
// Its strong and its soft colour in the given theme.
QColor band(EditorTool tool, const Theme& theme);
QColor tint(EditorTool tool, const Theme& theme);

}  // namespace vantrel
