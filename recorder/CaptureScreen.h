#pragma once
// What the screen grabbers start from: the recorded display's screen, and a
// shared-memory segment the X server writes the grabbed pictures into.
#include <cstddef>
#include <cstdint>
#include <string>

struct xcb_connection_t;
struct xcb_screen_t;

namespace vantrel {

/// Screen `number` of the connection's server; nullptr when it has none such.
xcb_screen_t* screenOf(xcb_connection_t* conn, int number);

/// Connects to `display` (DISPLAY when empty) and finds its screen, which must
/// be 24 or 32 bits deep; nullptr, with the reason in `error`, when it cannot.
/// `conn` is set either way, for the caller to disconnect.
xcb_screen_t* openCaptureScreen(const std::string& display, xcb_connection_t*& conn, int& screenNumber,
                                std::string& error);

/// A shared-memory segment attached to the X server.
struct ShmSegment {
    uint32_t seg = 0;  // the server's name for it; 0 when not attached
    int id = -1;
    uint8_t* pixels = nullptr;

    /// Makes a segment of `bytes` and attaches it to the server; false, with
    /// the reason in `error`, when either fails.
    bool attach(xcb_connection_t* conn, size_t bytes, std::string& error);
    /// Detaches it from the server (while `conn` is open) and from this process.
    void release(xcb_connection_t* conn);
};

}  // namespace vantrel
