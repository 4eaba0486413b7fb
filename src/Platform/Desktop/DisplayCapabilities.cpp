#include "Platform/Desktop/DisplayCapabilities.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace vantrel {

namespace {

bool present(xcb_connection_t* c, xcb_extension_t* extension) {
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, extension);
    return data && data->present;
}

std::string connectionError(int code) {
    switch (code) {
        case XCB_CONN_CLOSED_PARSE_ERR:
        case XCB_CONN_CLOSED_INVALID_SCREEN: return "no such display";
        case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
        case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
        case XCB_CONN_CLOSED_REQ_LEN_EXCEED: return "the display refused the connection";
        default: return "no X server answers there (or it does not let Vantrel in)";
    }
}

}  // namespace

DisplayCapabilities DisplayCapabilities::of(const std::string& display) {
    DisplayCapabilities caps;
    xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    if (const int code = xcb_connection_has_error(c)) {
        caps.error = connectionError(code);
        xcb_disconnect(c);
        return caps;
    }
    caps.reached = true;
    caps.sharedMemory = present(c, &xcb_shm_id);
    caps.cursor = present(c, &xcb_xfixes_id);
    if (present(c, &xcb_input_id)) {
        xcb_input_xi_query_version_reply_t* version =
            xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 0), nullptr);
        caps.inputEvents = version && version->major_version >= 2;
        std::free(version);
    }
    xcb_disconnect(c);
    return caps;
}

}  // namespace vantrel
