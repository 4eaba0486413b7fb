/*
 * Grabs a rectangle of the X root window into shared memory, optionally with the pointer drawn on
 * top. The constructor connects, attaches a segment big enough for one picture and sets ok_ last,
 * so a setup that returns early makes each grab fail. A grabbed FrameView points straight into
 * that segment, so its pixels must be used before the next grab overwrites them.
 */
#include "recorder/ShmFrameSource.h"

#include <cstdlib>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace vantrel {

ShmFrameSource::ShmFrameSource(const CaptureArea& area, bool drawsCursor) : area_(area), drawsCursor_(drawsCursor) {
    int screenNumber = 0;
    const xcb_screen_t* screen = openCaptureScreen(area.xDisplay, conn_, screenNumber, error_);
    if (!screen) return;
    root_ = screen->root;
    const auto* shm = xcb_get_extension_data(conn_, &xcb_shm_id);
    if (!shm || !shm->present) {
        error_ = "the X server has no shared-memory extension";
        return;
    }
    stride_ = area.width * 4;
    if (!shm_.attach(conn_, size_t(stride_) * size_t(area.height), error_)) return;
    // The XFixes version has to be negotiated before its other requests; without a reply,
    // recording goes on without the pointer.
    if (drawsCursor_) {
        auto v = xcb_xfixes_query_version_reply(conn_, xcb_xfixes_query_version(conn_, 4, 0), nullptr);
        drawsCursor_ = v != nullptr;
        std::free(v);
    }
    ok_ = true;
}

ShmFrameSource::~ShmFrameSource() {
    shm_.release(conn_);
    if (conn_) xcb_disconnect(conn_);
}

bool ShmFrameSource::grab(FrameView& frame) {
    if (!ok_) return false;
    xcb_generic_error_t* err = nullptr;
    // The reply carries no pixels: waiting for it ensures the server has finished writing the
    // segment.
    auto reply = xcb_shm_get_image_reply(
        conn_,
        xcb_shm_get_image(conn_, root_, int16_t(area_.x), int16_t(area_.y), uint16_t(area_.width),
                          uint16_t(area_.height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, shm_.seg, 0),
        &err);
    if (!reply) {
        error_ = xcb_connection_has_error(conn_) ? "the X server connection was lost" : "the screen grab failed";
        std::free(err);
        return false;
    }
    std::free(reply);
    if (drawsCursor_) drawCursor();
    frame.data = shm_.pixels;
    frame.stride = stride_;
    frame.width = area_.width;
    frame.height = area_.height;
    return true;
}

// Blends the current pointer picture (premultiplied ARGB) over the grabbed frame.
void ShmFrameSource::drawCursor() {
    auto img = xcb_xfixes_get_cursor_image_reply(conn_, xcb_xfixes_get_cursor_image(conn_), nullptr);
    if (!img) return;
    const uint32_t* src = xcb_xfixes_get_cursor_image_cursor_image(img);
    // The image position is the hotspot in root coordinates: with x 500, xhot 4 and area x 480,
    // left is 16. It turns negative when the pointer overhangs the edge, hence the clipping per
    // pixel.
    const int left = img->x - img->xhot - area_.x;
    const int top = img->y - img->yhot - area_.y;
    for (int row = 0; row < img->height; ++row) {
        const int y = top + row;
        if (y < 0 || y >= area_.height) continue;
        for (int col = 0; col < img->width; ++col) {
            const int x = left + col;
            if (x < 0 || x >= area_.width) continue;
            const uint32_t p = src[row * img->width + col];
            const uint32_t a = p >> 24;
            if (a == 0) continue;
            uint8_t* d = shm_.pixels + size_t(y) * size_t(stride_) + size_t(x) * 4;
            for (int c = 0; c < 3; ++c) {
                const uint32_t s = (p >> (8 * c)) & 0xFF;
                // Adding 127 rounds to nearest: s 128, a 128 over 200 gives 128 + 100 = 228.
                // Premultiplied s never exceeds a, so the sum fits a byte.
                d[c] = uint8_t(s + (d[c] * (255 - a) + 127) / 255);
            }
        }
    }
    std::free(img);
}

}  // namespace vantrel
