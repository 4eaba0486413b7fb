#include "recorder/CursorClassifier.h"
#include "recorder/InputSide.h"

#include <X11/Xcursor/Xcursor.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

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
    if (picture.width <= 0 || picture.height <= 0 || picture.pixels.empty()) return "arrow";
    const auto& refs = referencesFor(picture.width);
    for (size_t i = 0; i < refs.size(); ++i)
        if (refs[i] && *refs[i] == picture) return standards()[i].word;
    return "arrow";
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
