/*
 * Gives each editor tool its display name, symbol name and two colours. A private switch pairs the
 * tool with a hue instead of a real colour, and the colour lookups resolve that hue against the
 * theme passed in, so a theme change needs no update here.
 */
#include "Editor/EditorTool.h"

#include "Design/Theme.h"

namespace vantrel {

namespace {

enum class Hue { accent, mint, lilac, rose, indigo };

// The views point at string literals, which live as long as the program, so label() and symbol()
// can return them after this temporary is gone.
struct ToolLook {
    std::string_view label;
    std::string_view symbol;
    Hue hue;
};

ToolLook look(EditorTool tool) {
    switch (tool) {
        case EditorTool::ai: return {"AI Edit", "wand.and.stars", Hue::accent};
        case EditorTool::transcript: return {"Transcript", "text.quote", Hue::mint};
        case EditorTool::zoom: return {"Zoom", "plus.magnifyingglass", Hue::mint};
        case EditorTool::cursor: return {"Cursor", "cursorarrow", Hue::accent};
        case EditorTool::background: return {"Background", "photo", Hue::lilac};
        case EditorTool::frame: return {"Frame", "macwindow", Hue::lilac};
        case EditorTool::webcam: return {"Webcam", "person.crop.circle", Hue::rose};
        case EditorTool::captions: return {"Captions", "captions.bubble", Hue::mint};
        case EditorTool::overlays: return {"Overlays", "sparkles.rectangle.stack", Hue::lilac};
        case EditorTool::music: return {"Music", "music.note", Hue::rose};
        case EditorTool::export_: return {"Export", "arrow.down.to.line", Hue::indigo};
    }
    // Reached by a value outside the cases above: empty texts and the accent hue.
    return {"", "", Hue::accent};
}

}  // namespace

std::string_view label(EditorTool tool) { return look(tool).label; }
std::string_view symbol(EditorTool tool) { return look(tool).symbol; }

QColor band(EditorTool tool, const Theme& t) {
    switch (look(tool).hue) {
        case Hue::accent: return t.accent();
        case Hue::mint: return t.mint();
        case Hue::lilac: return t.lilac();
        case Hue::rose: return t.rose();
        case Hue::indigo: return t.indigo();
    }
    return t.accent();
}

// Same hue choice as band(), from the soft colours; a new hue needs a case in both, or it falls
// back to accent.
QColor tint(EditorTool tool, const Theme& t) {
    switch (look(tool).hue) {
        case Hue::accent: return t.accentSoft();
        case Hue::mint: return t.mintSoft();
        case Hue::lilac: return t.lilacSoft();
        case Hue::rose: return t.roseSoft();
        case Hue::indigo: return t.indigoSoft();
    }
    return t.accentSoft();
}

}  // namespace vantrel
