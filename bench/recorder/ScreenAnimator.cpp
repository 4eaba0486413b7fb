// Keeps the whole X screen changing, like a busy desktop: a full-screen window
// with a moving band, sliding blocks and a field of small tiles redrawn in new
// colours, 60 times a second, until it is killed.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <vector>

int main() {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fputs("vantrel-bench-animator: cannot open the display\n", stderr);
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const int w = screen->width_in_pixels;
    const int h = screen->height_in_pixels;
    const xcb_window_t win = xcb_generate_id(c);
    const uint32_t values[] = {screen->black_pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, win, screen->root, 0, 0, uint16_t(w), uint16_t(h), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    xcb_map_window(c, win);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, win, 0, nullptr);
    xcb_flush(c);

    uint32_t seed = 12345;
    auto rnd = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (long frame = 0;; ++frame) {
        // Background gradient bands that move down.
        for (int band = 0; band < 16; ++band) {
            const uint32_t colour =
                (uint32_t((band * 16 + frame) & 0xFF) << 16) | (uint32_t((band * 8) & 0xFF) << 8) | 0x40;
            xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &colour);
            const int y = int((band * (h / 16) + frame * 4) % h);
            xcb_rectangle_t r{0, int16_t(y), uint16_t(w), uint16_t(h / 16)};
            xcb_poly_fill_rectangle(c, win, gc, 1, &r);
        }
        // Sliding blocks, like windows being dragged.
        for (int k = 0; k < 6; ++k) {
            const uint32_t colour = 0xE0E0E0 - uint32_t(k) * 0x151515;
            xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &colour);
            xcb_rectangle_t r{int16_t((frame * (3 + k) + k * 300) % w), int16_t(100 + k * 150), 360, 240};
            xcb_poly_fill_rectangle(c, win, gc, 1, &r);
        }
        // A field of small tiles in new colours, like text being typed.
        std::vector<xcb_rectangle_t> tiles;
        for (int k = 0; k < 400; ++k) {
            const uint32_t colour = rnd() & 0xFFFFFF;
            xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &colour);
            xcb_rectangle_t r{int16_t(rnd() % uint32_t(w)), int16_t(rnd() % uint32_t(h)), 12, 18};
            xcb_poly_fill_rectangle(c, win, gc, 1, &r);
        }
        xcb_flush(c);
        if (xcb_connection_has_error(c)) return 0;
        usleep(16'667);
    }
}
