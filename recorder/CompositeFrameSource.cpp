/*
 * Captures the screen area through X shared memory and repaints the parts covered by one process's
 * windows with what lies beneath them. The constructor checks the needed X extensions, redirects
 * the top-level windows and creates the drawing resources, and only then sets `ok_`. Each `grab`
 * lists the windows, reads the screen into `frame_`, rebuilds the covered rectangles on the
 * server-side canvas and copies them back through `repair_`. `ownerOf` decides which windows count
 * as left out. `makeExclusionFrameSource` is the entry point that turns a failed setup into a
 * warning and a null source.
 */
#include "recorder/CompositeFrameSource.h"

#include "recorder/HoleFill.h"
#include "recorder/ProtocolWriter.h"

#include <xcb/composite.h>
#include <xcb/render.h>
#include <xcb/res.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vantrel {

namespace {

// Owns one xcb reply, which the library allocates with malloc and leaves to the caller to free. A
// failed request gives a null pointer, so test the object before using `->`. Copying is disabled
// because two owners would free the same reply twice.
template <typename T>
struct Reply {
    T* p = nullptr;
    explicit Reply(T* r) : p(r) {}
    ~Reply() { std::free(p); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// Creates the atom if the server does not know it yet (only-if-exists is 0), so a property or
// selection that nobody has used so far can still be watched. Returns 0 when the request fails.
uint32_t internAtom(xcb_connection_t* c, const char* name) {
    Reply r(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : 0;
}

// Window-pid lookups are remembered; this many windows are plenty for a
// desktop, and forgetting only costs new lookups.
constexpr size_t kMaxRememberedWindows = 4096;

}  // namespace

// One viewable top-level as it was at the start of a grab, in root coordinates. The list is
// rebuilt for each frame, and the window may vanish while it is being used.
struct CompositeFrameSource::WindowInfo {
    uint32_t id;
    int x, y, width, height;  // outer rectangle, borders included
    uint32_t visual;
};

CompositeFrameSource::CompositeFrameSource(const CaptureArea& area) : area_(area) {
    int screenNumber = 0;
    const xcb_screen_t* screen = openCaptureScreen(area.xDisplay, conn_, screenNumber, error_);
    if (!screen) return;
    root_ = screen->root;
    rootDepth_ = screen->root_depth;
    const auto* comp = xcb_get_extension_data(conn_, &xcb_composite_id);
    if (!comp || !comp->present) {
        error_ = "the X server has no Composite extension";
        return;
    }
    // The version exchange has to come before other Composite requests. It asks for 0.4, which
    // covers the overlay-window requests used in `grab`.
    Reply cv(xcb_composite_query_version_reply(conn_, xcb_composite_query_version(conn_, 0, 4), nullptr));
    if (!cv) {
        error_ = "the X server has no Composite extension";
        return;
    }
    const auto* shm = xcb_get_extension_data(conn_, &xcb_shm_id);
    if (!shm || !shm->present) {
        error_ = "the X server has no shared-memory extension";
        return;
    }
    const auto* res = xcb_get_extension_data(conn_, &xcb_res_id);
    if (res && res->present) {
        // Looking up a client's process needs version 1.2 of the X-Resource extension. It is
        // optional: without it `ownerOf` relies on window properties alone.
        Reply rv(xcb_res_query_version_reply(conn_, xcb_res_query_version(conn_, 1, 2), nullptr));
        haveRes_ = rv && (rv->server_major > 1 || (rv->server_major == 1 && rv->server_minor >= 2));
    }
    // Render draws windows of every depth, translucent ones over what is beneath.
    Reply rv(xcb_render_query_version_reply(conn_, xcb_render_query_version(conn_, 0, 11), nullptr));
    Reply pf(xcb_render_query_pict_formats_reply(conn_, xcb_render_query_pict_formats(conn_), nullptr));
    if (!rv || !pf) {
        error_ = "the X server has no Render extension";
        return;
    }
    {
        // Two steps: first note for each Render format whether it has an alpha channel, then walk
        // screens, depths and visuals to map each visual to its format. Windows report a visual,
        // while Render pictures need a format.
        std::unordered_map<uint32_t, bool> alpha;
        const xcb_render_pictforminfo_t* f = xcb_render_query_pict_formats_formats(pf.p);
        for (int i = 0; i < xcb_render_query_pict_formats_formats_length(pf.p); ++i)
            alpha[f[i].id] = f[i].direct.alpha_mask != 0;
        for (auto sc = xcb_render_query_pict_formats_screens_iterator(pf.p); sc.rem; xcb_render_pictscreen_next(&sc))
            for (auto d = xcb_render_pictscreen_depths_iterator(sc.data); d.rem; xcb_render_pictdepth_next(&d))
                for (auto v = xcb_render_pictdepth_visuals_iterator(d.data); v.rem; xcb_render_pictvisual_next(&v)) {
                    formatOfVisual_[v.data->visual] = v.data->format;
                    formatHasAlpha_[v.data->visual] = alpha[v.data->format];
                }
    }
    const auto rootFormat = formatOfVisual_.find(screen->root_visual);
    if (rootFormat == formatOfVisual_.end()) {
        error_ = "the X server has no Render format for the screen";
        return;
    }
    // A compositing manager announces itself by owning a selection named after its screen, so
    // screen 0 gives `_NET_WM_CM_S0`.
    cmSelection_ = internAtom(conn_, ("_NET_WM_CM_S" + std::to_string(screenNumber)).c_str());
    wmPidAtom_ = internAtom(conn_, "_NET_WM_PID");
    rootPixmapAtom_ = internAtom(conn_, "_XROOTPMAP_ID");

    // Every top-level keeps its own contents from now on, also where covered;
    // the redirection ends with this connection.
    xcb_composite_redirect_subwindows(conn_, root_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);

    // The canvas has the root's depth because plain copies and image transfers between drawables
    // require equal depths. Its origin is the top-left corner of the recorded area, not of the
    // root.
    canvas_ = xcb_generate_id(conn_);
    xcb_create_pixmap(conn_, rootDepth_, canvas_, root_, uint16_t(area.width), uint16_t(area.height));
    repairGc_ = xcb_generate_id(conn_);
    // Turns graphics exposures off; otherwise copies with this context would have the server send
    // an exposure or no-exposure event for each one.
    const uint32_t repair[] = {0};
    xcb_create_gc(conn_, repairGc_, canvas_, XCB_GC_GRAPHICS_EXPOSURES, repair);
    canvasPic_ = xcb_generate_id(conn_);
    xcb_render_create_picture(conn_, canvasPic_, canvas_, rootFormat->second, 0, nullptr);

    // Four bytes per pixel, without row padding: 1920 by 1080 takes 8294400 bytes. `repair_` has
    // the full size too, since a hole can be as large as the area.
    const size_t bytes = size_t(area.width) * 4 * size_t(area.height);
    ok_ = frame_.attach(conn_, bytes, error_) && repair_.attach(conn_, bytes, error_);
}

// The segments are released first because that takes the live connection. Closing the connection
// then frees the canvas, its picture and the graphics context on the server and ends the
// redirection.
CompositeFrameSource::~CompositeFrameSource() {
    frame_.release(conn_);
    repair_.release(conn_);
    if (conn_) xcb_disconnect(conn_);
}

// The process of a top-level: its _NET_WM_PID, or that of the client window a
// window manager's frame holds, else the X client that made the window.
pid_t CompositeFrameSource::ownerOf(uint32_t window) {
    if (auto it = owners_.find(window); it != owners_.end()) return it->second;
    auto wmPid = [this](uint32_t w) -> pid_t {
        Reply r(
            xcb_get_property_reply(conn_, xcb_get_property(conn_, 0, w, wmPidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        // The property comes from another client, so its format and length are checked before the
        // value is read as one 32-bit number.
        if (r && r->format == 32 && xcb_get_property_value_length(r.p) >= 4)
            return pid_t(*static_cast<uint32_t*>(xcb_get_property_value(r.p)));
        return 0;
    };
    pid_t pid = wmPid(window);
    if (!pid) {
        Reply tree(xcb_query_tree_reply(conn_, xcb_query_tree(conn_, window), nullptr));
        if (tree) {
            const xcb_window_t* kids = xcb_query_tree_children(tree.p);
            for (int i = 0; i < xcb_query_tree_children_length(tree.p) && !pid; ++i) pid = wmPid(kids[i]);
        }
    }
    // Last resort, asking the server which local process made the window. For a window manager's
    // frame that would be the manager itself, which is why the properties of the frame and its
    // children are tried first.
    if (!pid && haveRes_) {
        xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        Reply r(xcb_res_query_client_ids_reply(conn_, xcb_res_query_client_ids(conn_, 1, &spec), nullptr));
        if (r) {
            for (auto ids = xcb_res_query_client_ids_ids_iterator(r.p); ids.rem; xcb_res_client_id_value_next(&ids)) {
                if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                    xcb_res_client_id_value_value_length(ids.data) >= 1) {
                    pid = pid_t(*xcb_res_client_id_value_value(ids.data));
                    break;
                }
            }
        }
    }
    // An unknown owner is stored as 0 as well, so such a window is not queried again until the map
    // is cleared.
    if (owners_.size() > kMaxRememberedWindows) owners_.clear();
    owners_[window] = pid;
    return pid;
}

// Fills `frame` only when it returns true. The pixels stay in this object's shared segment, so the
// next grab overwrites them and the view must not outlive the source.
bool CompositeFrameSource::grab(FrameView& frame) {
    if (!ok_) return false;
    // Errors of windows that vanish between the listing and the copy arrive as
    // events; they only mean that window is gone.
    while (xcb_generic_event_t* ev = xcb_poll_for_event(conn_)) std::free(ev);

    // The top-levels, bottom to top, with their place and whether they show.
    std::vector<WindowInfo> windows;
    {
        // Sent before the tree request is waited for, so both answers share one round trip.
        const auto cmCookie = xcb_get_selection_owner(conn_, cmSelection_);
        Reply tree(xcb_query_tree_reply(conn_, xcb_query_tree(conn_, root_), nullptr));
        Reply cm(xcb_get_selection_owner_reply(conn_, cmCookie, nullptr));
        const uint32_t cmOwner = cm ? cm->owner : 0;
        if (cmOwner != cmOwner_) {
            // A compositing manager came or went: learn its overlay window's id.
            // Our own hold on the overlay ends at once, so it never outlives the
            // manager.
            cmOwner_ = cmOwner;
            overlay_ = 0;
            if (cmOwner) {
                Reply ov(xcb_composite_get_overlay_window_reply(conn_, xcb_composite_get_overlay_window(conn_, root_),
                                                                nullptr));
                if (ov) overlay_ = ov->overlay_win;
                xcb_composite_release_overlay_window(conn_, root_);
            }
        }
        if (!tree) {
            error_ = xcb_connection_has_error(conn_) ? "the X server connection was lost" : "the window list failed";
            return false;
        }
        const xcb_window_t* kids = xcb_query_tree_children(tree.p);
        const int n = xcb_query_tree_children_length(tree.p);
        std::vector<xcb_get_window_attributes_cookie_t> attrs(size_t(n), xcb_get_window_attributes_cookie_t{});
        std::vector<xcb_get_geometry_cookie_t> geoms(size_t(n), xcb_get_geometry_cookie_t{});
        // All requests go out before the first reply is read. With 50 windows that costs about one
        // round trip instead of 100.
        for (int i = 0; i < n; ++i) {
            attrs[size_t(i)] = xcb_get_window_attributes(conn_, kids[i]);
            geoms[size_t(i)] = xcb_get_geometry(conn_, kids[i]);
        }
        for (int i = 0; i < n; ++i) {
            Reply a(xcb_get_window_attributes_reply(conn_, attrs[size_t(i)], nullptr));
            Reply g(xcb_get_geometry_reply(conn_, geoms[size_t(i)], nullptr));
            // Input-only windows have no pixels and unmapped ones are not shown. The overlay is
            // skipped because it holds the whole composed screen, left-out windows included.
            if (!a || !g || a->map_state != XCB_MAP_STATE_VIEWABLE || a->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT ||
                kids[i] == overlay_)
                continue;
            // X reports the size without the border but the position of the outer corner, so a
            // width of 800 with a border of 2 becomes 804.
            windows.push_back(
                {kids[i], g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width, a->visual});
        }
    }

    // The rectangles of the left-out windows inside the area, in canvas coordinates.
    std::vector<xcb_rectangle_t> holes;
    std::vector<bool> excluded(windows.size(), false);
    for (size_t i = 0; i < windows.size(); ++i) {
        const auto& w = windows[i];
        // Clips the window to the area. With an area at x 1920, 1920 wide, a window at x 1800, 400
        // wide, gives 1920 to 2200, hence a hole at canvas x 0, 280 wide.
        const int x0 = std::max(w.x, area_.x), y0 = std::max(w.y, area_.y);
        const int x1 = std::min(w.x + w.width, area_.x + area_.width);
        const int y1 = std::min(w.y + w.height, area_.y + area_.height);
        // Tested before the owner, since `ownerOf` may need several round trips.
        if (x0 >= x1 || y0 >= y1) continue;
        if (ownerOf(w.id) != area_.excludePid) continue;
        excluded[i] = true;
        holes.push_back({int16_t(x0 - area_.x), int16_t(y0 - area_.y), uint16_t(x1 - x0), uint16_t(y1 - y0)});
    }

    // The screen as shown, then the holes rebuilt from what lies beneath.
    auto read = [this](uint32_t drawable, const xcb_rectangle_t& r, const ShmSegment& into) {
        // Waits for the server's answer, so on true the pixels are already in the segment, written
        // from its start with rows of `r.width` pixels.
        xcb_generic_error_t* err = nullptr;
        Reply img(xcb_shm_get_image_reply(conn_,
                                          xcb_shm_get_image(conn_, drawable, r.x, r.y, r.width, r.height, ~0u,
                                                            XCB_IMAGE_FORMAT_Z_PIXMAP, into.seg, 0),
                                          &err));
        std::free(err);
        return bool(img);
    };
    const xcb_rectangle_t whole{int16_t(area_.x), int16_t(area_.y), uint16_t(area_.width), uint16_t(area_.height)};
    if (!read(root_, whole, frame_)) {
        error_ = xcb_connection_has_error(conn_) ? "the X server connection was lost" : "the screen grab failed";
        return false;
    }
    if (!holes.empty()) {
        // Both the graphics context and the picture get the holes as their clip, so the drawing
        // below can cover whole windows and still change nothing outside them.
        xcb_set_clip_rectangles(conn_, XCB_CLIP_ORDERING_UNSORTED, repairGc_, 0, 0, uint32_t(holes.size()),
                                holes.data());
        xcb_render_set_picture_clip_rectangles(conn_, canvasPic_, 0, 0, uint32_t(holes.size()), holes.data());
        // Beneath everything, the colours around each hole carried across it:
        // where no wallpaper is published (a desktop that draws its
        // background in the compositor, a bare window manager) the viewer
        // sees the surroundings run on, never a black box. The filled frame
        // goes to the canvas through the holes' clip.
        std::vector<HoleRect> rects, covered;
        for (size_t i = 0; i < windows.size(); ++i)
            if (!excluded[i])
                covered.push_back(
                    {windows[i].x - area_.x, windows[i].y - area_.y, windows[i].width, windows[i].height});
        // The box starts inside out and grows to enclose the holes. Holes at (10,10) sized 100 by
        // 50 and (200,40) sized 50 by 50 give (10,10) to (250,90), so one 240 by 80 upload serves
        // both.
        int bx0 = area_.width, by0 = area_.height, bx1 = 0, by1 = 0;
        for (const auto& h : holes) {
            rects.push_back({h.x, h.y, h.width, h.height});
            bx0 = std::min(bx0, int(h.x));
            by0 = std::min(by0, int(h.y));
            bx1 = std::max(bx1, h.x + h.width);
            by1 = std::max(by1, h.y + h.height);
        }
        fillFromSurroundings(frame_.pixels, area_.width, area_.height, area_.width * 4, rects, covered);
        xcb_shm_put_image(conn_, canvas_, repairGc_, uint16_t(area_.width), uint16_t(area_.height), int16_t(bx0),
                          int16_t(by0), uint16_t(bx1 - bx0), uint16_t(by1 - by0), int16_t(bx0), int16_t(by0),
                          rootDepth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, frame_.seg, 0);
        // The wallpaper, where a desktop has published one.
        Reply wp(xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 0, root_, rootPixmapAtom_, XCB_ATOM_PIXMAP, 0, 1), nullptr));
        if (wp && wp->format == 32 && xcb_get_property_value_length(wp.p) >= 4) {
            const uint32_t pixmap = *static_cast<uint32_t*>(xcb_get_property_value(wp.p));
            // Drawn after the fill, so a published wallpaper replaces the carried colours. The
            // source offset shifts it from root to canvas coordinates.
            xcb_copy_area(conn_, pixmap, canvas_, repairGc_, int16_t(area_.x), int16_t(area_.y), 0, 0,
                          uint16_t(area_.width), uint16_t(area_.height));
        }
        // Must run bottom to top, the order the server lists windows in, so that upper windows
        // cover lower ones.
        for (size_t i = 0; i < windows.size(); ++i) {
            const auto& w = windows[i];
            const auto format = formatOfVisual_.find(w.visual);
            if (excluded[i] || format == formatOfVisual_.end()) continue;
            // A window's children are part of its picture.
            const uint32_t includeInferiors[] = {XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS};
            const uint32_t pic = xcb_generate_id(conn_);
            xcb_render_create_picture(conn_, pic, w.id, format->second, XCB_RENDER_CP_SUBWINDOW_MODE, includeInferiors);
            // Translucent windows show through only where a compositing manager
            // blends them; without one the screen shows them opaque.
            const bool blend = cmOwner_ && formatHasAlpha_[w.visual];
            xcb_render_composite(conn_, blend ? XCB_RENDER_PICT_OP_OVER : XCB_RENDER_PICT_OP_SRC, pic, XCB_NONE,
                                 canvasPic_, 0, 0, 0, 0, int16_t(w.x - area_.x), int16_t(w.y - area_.y),
                                 uint16_t(w.width), uint16_t(w.height));
            xcb_render_free_picture(conn_, pic);
        }
        const size_t stride = size_t(area_.width) * 4;
        // Each hole arrives tightly packed in `repair_`, while its rows lie a full frame stride
        // apart in `frame_`. In a frame 1920 wide, a hole at (100,50) starts at byte 50 * 7680 +
        // 400 = 384400. Waiting for the canvas read also means the server has finished with the
        // earlier upload from `frame_` before its pixels are overwritten.
        for (const auto& h : holes) {
            if (!read(canvas_, h, repair_)) continue;  // the screen as it is stays there
            const size_t rowBytes = size_t(h.width) * 4;
            for (int row = 0; row < h.height; ++row)
                std::memcpy(frame_.pixels + size_t(h.y + row) * stride + size_t(h.x) * 4,
                            repair_.pixels + size_t(row) * rowBytes, rowBytes);
        }
    }
    frame.data = frame_.pixels;
    frame.stride = area_.width * 4;
    frame.width = area_.width;
    frame.height = area_.height;
    return true;
}

// Null means that nothing is to be left out or that setup failed; the second case also sends a
// warning with the reason.
std::unique_ptr<FrameSource> makeExclusionFrameSource(const CaptureArea& area) {
    if (!area.excludePidSet) return nullptr;
    auto source = std::make_unique<CompositeFrameSource>(area);
    if (source->ok()) return source;
    ProtocolWriter::shared().warn("cannot leave the application's windows out (" + source->error() +
                                  "); recording the whole screen");
    return nullptr;
}

}  // namespace vantrel
