/*
 * Opens the X connection, explains a failed attempt, and answers what the server offers: its
 * monitors and three extensions. The constructor settles the outcome: on success conn_ is set,
 * otherwise failure_ and errorText_ are, and the queries then return an empty list or false
 * without asking a server. Queries that need a reply block until it comes. The destructor closes
 * the connection, so a pointer from get() must not be used after the object is gone.
 */
#include "recorder/X11Display.h"

#include "recorder/CaptureScreen.h"

#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

namespace vantrel {

namespace {

// Whether a local X server listens for `name` (":N" or ":N.S"). When it does
// and the connection still fails, the server refused us (authorisation).
bool localServerListens(const std::string& name) {
    // Only names without a host are probed. atoi stops at the dot, so ":1.0" gives 1 and the
    // socket /tmp/.X11-unix/X1.
    if (name.empty() || name[0] != ':') return false;
    const int number = std::atoi(name.c_str() + 1);
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copies at most one byte less than the array holds, so the zeroed last byte still ends the
    // string.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    const bool listens = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return listens;
}

bool hasExtension(xcb_connection_t* c, xcb_extension_t* ext) {
    const auto* data = xcb_get_extension_data(c, ext);
    return data && data->present;
}

}  // namespace

X11Connection::X11Connection(const std::string& name) {
    const char* env = std::getenv("DISPLAY");
    displayName_ = !name.empty() ? name : (env ? env : "");
    if (displayName_.empty()) {
        failure_ = Failure::noDisplay;
        errorText_ = "no X display (DISPLAY is not set)";
        return;
    }
    xcb_connection_t* c = xcb_connect(displayName_.c_str(), &screen_);
    if (const int err = xcb_connection_has_error(c)) {
        // xcb_connect hands back an object even when it fails, so it is released here; conn_ stays
        // null and the destructor does nothing.
        xcb_disconnect(c);
        if (localServerListens(displayName_)) {
            failure_ = Failure::refused;
            errorText_ = "the X display " + displayName_ + " refused the connection";
        } else {
            failure_ = Failure::noDisplay;
            errorText_ = "cannot open the X display " + displayName_ + " (error " + std::to_string(err) + ")";
        }
        return;
    }
    conn_ = c;
}

X11Connection::~X11Connection() {
    if (conn_) xcb_disconnect(conn_);
}

std::vector<MonitorInfo> X11Connection::monitors() const {
    std::vector<MonitorInfo> list;
    if (!conn_) return list;
    xcb_screen_t* screen = screenOf(conn_, screen_);
    if (!screen) return list;

    // Sending a request of an extension the server lacks makes xcb shut the connection down, hence
    // the check first.
    if (hasExtension(conn_, &xcb_randr_id)) {
        auto ver = xcb_randr_query_version_reply(conn_, xcb_randr_query_version(conn_, 1, 5), nullptr);
        // The monitor list came with RandR 1.5: a server at 1.4 falls through to the whole screen,
        // 1.5 and 2.0 pass.
        const bool has15 = ver && (ver->major_version > 1 || (ver->major_version == 1 && ver->minor_version >= 5));
        std::free(ver);
        if (has15) {
            auto reply = xcb_randr_get_monitors_reply(conn_, xcb_randr_get_monitors(conn_, screen->root, 1), nullptr);
            if (reply) {
                // Holds back what must follow the primary: monitors A, B (primary), C become B, A,
                // C. Without a primary the server's order stays.
                std::vector<MonitorInfo> others;
                for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem;
                     xcb_randr_monitor_info_next(&it)) {
                    const xcb_randr_monitor_info_t* m = it.data;
                    MonitorInfo info;
                    auto atom = xcb_get_atom_name_reply(conn_, xcb_get_atom_name(conn_, m->name), nullptr);
                    if (atom) {
                        // The name in the reply has no ending zero, so its length is needed. If
                        // the reply fails, the name stays empty.
                        info.name.assign(xcb_get_atom_name_name(atom), size_t(xcb_get_atom_name_name_length(atom)));
                        std::free(atom);
                    }
                    info.displayID = displayIdentifier(info.name);
                    info.x = m->x;
                    info.y = m->y;
                    info.width = m->width;
                    info.height = m->height;
                    info.primary = m->primary;
                    if (info.width <= 0 || info.height <= 0) continue;
                    (info.primary && list.empty() ? list : others).push_back(std::move(info));
                }
                std::free(reply);
                list.insert(list.end(), others.begin(), others.end());
            }
        }
    }
    // Reached without RandR 1.5, after a failed reply or with no usable monitor, so a screen that
    // was found yields at least one entry; x and y stay 0.
    if (list.empty()) {
        MonitorInfo whole;
        whole.name = "screen";
        whole.displayID = displayIdentifier(whole.name);
        whole.width = screen->width_in_pixels;
        whole.height = screen->height_in_pixels;
        whole.primary = true;
        list.push_back(whole);
    }
    return list;
}

bool X11Connection::hasShm() const { return conn_ && hasExtension(conn_, &xcb_shm_id); }

bool X11Connection::hasXFixes() const { return conn_ && hasExtension(conn_, &xcb_xfixes_id); }

bool X11Connection::hasXInput2() const {
    if (!conn_ || !hasExtension(conn_, &xcb_input_id)) return false;
    auto reply = xcb_input_xi_query_version_reply(conn_, xcb_input_xi_query_version(conn_, 2, 0), nullptr);
    // A failed query leaves reply null and counts as no XInput 2; free accepts null.
    const bool ok = reply && reply->major_version >= 2;
    std::free(reply);
    return ok;
}

}  // namespace vantrel
