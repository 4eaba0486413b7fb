/*
 * Asks the X server for its monitors and turns the answer into an ordered, labelled list. list()
 * opens its own connection, finds the default screen, gathers raw monitors through randrMonitors()
 * and passes them to fromMonitors(), which makes no X calls. When RandR is absent, too old or does
 * not answer, the raw list is empty and list() puts one monitor covering the whole screen in its
 * place.
 */
#include "Model/DisplayInfo.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace vantrel {

std::vector<DisplayInfo> DisplayInfo::fromMonitors(const std::vector<Monitor>& monitors) {
    std::vector<const Monitor*> ordered;
    for (const Monitor& m : monitors) ordered.push_back(&m);
    // The stable form keeps the server's order within both groups: A, B (primary), C becomes B, A,
    // C.
    std::stable_partition(ordered.begin(), ordered.end(), [](const Monitor* m) { return m->primary; });

    std::vector<DisplayInfo> out;
    for (size_t i = 0; i < ordered.size(); ++i) {
        const Monitor& m = *ordered[i];
        DisplayInfo d;
        d.index = static_cast<int>(i);
        d.displayID = displayIdentifier(m.name);
        d.x = m.x;
        d.y = m.y;
        d.width = m.width;
        d.height = m.height;
        d.scaleFactor = 1;
        // The label follows the position, not the primary flag: with no primary monitor, the
        // server's first one is "Main display".
        d.label = i == 0 ? "Main display" : "Display " + std::to_string(i + 1);
        out.push_back(std::move(d));
    }
    return out;
}

namespace {

// XCB replies are allocated with malloc and belong to the caller, so they are released with
// free(), not delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

struct ConnectionCloser {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

std::vector<DisplayInfo::Monitor> randrMonitors(xcb_connection_t* conn, const xcb_screen_t* screen) {
    std::vector<DisplayInfo::Monitor> monitors;
    // This reply is owned by the connection's cache and must not be freed, hence the plain
    // pointer.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn, &xcb_randr_id);
    if (!ext || !ext->present) return monitors;
    Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(conn, xcb_randr_query_version(conn, 1, 5), nullptr));
    // The monitor request exists from RandR 1.5 on.
    if (!version || version->major_version < 1 || (version->major_version == 1 && version->minor_version < 5))
        return monitors;
    Reply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(conn, xcb_randr_get_monitors(conn, screen->root, 1), nullptr));
    if (!reply) return monitors;

    // All name requests are sent before the first reply is awaited, which saves a round trip per
    // monitor. names[i] belongs to monitors[i].
    std::vector<xcb_get_atom_name_cookie_t> names;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* info = it.data;
        DisplayInfo::Monitor m;
        m.primary = info->primary != 0;
        m.x = info->x;
        m.y = info->y;
        m.width = info->width;
        m.height = info->height;
        monitors.push_back(m);
        names.push_back(xcb_get_atom_name(conn, info->name));
    }
    for (size_t i = 0; i < names.size(); ++i) {
        Reply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(conn, names[i], nullptr));
        // A monitor whose name cannot be fetched stays in the list with an empty name.
        if (name)
            monitors[i].name.assign(xcb_get_atom_name_name(name.get()),
                                    static_cast<size_t>(xcb_get_atom_name_name_length(name.get())));
    }
    return monitors;
}

}  // namespace

std::vector<DisplayInfo> DisplayInfo::list() {
    int screenNumber = 0;
    std::unique_ptr<xcb_connection_t, ConnectionCloser> conn(xcb_connect(nullptr, &screenNumber));
    // xcb_connect() reports failure through an error state on a non-null connection, so the
    // pointer test alone would not notice it.
    if (!conn || xcb_connection_has_error(conn.get())) return {};

    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn.get()));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return {};
    const xcb_screen_t* screen = it.data;

    std::vector<Monitor> monitors = randrMonitors(conn.get(), screen);
    if (monitors.empty()) {
        // No RandR monitors: the whole X screen is the one display.
        monitors.push_back(Monitor{"screen", true, 0, 0, screen->width_in_pixels, screen->height_in_pixels});
    }
    return fromMonitors(monitors);
}

}  // namespace vantrel
