#pragma once
// Turns the cursor on screen into one of seven shape words ("arrow", "text",
// "pointer", "grab", "grabbing", "resize-ew", "resize-ns") from which the editor
// later draws a matching pointer. Named cursors (every toolkit names the cursors
// of the standard themes) are looked up by name; an unnamed one by its picture:
// first pixel for pixel with the standard cursors of the installed cursor theme,
// then by its shape against those and the X core cursor font's, which programs
// such as xterm use without a name, themed or not.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct xcb_xfixes_get_cursor_image_and_name_reply_t;
struct xcb_connection_t;

namespace vantrel {

struct CursorPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // premultiplied ARGB, row by row
    bool operator==(const CursorPicture&) const = default;
};

class CursorClassifier {
public:
    // The standard cursors, in the order they are compared, as theme cursor names.
    struct Standard {
        const char* themeName;
        const char* word;
    };
    static const std::vector<Standard>& standards();

    // `theme`: the cursor theme to compare with; empty means the user's default.
    explicit CursorClassifier(std::string theme = {});

    // The X server whose core cursor font gives the pictures of unthemed
    // cursors. Without one, shapes are compared with the theme's cursors only.
    void setServer(xcb_connection_t* server);

    // The word for a cursor name of the standard themes (X core names, CSS
    // names and the common aliases), nullptr for a name we don't know.
    static const char* wordForName(std::string_view name);

    // The word of the first standard cursor whose picture equals `picture`
    // (hot spots not compared); else of the standard cursor whose shape is
    // closest to it, when it is close enough (a different size, other colours,
    // the core font's version of the shape); else "arrow".
    const char* classifyPicture(const CursorPicture& picture);

    // How alike two cursor shapes are, from 0 to 1 (1: the same outline and the
    // same dark and light parts), whatever their size and colours.
    static double likeness(const CursorPicture& a, const CursorPicture& b);

    // A named cursor by its name, else by its picture, else "arrow".
    const char* classify(std::string_view name, const CursorPicture* picture);

    // The cursor an XFixes "cursor image and name" reply shows, the same way.
    const char* classify(const xcb_xfixes_get_cursor_image_and_name_reply_t& reply);

    // The standard cursor `themeName` of the theme, at the nominal size whose
    // picture is `size` pixels wide; nothing when the theme has none.
    std::optional<CursorPicture> loadPicture(const char* themeName, int size) const;

    // Shape `shape` (0 to 152, even) of the server's core cursor font as the
    // server shows it through XCreateFontCursor without a theme: black on white.
    static std::optional<CursorPicture> loadCorePicture(xcb_connection_t* server, int shape);

private:
    struct Shape;
    struct ShapeReference;
    const std::vector<std::optional<CursorPicture>>& referencesFor(int size);
    const std::vector<ShapeReference>& shapeReferences();

    std::string theme_;
    xcb_connection_t* server_ = nullptr;
    std::map<int, std::vector<std::optional<CursorPicture>>> references_;  // by picture width
    std::shared_ptr<const std::vector<ShapeReference>> shapes_;
};

// The diagnostic modes runCursorProbe and runCursorSelfTest are declared in
// recorder/InputSide.h.

}  // namespace vantrel
