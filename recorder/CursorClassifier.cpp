#include "recorder/CursorClassifier.h"
#include "recorder/InputSide.h"

#include <X11/Xcursor/Xcursor.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace vantrel {

const std::vector<CursorClassifier::Standard>& CursorClassifier::standards() {
    static const std::vector<Standard> table = {
        {"left_ptr", "arrow"},
        {"xterm", "text"},
        {"vertical-text", "text"},
        {"hand2", "pointer"},
        {"grab", "grab"},
        {"grabbing", "grabbing"},
        {"sb_h_double_arrow", "resize-ew"},
        {"w-resize", "resize-ew"},
        {"e-resize", "resize-ew"},
        {"sb_v_double_arrow", "resize-ns"},
        {"n-resize", "resize-ns"},
        {"s-resize", "resize-ns"},
    };
    return table;
}

const char* CursorClassifier::wordForName(std::string_view name) {
    static const std::unordered_map<std::string_view, const char*> names = {
        {"left_ptr", "arrow"},
        {"default", "arrow"},
        {"arrow", "arrow"},
        {"top_left_arrow", "arrow"},
        {"xterm", "text"},
        {"text", "text"},
        {"ibeam", "text"},
        {"vertical-text", "text"},
        {"hand2", "pointer"},
        {"hand1", "pointer"},
        {"hand", "pointer"},
        {"pointer", "pointer"},
        {"pointing_hand", "pointer"},
        {"link", "pointer"},
        {"grab", "grab"},
        {"openhand", "grab"},
        {"open_hand", "grab"},
        {"grabbing", "grabbing"},
        {"closedhand", "grabbing"},
        {"closed_hand", "grabbing"},
        {"sb_h_double_arrow", "resize-ew"},
        {"h_double_arrow", "resize-ew"},
        {"ew-resize", "resize-ew"},
        {"col-resize", "resize-ew"},
        {"e-resize", "resize-ew"},
        {"w-resize", "resize-ew"},
        {"left_side", "resize-ew"},
        {"right_side", "resize-ew"},
        {"size_hor", "resize-ew"},
        {"split_h", "resize-ew"},
        {"sb_v_double_arrow", "resize-ns"},
        {"v_double_arrow", "resize-ns"},
        {"ns-resize", "resize-ns"},
        {"row-resize", "resize-ns"},
        {"n-resize", "resize-ns"},
        {"s-resize", "resize-ns"},
        {"top_side", "resize-ns"},
        {"bottom_side", "resize-ns"},
        {"size_ver", "resize-ns"},
        {"split_v", "resize-ns"},
    };
    auto it = names.find(name);
    return it == names.end() ? nullptr : it->second;
}

CursorClassifier::CursorClassifier(std::string theme) : theme_(std::move(theme)) {}

void CursorClassifier::setServer(xcb_connection_t* server) {
    server_ = server;
    shapes_.reset();
}

// ---- Shapes

// A cursor picture reduced to its outline on a small square grid: per cell, how
// much of it is covered, and how much of that is the dark part. Size, position,
// colours and soft edges drop out; the proportions stay (an I-beam stays narrow).
struct CursorClassifier::Shape {
    static constexpr int kGrid = 16;
    std::array<float, kGrid * kGrid> cover{}, dark{};
    bool empty = true;

    explicit Shape(const CursorPicture& p) {
        if (p.width <= 0 || p.height <= 0 || p.pixels.size() < size_t(p.width) * size_t(p.height)) return;
        // Opaque pixels and their lightness; the dark part is whatever lies
        // below the middle of the lightest and darkest, so recoloured cursors
        // (a red on white pointer) keep their two parts.
        int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
        float lo = 1, hi = 0;
        std::vector<float> light(p.pixels.size(), -1);
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const uint32_t v = p.pixels[size_t(y) * size_t(p.width) + size_t(x)];
                const uint32_t a = v >> 24;
                if (a < 128) continue;
                const float l = float(((v >> 16) & 0xff) + ((v >> 8) & 0xff) + (v & 0xff)) / (3.0f * float(a));
                light[size_t(y) * size_t(p.width) + size_t(x)] = l;
                lo = std::min(lo, l), hi = std::max(hi, l);
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        }
        if (x1 < 0) return;
        empty = false;
        const float middle = hi - lo > 0.15f ? (lo + hi) / 2 : 2.0f;  // one colour: all of it counts as dark
        const double w = x1 - x0 + 1, h = y1 - y0 + 1;
        const double scale = kGrid / std::max(w, h);
        const double offX = (kGrid - w * scale) / 2, offY = (kGrid - h * scale) / 2;
        std::array<float, kGrid * kGrid> area{};
        // Each pixel is a small square spread over the cells it overlaps.
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float l = light[size_t(y) * size_t(p.width) + size_t(x)];
                const double gx0 = offX + (x - x0) * scale, gy0 = offY + (y - y0) * scale;
                const double gx1 = gx0 + scale, gy1 = gy0 + scale;
                for (int cy = int(gy0); cy < kGrid && cy < gy1; ++cy) {
                    const double oy = std::min(gy1, cy + 1.0) - std::max(gy0, double(cy));
                    for (int cx = int(gx0); cx < kGrid && cx < gx1; ++cx) {
                        const double ox = std::min(gx1, cx + 1.0) - std::max(gx0, double(cx));
                        if (ox <= 0 || oy <= 0) continue;
                        const size_t i = size_t(cy) * kGrid + size_t(cx);
                        area[i] += float(ox * oy);
                        if (l >= 0) {
                            cover[i] += float(ox * oy);
                            if (l < middle) dark[i] += float(ox * oy);
                        }
                    }
                }
            }
        }
        for (size_t i = 0; i < area.size(); ++i) {
            if (area[i] <= 0) continue;
            cover[i] /= area[i];
            dark[i] /= area[i];
        }
    }

    // The overlap of the two outlines and of their dark parts, each over their union.
    double likeness(const Shape& o) const {
        if (empty || o.empty) return 0;
        const auto overlap = [](const auto& a, const auto& b) {
            double both = 0, either = 0;
            for (size_t i = 0; i < a.size(); ++i) both += std::min(a[i], b[i]), either += std::max(a[i], b[i]);
            return either > 0 ? both / either : 1.0;
        };
        return (overlap(cover, o.cover) + overlap(dark, o.dark)) / 2;
    }
};

struct CursorClassifier::ShapeReference {
    Shape shape;
    const char* word;
};

double CursorClassifier::likeness(const CursorPicture& a, const CursorPicture& b) {
    return Shape(a).likeness(Shape(b));
}

namespace {

// Shapes that are no standard cursor but could pass for one (the crosshair has
// the I-beam's strokes): with pictures of their own they are recognised as
// themselves and classed as the arrow.
constexpr const char* kOtherThemeShapes[] = {"crosshair", "cross", "tcross", "fleur", "watch", "X_cursor"};

// Shapes of the X core cursor font (X11/cursorfont.h numbers them) and their words.
struct CoreShape {
    int shape;
    const char* word;
};
constexpr CoreShape kCoreShapes[] = {
    {68, "arrow"},       // left_ptr
    {132, "arrow"},      // top_left_arrow
    {2, "arrow"},        // arrow
    {152, "text"},       // xterm
    {58, "pointer"},     // hand1
    {60, "pointer"},     // hand2
    {108, "resize-ew"},  // sb_h_double_arrow
    {116, "resize-ns"},  // sb_v_double_arrow
    {34, "arrow"},       // crosshair
    {30, "arrow"},       // cross
    {130, "arrow"},      // tcross
    {52, "arrow"},       // fleur
    {150, "arrow"},      // watch
    {0, "arrow"},        // X_cursor
};

// The theme's pictures come at this size when the cursor on screen has another.
constexpr int kThemeShapeSize = 24;

// Closer than this to its nearest standard shape, a cursor counts as that shape.
// A shape drawn anew at another size scores about 0.9 against its original, a
// recoloured one 1; unrelated cursors (an hourglass, a blob) stay below 0.8.
constexpr double kAlikeEnough = 0.8;

}  // namespace

const std::vector<CursorClassifier::ShapeReference>& CursorClassifier::shapeReferences() {
    if (shapes_) return *shapes_;
    auto refs = std::make_shared<std::vector<ShapeReference>>();
    for (const auto& s : standards())
        if (auto pic = loadPicture(s.themeName, kThemeShapeSize)) refs->push_back({Shape(*pic), s.word});
    for (const char* name : kOtherThemeShapes)
        if (auto pic = loadPicture(name, kThemeShapeSize)) refs->push_back({Shape(*pic), "arrow"});
    if (server_)
        for (const auto& core : kCoreShapes)
            if (auto pic = loadCorePicture(server_, core.shape)) refs->push_back({Shape(*pic), core.word});
    shapes_ = std::move(refs);
    return *shapes_;
}

std::optional<CursorPicture> CursorClassifier::loadCorePicture(xcb_connection_t* c, int shape) {
    if (!c || xcb_connection_has_error(c) || shape < 0 || shape > 253) return std::nullopt;
    const xcb_font_t font = xcb_generate_id(c);
    static constexpr char kFontName[] = "cursor";
    if (xcb_request_check(c, xcb_open_font_checked(c, font, sizeof kFontName - 1, kFontName))) return std::nullopt;
    std::optional<CursorPicture> out;
    if (auto* q = xcb_query_font_reply(c, xcb_query_font(c, font), nullptr)) {
        // The glyph `shape` is the cursor's dark part, `shape` + 1 its outline (mask).
        const xcb_charinfo_t* infos = xcb_query_font_char_infos(q);
        const int count = xcb_query_font_char_infos_length(q);
        const int first = q->min_char_or_byte2;
        const int maskIndex = shape + 1 - first;
        if (shape - first >= 0 && maskIndex < count) {
            const xcb_charinfo_t m = infos[maskIndex];
            const int w = m.right_side_bearing - m.left_side_bearing, h = m.ascent + m.descent;
            if (w > 0 && h > 0 && w <= 256 && h <= 256) {
                const xcb_window_t root = xcb_get_setup(c) ? xcb_setup_roots_iterator(xcb_get_setup(c)).data->root : 0;
                // Both glyphs drawn at the outline's origin into one-bit pictures.
                auto bits = [&](int glyph) -> std::vector<bool> {
                    const xcb_pixmap_t pm = xcb_generate_id(c);
                    xcb_create_pixmap(c, 1, pm, root, uint16_t(w), uint16_t(h));
                    const xcb_gcontext_t gc = xcb_generate_id(c);
                    const uint32_t clear[] = {0, font};
                    xcb_create_gc(c, gc, pm, XCB_GC_FOREGROUND | XCB_GC_FONT, clear);
                    const xcb_rectangle_t all{0, 0, uint16_t(w), uint16_t(h)};
                    xcb_poly_fill_rectangle(c, pm, gc, 1, &all);
                    const uint32_t ink[] = {1};
                    xcb_change_gc(c, gc, XCB_GC_FOREGROUND, ink);
                    const uint8_t item[] = {1, 0, uint8_t(glyph)};  // one character, no shift
                    xcb_poly_text_8(c, pm, gc, int16_t(-m.left_side_bearing), int16_t(m.ascent), sizeof item, item);
                    std::vector<bool> out;
                    if (auto* img = xcb_get_image_reply(
                            c, xcb_get_image(c, XCB_IMAGE_FORMAT_XY_PIXMAP, pm, 0, 0, uint16_t(w), uint16_t(h), 1),
                            nullptr)) {
                        const int len = xcb_get_image_data_length(img);
                        const uint8_t* data = xcb_get_image_data(img);
                        const int stride = len / h;
                        const bool lsb = xcb_get_setup(c)->bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST;
                        if (stride * 8 >= w) {
                            out.resize(size_t(w) * size_t(h));
                            for (int y = 0; y < h; ++y)
                                for (int x = 0; x < w; ++x) {
                                    const uint8_t byte = data[y * stride + x / 8];
                                    out[size_t(y) * size_t(w) + size_t(x)] = (byte >> (lsb ? x % 8 : 7 - x % 8)) & 1;
                                }
                        }
                        std::free(img);
                    }
                    xcb_free_gc(c, gc);
                    xcb_free_pixmap(c, pm);
                    return out;
                };
                const std::vector<bool> dark = bits(shape), mask = bits(shape + 1);
                if (!dark.empty() && !mask.empty()) {
                    CursorPicture p;
                    p.width = w;
                    p.height = h;
                    p.pixels.resize(size_t(w) * size_t(h), 0);
                    for (size_t i = 0; i < p.pixels.size(); ++i)
                        if (mask[i]) p.pixels[i] = dark[i] ? 0xff000000u : 0xffffffffu;
                    out = std::move(p);
                }
            }
        }
        std::free(q);
    }
    xcb_close_font(c, font);
    xcb_flush(c);
    return out;
}

std::optional<CursorPicture> CursorClassifier::loadPicture(const char* themeName, int size) const {
    XcursorImages* images = XcursorLibraryLoadImages(themeName, theme_.empty() ? nullptr : theme_.c_str(), size);
    if (!images) return std::nullopt;
    std::optional<CursorPicture> out;
    // An animated cursor's first frame stands for it.
    for (int i = 0; i < images->nimage && !out; ++i) {
        const XcursorImage* im = images->images[i];
        if (int(im->width) != size) continue;
        CursorPicture p;
        p.width = int(im->width);
        p.height = int(im->height);
        p.pixels.assign(im->pixels, im->pixels + size_t(im->width) * im->height);
        out = std::move(p);
    }
    XcursorImagesDestroy(images);
    return out;
}

const std::vector<std::optional<CursorPicture>>& CursorClassifier::referencesFor(int size) {
    auto it = references_.find(size);
    if (it != references_.end()) return it->second;
    std::vector<std::optional<CursorPicture>> refs;
    for (const auto& s : standards()) refs.push_back(loadPicture(s.themeName, size));
    return references_.emplace(size, std::move(refs)).first->second;
}

const char* CursorClassifier::classifyPicture(const CursorPicture& picture) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != size_t(picture.width) * size_t(picture.height))
        return "arrow";
    const auto& refs = referencesFor(picture.width);
    for (size_t i = 0; i < refs.size(); ++i)
        if (refs[i] && *refs[i] == picture) return standards()[i].word;
    // Not one of the theme's own pictures: the closest standard shape, at this
    // size or the theme's usual one, or of the core font, if close.
    const Shape shape(picture);
    const char* word = "arrow";
    double best = kAlikeEnough;
    auto consider = [&](const Shape& ref, const char* refWord) {
        const double l = shape.likeness(ref);
        if (l > best) best = l, word = refWord;
    };
    for (size_t i = 0; i < refs.size(); ++i)
        if (refs[i]) consider(Shape(*refs[i]), standards()[i].word);
    for (const auto& ref : shapeReferences()) consider(ref.shape, ref.word);
    return word;
}

const char* CursorClassifier::classify(std::string_view name, const CursorPicture* picture) {
    if (!name.empty())
        if (const char* w = wordForName(name)) return w;
    return picture ? classifyPicture(*picture) : "arrow";
}

const char* CursorClassifier::classify(const xcb_xfixes_get_cursor_image_and_name_reply_t& reply) {
    const auto* r = &reply;
    const std::string name(xcb_xfixes_get_cursor_image_and_name_name(r),
                           size_t(xcb_xfixes_get_cursor_image_and_name_name_length(r)));
    CursorPicture pic;
    pic.width = r->width;
    pic.height = r->height;
    const uint32_t* px = xcb_xfixes_get_cursor_image_and_name_cursor_image(r);
    pic.pixels.assign(px, px + size_t(r->width) * r->height);
    return classify(name, &pic);
}

namespace {

struct XcbDeleter {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// The size the toolkits load cursors at: XCURSOR_SIZE, else 24.
int defaultCursorSize() {
    if (const char* s = std::getenv("XCURSOR_SIZE")) {
        const int v = std::atoi(s);
        if (v > 0 && v <= 512) return v;
    }
    return 24;
}

}  // namespace

int runCursorProbe() {
    const char* word = "arrow";
    std::unique_ptr<xcb_connection_t, XcbDeleter> c(xcb_connect(nullptr, nullptr));
    CursorClassifier classifier;
    if (!xcb_connection_has_error(c.get())) {
        classifier.setServer(c.get());
        xcb_xfixes_query_version_reply_t* v =
            xcb_xfixes_query_version_reply(c.get(), xcb_xfixes_query_version(c.get(), 4, 0), nullptr);
        std::free(v);
        auto* r =
            xcb_xfixes_get_cursor_image_and_name_reply(c.get(), xcb_xfixes_get_cursor_image_and_name(c.get()), nullptr);
        if (r) {
            word = classifier.classify(*r);
            std::free(r);
        }
    }
    std::printf("{\"t\":\"cursor\",\"cursor\":\"%s\"}\n", word);
    std::fflush(stdout);
    return 0;
}

int runCursorSelfTest() {
    const auto& table = CursorClassifier::standards();
    const int size = defaultCursorSize();
    // Reference pictures and the cursors checked against them come from two
    // separate classifiers, so every check goes through a fresh theme load and
    // the picture comparison (the names play no part).
    CursorClassifier classifier;
    CursorClassifier loader;
    for (const auto& row : table) {
        const auto picture = loader.loadPicture(row.themeName, size);
        const char* word = picture ? classifier.classifyPicture(*picture) : "arrow";
        if (std::strcmp(word, row.word) != 0) {
            std::fprintf(stderr, "cursor image classifier failed: %s\n", row.word);
            return 1;
        }
    }
    std::printf("{\"t\":\"cursor_self_test\",\"passed\":true,\"cases\":%zu}\n", table.size());
    std::fflush(stdout);
    return 0;
}

}  // namespace vantrel
