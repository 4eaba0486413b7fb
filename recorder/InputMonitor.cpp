#include "recorder/InputMonitor.h"

#include "recorder/CursorClassifier.h"
#include "recorder/HotKeyGrab.h"
#include "recorder/ProtocolWriter.h"
#include "recorder/TakeClock.h"
#include "recorder/XEventThread.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace vantrel {

namespace {

// The pointer is polled at the rate pointer lines may be written.
constexpr int kPollIntervalMs = 8;
// How long a pointer change without raw motion waits before it counts as a warp.
constexpr double kWarpConfirm = 0.03;

KeyRole roleForKeyName(std::string_view n) {
    static const std::unordered_map<std::string_view, KeyRole> roles = {
        {"LCTL", KeyRole::Ctrl},          {"RCTL", KeyRole::Ctrl},          {"LALT", KeyRole::Alt},
        {"RALT", KeyRole::Alt},           {"LFSH", KeyRole::Shift},         {"RTSH", KeyRole::Shift},
        {"LWIN", KeyRole::Super},         {"RWIN", KeyRole::Super},         {"LMTA", KeyRole::Super},
        {"RMTA", KeyRole::Super},         {"CAPS", KeyRole::OtherModifier}, {"NMLK", KeyRole::OtherModifier},
        {"LVL3", KeyRole::OtherModifier}, {"MDSW", KeyRole::OtherModifier}, {"AB01", KeyRole::HotZ},
        {"AD10", KeyRole::HotP},          {"AC02", KeyRole::HotS},
    };
    auto it = roles.find(n);
    return it == roles.end() ? KeyRole::Plain : it->second;
}

KeyRole roleForKeysym(KeySym s) {
    switch (s) {
        case XK_Control_L:
        case XK_Control_R: return KeyRole::Ctrl;
        case XK_Alt_L:
        case XK_Alt_R:
        case XK_Meta_L:
        case XK_Meta_R: return KeyRole::Alt;
        case XK_Shift_L:
        case XK_Shift_R: return KeyRole::Shift;
        case XK_Super_L:
        case XK_Super_R:
        case XK_Hyper_L:
        case XK_Hyper_R: return KeyRole::Super;
        case XK_Caps_Lock:
        case XK_Num_Lock:
        case XK_ISO_Level3_Shift:
        case XK_Mode_switch: return KeyRole::OtherModifier;
        case XK_z: return KeyRole::HotZ;
        case XK_p: return KeyRole::HotP;
        case XK_s: return KeyRole::HotS;
        default: return KeyRole::Plain;
    }
}

// What each key code means, by the key's position (XKB key names), falling back
// to its unshifted symbol where the server has no key names.
std::array<KeyRole, 256> readKeyRoles(const char* displayName) {
    std::array<KeyRole, 256> roles{};
    Display* dpy = XOpenDisplay(displayName);
    if (!dpy) return roles;
    int minKc = 8, maxKc = 255;
    XDisplayKeycodes(dpy, &minKc, &maxKc);
    XkbDescPtr xkb = XkbGetMap(dpy, 0, XkbUseCoreKbd);
    const bool named = xkb && XkbGetNames(dpy, XkbKeyNamesMask, xkb) == Success && xkb->names && xkb->names->keys;
    for (int kc = minKc; kc <= maxKc && kc < 256; ++kc) {
        KeyRole r = KeyRole::Plain;
        if (named) {
            char name[XkbKeyNameLength + 1] = {};
            std::memcpy(name, xkb->names->keys[kc].name, XkbKeyNameLength);
            r = roleForKeyName(name);
        }
        if (!named) r = roleForKeysym(XkbKeycodeToKeysym(dpy, KeyCode(kc), 0, 0));
        roles[size_t(kc)] = r;
    }
    if (xkb) XkbFreeKeyboard(xkb, 0, True);
    XCloseDisplay(dpy);
    return roles;
}

std::string warnLine(std::string_view msg) { return ProtocolLines::warn(msg); }

}  // namespace

struct InputMonitor::Impl {
    explicit Impl(InputEvents::Take t) : take(std::move(t)) {}
    InputEvents::Take take;
    Options options;
    std::unique_ptr<InputEvents> events;

    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    uint8_t xiOpcode = 0;
    uint8_t xfixesEvent = 0;
    bool haveXi = false, haveXfixes = false;
    std::array<KeyRole, 256> keyRoles{};
    HotKeyGrab hotKeys;

    CursorClassifier classifier;
    std::unordered_map<uint32_t, const char*> wordBySerial;
    // Read by pointerAt calls from other threads too.
    std::atomic<const char*> cursorWord{"arrow"};

    PointerPosition lastPolled;
    bool rawMotionSinceTick = false;
    bool pendingWarp = false;
    double pendingWarpTime = 0;
    // Changes counted as warps whose raw motions may still be on their way
    // (a lagging server can let the poll see two places before the first
    // motion arrives), and when the last of them was seen.
    int warpsAwaitingMotion = 0;
    double warpSeenAt = 0;

    XEventThread thread;

    std::optional<PointerPosition> queryPointer() {
        auto* r = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
        if (!r) return std::nullopt;
        PointerPosition p{double(r->root_x), double(r->root_y)};
        std::free(r);
        return p;
    }

    void cursorChanged(uint32_t serial, xcb_atom_t nameAtom) {
        if (auto it = wordBySerial.find(serial); it != wordBySerial.end()) {
            cursorWord = it->second;
            return;
        }
        std::string name;
        if (nameAtom) {
            if (auto* r = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, nameAtom), nullptr)) {
                name.assign(xcb_get_atom_name_name(r), size_t(xcb_get_atom_name_name_length(r)));
                std::free(r);
            }
        }
        const char* word = name.empty() ? nullptr : CursorClassifier::wordForName(name);
        if (!word) {
            // Unnamed or unknown: compare its picture, once for this cursor.
            CursorPicture pic;
            if (auto* r = xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr)) {
                pic.width = r->width;
                pic.height = r->height;
                const uint32_t* px = xcb_xfixes_get_cursor_image_cursor_image(r);
                pic.pixels.assign(px, px + size_t(r->width) * r->height);
                if (r->cursor_serial != serial) serial = r->cursor_serial;
                std::free(r);
            }
            word = classifier.classifyPicture(pic);
        }
        // Programs that make a fresh cursor for every change would grow this
        // without end; forgetting now and then only costs a new lookup.
        if (wordBySerial.size() > 4096) wordBySerial.clear();
        wordBySerial[serial] = word;
        cursorWord = word;
    }

    void readInitialCursor() {
        auto* r = xcb_xfixes_get_cursor_image_and_name_reply(c, xcb_xfixes_get_cursor_image_and_name(c), nullptr);
        if (!r) return;
        cursorWord = classifier.classify(*r);
        wordBySerial[r->cursor_serial] = cursorWord;
        std::free(r);
    }

    void handle(xcb_generic_event_t* ev) {
        const uint8_t type = ev->response_type & 0x7f;
        if (type == XCB_GE_GENERIC) {
            auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(ev);
            if (ge->extension != xiOpcode) return;
            auto* raw = reinterpret_cast<xcb_input_raw_key_press_event_t*>(ev);
            const double t = hostTimeOfServerTime(raw->time, hostClockNow());
            switch (ge->event_type) {
                case XCB_INPUT_RAW_MOTION:
                    rawMotionSinceTick = true;
                    // A motion the server made before the poll saw its result was
                    // one of those "warps": it is already counted and has its line.
                    if (warpsAwaitingMotion > 0 && t <= warpSeenAt) {
                        --warpsAwaitingMotion;
                        break;
                    }
                    warpsAwaitingMotion = 0;
                    events->pointerMoved(t);
                    break;
                case XCB_INPUT_RAW_BUTTON_PRESS: events->buttonPressed(int(raw->detail), t); break;
                case XCB_INPUT_RAW_KEY_PRESS:
                    if (raw->detail < 256) events->keyPressed(uint8_t(raw->detail), keyRoles[raw->detail], t);
                    break;
                case XCB_INPUT_RAW_KEY_RELEASE:
                    if (raw->detail < 256) events->keyReleased(uint8_t(raw->detail), keyRoles[raw->detail]);
                    break;
                default: break;
            }
        } else if (haveXfixes && type == xfixesEvent + XCB_XFIXES_CURSOR_NOTIFY) {
            auto* n = reinterpret_cast<xcb_xfixes_cursor_notify_event_t*>(ev);
            cursorChanged(n->cursor_serial, n->name);
        }
    }

    void drainQueued() {
        while (xcb_generic_event_t* ev = xcb_poll_for_queued_event(c)) {
            handle(ev);
            std::free(ev);
        }
    }

    // A pointer that moved with no raw motion was warped (or moved by a device
    // that reports no motion); it is still a move of the user's pointer. Under
    // load the server may show the new place well before it delivers the raw
    // event of an ordinary move, so such a change only counts as a warp when no
    // raw motion has come for kWarpConfirm; its time is when it was first seen.
    // A raw motion stamped before that time arriving later still was the move
    // the poll saw, and is not counted twice.
    void tick() {
        hotKeys.drain();
        const auto pos = queryPointer();
        drainQueued();  // events the server sent before answering come first
        const double now = hostClockNow();
        if (rawMotionSinceTick) {
            pendingWarp = false;
        } else if (pendingWarp && now - pendingWarpTime >= kWarpConfirm) {
            events->pointerMoved(pendingWarpTime);
            pendingWarp = false;
            ++warpsAwaitingMotion;
            warpSeenAt = pendingWarpTime;
        }
        if (pos) {
            const bool moved = pos->x != lastPolled.x || pos->y != lastPolled.y;
            lastPolled = *pos;
            if (moved && !rawMotionSinceTick && !pendingWarp) {
                pendingWarp = true;
                pendingWarpTime = now;
            }
        }
        rawMotionSinceTick = false;
    }
};

InputMonitor::InputMonitor(InputEvents::Take take, Options options) : d_(std::make_unique<Impl>(std::move(take))) {
    d_->options = std::move(options);
}

InputMonitor::~InputMonitor() { stop(); }

bool InputMonitor::start() {
    Impl& d = *d_;
    const char* name = d.options.xDisplay.empty() ? nullptr : d.options.xDisplay.c_str();
    d.c = xcb_connect(name, nullptr);
    if (xcb_connection_has_error(d.c)) {
        xcb_disconnect(d.c);
        d.c = nullptr;
        d.take.emit(warnLine("input: cannot reach the X server — recording without pointer, clicks and keys"));
        return false;
    }
    d.root = xcb_setup_roots_iterator(xcb_get_setup(d.c)).data->root;
    d.classifier.setServer(d.c);

    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(d.c, &xcb_input_id);
    if (xi && xi->present && !d.options.ignoreXInput) {
        auto* v = xcb_input_xi_query_version_reply(d.c, xcb_input_xi_query_version(d.c, 2, 2), nullptr);
        d.haveXi = v && v->major_version >= 2;
        std::free(v);
        d.xiOpcode = xi->major_opcode;
    }
    if (d.haveXi) {
        struct {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } m{};
        m.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
        m.head.mask_len = 1;
        m.mask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                 XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
        xcb_input_xi_select_events(d.c, d.root, 1, &m.head);
        d.keyRoles = readKeyRoles(name);
        // The hot keys act through the raw events above; the grabs only keep
        // them from the program that has the keyboard.
        for (const std::string& key : d.hotKeys.grab(name, d.keyRoles, d.options.pauseHotKey))
            d.take.emit(warnLine("input: another program holds the hot key " + key +
                                 " — it still steers the take, but that program gets it too"));
    } else {
        d.take.emit(warnLine("input: the X server has no XInput2 — recording without clicks, keys and scrolls"));
    }

    const xcb_query_extension_reply_t* xf = xcb_get_extension_data(d.c, &xcb_xfixes_id);
    if (xf && xf->present && !d.options.ignoreXFixes) {
        auto* v = xcb_xfixes_query_version_reply(d.c, xcb_xfixes_query_version(d.c, 4, 0), nullptr);
        d.haveXfixes = v && v->major_version >= 2;  // cursor names came with version 2
        std::free(v);
        d.xfixesEvent = xf->first_event;
    }
    if (d.haveXfixes) {
        xcb_xfixes_select_cursor_input(d.c, d.root, XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
        d.readInitialCursor();
    } else {
        d.take.emit(warnLine("input: the X server has no XFixes — every pointer shape is recorded as arrow"));
    }

    d.events = std::make_unique<InputEvents>(
        d.take, d.options.display, [&d] { return d.queryPointer(); }, [&d] { return d.cursorWord.load(); },
        d.options.pauseHotKey);
    if (auto p = d.queryPointer()) d.lastPolled = *p;
    xcb_flush(d.c);

    return d.thread.start(
        d.c, hostClockNow() + kPollIntervalMs / 1000.0, [&d](xcb_generic_event_t* ev) { d.handle(ev); },
        [&d] {
            d.tick();
            return hostClockNow() + kPollIntervalMs / 1000.0;
        });
}

void InputMonitor::markPointer(double takeTime) {
    if (d_->events) d_->events->pointerAt(takeTime);
}

void InputMonitor::releaseHotKeys() { d_->hotKeys.release(); }

void InputMonitor::stop() {
    Impl& d = *d_;
    d.hotKeys.release();
    d.thread.stop();
    if (d.c) xcb_disconnect(d.c), d.c = nullptr;
}

}  // namespace vantrel
