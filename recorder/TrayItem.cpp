/*
 * Docks a small window into the desktop's system tray and serves it on its own X connection.
 * start() does the setup on the caller's thread, then hands the connection to XEventThread, whose
 * callbacks do the later drawing, title updates and menu handling, so Impl's drawing state belongs
 * to that thread until stop() has joined it. Menu choices go out through RecorderControl on the
 * same thread. Drawing calls only queue requests; the thread's loop flushes them before it waits.
 * stop() must end the thread before it closes the connection.
 */
#include "recorder/TrayItem.h"

#include "recorder/CaptureScreen.h"
#include "recorder/RecorderControl.h"
#include "recorder/TakeClock.h"
#include "recorder/XEventThread.h"

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vantrel {

namespace {

constexpr uint32_t kSystemTrayRequestDock = 0;
constexpr int kIconSize = 22;
constexpr int kRowHeight = 22, kMenuWidth = 170;
constexpr double kTitleInterval = 0.5;

const char* const kMenuRows[] = {nullptr /* the title */, "Stop Recording", "Mark Zoom Here"};

// Makes the atom if the server does not know it yet, waits for the answer, and returns 0 when no
// reply comes.
uint32_t atom(xcb_connection_t* c, const std::string& name) {
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.c_str()), nullptr);
    const uint32_t a = r ? r->atom : 0;
    std::free(r);
    return a;
}

}  // namespace

std::string TrayItem::title(double takeSeconds) {
    // Negative, infinite and NaN times show as 00:00. The fraction is dropped and minutes may grow
    // past two digits: 6000.7 becomes 6000 s, shown as 100:00.
    const long s = takeSeconds > 0 && std::isfinite(takeSeconds) ? long(takeSeconds) : 0;
    char buf[48];
    std::snprintf(buf, sizeof buf, "\u25CF REC %02ld:%02ld", s / 60, s % 60);
    return buf;
}

bool TrayItem::wanted(const char* noMenubarValue) { return !(noMenubarValue && std::strcmp(noMenubarValue, "1") == 0); }

struct TrayItem::Impl {
    Impl(const TakeClock& c, RecorderControl& r, std::string d) : clock(c), control(r), xDisplay(std::move(d)) {}

    const TakeClock& clock;
    RecorderControl& control;
    std::string xDisplay;

    xcb_connection_t* c = nullptr;
    xcb_screen_t* screen = nullptr;
    uint32_t icon = 0, menu = 0, gc = 0, font = 0;
    uint32_t netWmName = 0, utf8 = 0;
    std::string shownTitle;
    XEventThread thread;

    void setTitle(const std::string& t) {
        // The step runs twice a second but the text changes at most about once a second, so a
        // repeated title ends here without sending anything.
        if (t == shownTitle) return;
        shownTitle = t;
        // The tray shows the item's name as its tooltip.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, icon, netWmName, utf8, 8, uint32_t(t.size()), t.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, icon, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(t.size()),
                            t.data());
        if (menu) drawMenu();
    }

    std::string currentTitle() const { return title(clock.started() ? hostClockNow() - clock.t0() : 0); }

    void drawIcon() {
        const uint32_t red[] = {0xe5484d};
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, red);
        xcb_arc_t dot{4, 4, kIconSize - 8, kIconSize - 8, 0, 360 * 64};
        xcb_poly_fill_arc(c, icon, gc, 1, &dot);
    }

    void drawMenu() {
        const uint32_t white[] = {screen->white_pixel}, black[] = {screen->black_pixel}, grey[] = {0x808080};
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, white);
        xcb_rectangle_t all{0, 0, kMenuWidth, uint16_t(kRowHeight * 3)};
        xcb_poly_fill_rectangle(c, menu, gc, 1, &all);
        // The title row: a red dot, then the clock (the core font has no "●").
        const uint32_t red[] = {0xe5484d};
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, red);
        xcb_arc_t dot{8, 6, 10, 10, 0, 360 * 64};
        xcb_poly_fill_arc(c, menu, gc, 1, &dot);
        // Cuts the bullet by its UTF-8 length, three bytes, so "● REC 01:01" leaves " REC 01:01",
        // which the 8-bit text request can draw.
        const std::string clockText = shownTitle.substr(std::strlen("\u25CF"));
        const uint32_t titleColours[] = {grey[0], white[0]};
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND, titleColours);
        // Without a font the white ground and the dot are already painted, and row clicks still
        // work, since they go by position.
        if (!font) return;
        xcb_image_text_8(c, uint8_t(clockText.size()), menu, gc, 20, 15, clockText.c_str());
        const uint32_t rowColours[] = {black[0], white[0]};
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND, rowColours);
        for (int row = 1; row < 3; ++row)
            xcb_image_text_8(c, uint8_t(std::strlen(kMenuRows[row])), menu, gc, 10, int16_t(row * kRowHeight + 15),
                             kMenuRows[row]);
    }

    void openMenu(int rootX, int rootY) {
        if (menu) return;
        // Keeps the menu on the screen: a click at x = 1900 on a 1920-pixel screen opens it at
        // 1750. On a screen smaller than the menu the result is negative, and the max below pins
        // it to 0.
        const int x = std::min(rootX, int(screen->width_in_pixels) - kMenuWidth);
        const int y = std::min(rootY, int(screen->height_in_pixels) - kRowHeight * 3);
        menu = xcb_generate_id(c);
        // Values must follow the order of the mask bits: background, override-redirect, event
        // mask. Override-redirect keeps the window manager from placing or framing the menu. The
        // Expose event after mapping paints it.
        const uint32_t values[] = {screen->white_pixel, 1, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, menu, screen->root, int16_t(std::max(0, x)), int16_t(std::max(0, y)),
                          kMenuWidth, kRowHeight * 3, 1, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_map_window(c, menu);
        // A press anywhere else closes the menu, as menus do.
        xcb_grab_pointer(c, 1, menu, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                         XCB_NONE, XCB_CURRENT_TIME);
    }

    void closeMenu() {
        if (!menu) return;
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        xcb_destroy_window(c, menu);
        menu = 0;
    }

    void handle(xcb_generic_event_t* ev) {
        switch (ev->response_type & 0x7f) {
            case XCB_EXPOSE: {
                auto* e = reinterpret_cast<xcb_expose_event_t*>(ev);
                if (e->window == icon) drawIcon();
                else if (e->window == menu) drawMenu();
                break;
            }
            case XCB_BUTTON_PRESS: {
                auto* e = reinterpret_cast<xcb_button_press_event_t*>(ev);
                if (menu) {
                    // While the grab holds, a press outside this client's windows is reported to
                    // the menu with coordinates outside its area, and one on the icon names the
                    // icon; both give row -1 and just close the menu. Inside, y = 30 gives row 1
                    // and y = 50 gives row 2; row 0, the title, also only closes it.
                    const bool inside = e->event == menu && e->event_x >= 0 && e->event_x < kMenuWidth &&
                                        e->event_y >= 0 && e->event_y < kRowHeight * 3;
                    const int row = inside ? e->event_y / kRowHeight : -1;
                    // The row is worked out first because this call clears `menu`.
                    closeMenu();
                    if (row == 1) control.stopRecording();
                    else if (row == 2) control.markZoom();
                } else if (e->event == icon) {
                    openMenu(e->root_x, e->root_y);
                }
                break;
            }
            default: break;
        }
    }
};

TrayItem::TrayItem(const TakeClock& clock, RecorderControl& control, std::string xDisplay)
    : d_(std::make_unique<Impl>(clock, control, std::move(xDisplay))) {}

TrayItem::~TrayItem() { stop(); }

bool TrayItem::start() {
    Impl& d = *d_;
    int screenNumber = 0;
    d.c = xcb_connect(d.xDisplay.empty() ? nullptr : d.xDisplay.c_str(), &screenNumber);
    if (xcb_connection_has_error(d.c)) {
        xcb_disconnect(d.c);
        d.c = nullptr;
        return false;
    }
    d.screen = screenOf(d.c, screenNumber);
    if (!d.screen) {
        xcb_disconnect(d.c);
        d.c = nullptr;
        return false;
    }
    // The tray of screen 0 owns the selection _NET_SYSTEM_TRAY_S0, and so on; no owner means no
    // tray. The connection then stays open until stop() or the destructor closes it.
    const uint32_t trayAtom = atom(d.c, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
    auto* owner = xcb_get_selection_owner_reply(d.c, xcb_get_selection_owner(d.c, trayAtom), nullptr);
    const uint32_t tray = owner ? owner->owner : 0;
    std::free(owner);
    if (!tray) return false;

    d.netWmName = atom(d.c, "_NET_WM_NAME");
    d.utf8 = atom(d.c, "UTF8_STRING");
    d.icon = xcb_generate_id(d.c);
    const uint32_t values[] = {d.screen->white_pixel, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS};
    xcb_create_window(d.c, XCB_COPY_FROM_PARENT, d.icon, d.screen->root, 0, 0, kIconSize, kIconSize, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, d.screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    // XEmbed version 0, mapped once embedded.
    const uint32_t xembedInfo[] = {0, 1};
    const uint32_t xembedAtom = atom(d.c, "_XEMBED_INFO");
    xcb_change_property(d.c, XCB_PROP_MODE_REPLACE, d.icon, xembedAtom, xembedAtom, 32, 2, xembedInfo);
    // The menu's text uses the server's "fixed" font; a server without it
    // still gets the item and its menu rows, only without their words.
    d.font = xcb_generate_id(d.c);
    // The checked request waits for the server's verdict, so a missing font is known before the
    // graphics context uses its id.
    if (xcb_generic_error_t* err = xcb_request_check(d.c, xcb_open_font_checked(d.c, d.font, 5, "fixed"))) {
        std::free(err);
        d.font = 0;
    }
    d.gc = xcb_generate_id(d.c);
    // The font comes second, as its mask bit is higher; without a font only the first value is
    // read.
    const uint32_t gcValues[] = {d.screen->black_pixel, d.font};
    xcb_create_gc(d.c, d.gc, d.icon, d.font ? XCB_GC_FOREGROUND | XCB_GC_FONT : XCB_GC_FOREGROUND, gcValues);
    d.setTitle(d.currentTitle());

    // The tray takes the window id from data32[2] and embeds the icon, which is why the icon is
    // not mapped here.
    xcb_client_message_event_t dock{};
    dock.response_type = XCB_CLIENT_MESSAGE;
    dock.window = tray;
    dock.type = atom(d.c, "_NET_SYSTEM_TRAY_OPCODE");
    dock.format = 32;
    dock.data.data32[0] = XCB_CURRENT_TIME;
    dock.data.data32[1] = kSystemTrayRequestDock;
    dock.data.data32[2] = d.icon;
    xcb_send_event(d.c, 0, tray, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&dock));
    xcb_flush(d.c);

    // The title steps on a steady half-second beat.
    const double firstTitle = hostClockNow() + kTitleInterval;
    return d.thread.start(
        d.c, firstTitle, [&d](xcb_generic_event_t* ev) { d.handle(ev); },
        [&d, nextTitle = firstTitle]() mutable {
            d.setTitle(d.currentTitle());
            // Adds to the due time and not to the present time, so a late step does not shift the
            // beat: 10.0, 10.5, 11.0.
            return nextTitle += kTitleInterval;
        });
}

void TrayItem::stop() {
    Impl& d = *d_;
    d.thread.stop();
    if (d.c) xcb_disconnect(d.c), d.c = nullptr;
}

}  // namespace vantrel
