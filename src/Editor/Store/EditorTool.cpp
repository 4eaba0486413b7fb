/*
 * Gives each editor tool its label, icon symbol and pair of theme colours. A single table, `look`,
 * holds the text, symbol and hue of every tool; the label and symbol are read straight from it,
 * while the colours go on through `tokens`, which turns the hue into two Theme getters. Nothing is
 * cached, so a colour always comes from the theme passed in.
 */
#include "Editor/Store/EditorTool.h"

#include "Design/Theme.h"

namespace vantrel {

namespace {

enum class Hue { accent, mint, lilac, rose, indigo };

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
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // when a new tool lacks a row.
    return {"", "", Hue::accent};
}

}  // namespace

// The view outlives the temporary ToolLook because it points at a string literal.
std::string_view label(EditorTool tool) { return look(tool).label; }
std::string_view symbol(EditorTool tool) { return look(tool).symbol; }

namespace {

using Token = const QColor& (Theme::*)() const;

// The strong and the soft token of a hue.
std::pair<Token, Token> tokens(EditorTool tool) {
    switch (look(tool).hue) {
        case Hue::accent: return {&Theme::accent, &Theme::accentSoft};
        case Hue::mint: return {&Theme::mint, &Theme::mintSoft};
        case Hue::lilac: return {&Theme::lilac, &Theme::lilacSoft};
        case Hue::rose: return {&Theme::rose, &Theme::roseSoft};
        case Hue::indigo: return {&Theme::indigo, &Theme::indigoSoft};
    }
    return {&Theme::accent, &Theme::accentSoft};
}

}  // namespace

QColor band(EditorTool tool, const Theme& t) { return (t.*tokens(tool).first)(); }
QColor tint(EditorTool tool, const Theme& t) { return (t.*tokens(tool).second)(); }

}  // namespace vantrel
