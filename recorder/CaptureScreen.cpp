/*
 * Prepares X screen grabbing: it connects to a display, picks the screen and checks its depth,
 * then shares memory with the server. openCaptureScreen() comes first, as ShmSegment::attach()
 * needs its connection. release() should run before that connection is closed, or be given null
 * afterwards.
 */
#include "recorder/CaptureScreen.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vantrel {

xcb_screen_t* screenOf(xcb_connection_t* conn, int number) {
    auto it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; it.rem; ++i, xcb_screen_next(&it))
        if (i == number) return it.data;
    return nullptr;
}

xcb_screen_t* openCaptureScreen(const std::string& display, xcb_connection_t*& conn, int& screenNumber,
                                std::string& error) {
    screenNumber = 0;
    conn = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    // xcb_connect() returns an object even on failure, so the error is asked for here and the
    // caller still has to disconnect it.
    if (xcb_connection_has_error(conn)) {
        error = "cannot open the X display";
        return nullptr;
    }
    xcb_screen_t* screen = screenOf(conn, screenNumber);
    if (!screen) {
        error = "no X screen";
        return nullptr;
    }
    if (screen->root_depth != 24 && screen->root_depth != 32) {
        error = "unsupported screen depth " + std::to_string(screen->root_depth);
        return nullptr;
    }
    return screen;
}

bool ShmSegment::attach(xcb_connection_t* conn, size_t bytes, std::string& error) {
    id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        error = std::string("shmget: ") + std::strerror(errno);
        return false;
    }
    void* mem = shmat(id, nullptr, 0);
    // Marked for removal now, so the segment goes away with the last detach,
    // also when the program is killed.
    shmctl(id, IPC_RMID, nullptr);
    // shmat() reports failure as -1, not null; `pixels` stays null then, so release() will not
    // unmap it.
    if (mem == reinterpret_cast<void*>(-1)) {
        error = std::string("shmat: ") + std::strerror(errno);
        return false;
    }
    pixels = static_cast<uint8_t*>(mem);
    seg = xcb_generate_id(conn);
    // The checked request waits for the server's verdict, so on success the server is attached on
    // return. Linux allows attaching by id after the removal mark while this process is still
    // attached. On refusal `pixels` stays mapped until release().
    if (xcb_generic_error_t* err = xcb_request_check(conn, xcb_shm_attach_checked(conn, seg, uint32_t(id), 0))) {
        std::free(err);
        seg = 0;
        error = "the X server refused the shared-memory segment";
        return false;
    }
    return true;
}

void ShmSegment::release(xcb_connection_t* conn) {
    // A zero `seg` was never attached or is already detached. Clearing both fields makes a second
    // call harmless.
    if (conn && seg) xcb_shm_detach(conn, seg);
    seg = 0;
    if (pixels) shmdt(pixels);
    pixels = nullptr;
}

}  // namespace vantrel
