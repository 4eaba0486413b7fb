#pragma once
// Takes the take's hot keys (Ctrl+Alt+Z, P and S) from the X server with passive
// key grabs on the root window, so that the program that has the keyboard does
// not receive them too. Held modifiers other than Control and Alt do not change
// what a hot key does, so every combination of them is grabbed as well: Shift,
// Super and the lock modifiers (Caps Lock, Num Lock, Scroll Lock, …) included.
//
// The grabs only take the keys away; the input monitor's raw events still act
// on them, once, whether or not a grab could be made. The grabs live on an X
// connection of their own: while a key grab is active the server sends the
// raw key events to every client that watches them except the grabbing one,
// so on the monitor's connection the releases of the hot keys would be lost.
// What the grabs receive is read and dropped. A combination another program
// already holds cannot be taken: that hot key still works, and the other
// program gets it too.
#include "recorder/InputEvents.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace vantrel {

class HotKeyGrab {
public:
    HotKeyGrab() = default;
    ~HotKeyGrab() { release(); }
    HotKeyGrab(const HotKeyGrab&) = delete;
    HotKeyGrab& operator=(const HotKeyGrab&) = delete;

    // Connects to `displayName` (null: $DISPLAY) and grabs the hot keys of
    // `roles` (the pause key only with `pauseHotKey`) on its root window.
    // Returns one text for each hot key another program holds in some
    // combination, naming the combination ("Ctrl+Alt+S", "Ctrl+Alt+Shift+Z").
    // Without a connection nothing is grabbed and nothing returned.
    std::vector<std::string> grab(const char* displayName, const std::array<KeyRole, 256>& roles, bool pauseHotKey);
    // Reads and drops the key events the grabs received. Any thread.
    void drain();
    // Gives the keys back and closes the connection. Any thread; safe to call twice.
    void release();

private:
    std::mutex mutex_;
    xcb_connection_t* c_ = nullptr;
};

}  // namespace vantrel
