#pragma once
// What the capture program makes of the user's input while a take runs: pointer
// moves and presses with their place on the recorded display and the cursor's
// shape word, key presses (never which key), scrolls, zoom marks and the three
// hot keys Ctrl+Alt+Z (zoom mark), Ctrl+Alt+P (pause/resume) and Ctrl+Alt+S
// (stop). This class knows nothing of X: the input monitor feeds it events with
// their host-clock times and it writes protocol lines through `emit`.
//
// All event calls must come from one thread (the input monitor's).
#include "recorder/TakeClock.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vantrel {

class RecorderControl;

// The recorded display in X pixels, top-left origin.
struct DisplayRect {
    double x = 0, y = 0, width = 1, height = 1;
};

struct PointerPosition {
    double x = 0, y = 0;  // root-window pixels
};

// What a key means to the input handling, decided by its position on the
// keyboard (so Ctrl+Alt+Z works whatever the layout calls that key).
enum class KeyRole : uint8_t {
    Plain,
    Ctrl,
    Alt,
    Shift,
    Super,
    OtherModifier,  // Caps Lock, Num Lock, AltGr and the like: no typing of their own
    HotZ,           // the key in the position of Z
    HotP,
    HotS,
};

class InputEvents {
public:
    using Emit = std::function<void(const std::string&)>;
    using PointerQuery = std::function<std::optional<PointerPosition>()>;
    using CursorQuery = std::function<const char*()>;

    struct Take {
        const TakeClock& clock;
        TakeCounters& counters;
        Emit emit;                 // writes one whole protocol line
        RecorderControl& control;  // the pause and stop hot keys
    };

    // `pauseHotKey`: Ctrl+Alt+P works only when the application asked for it
    // (it passes its own process id to leave out of the capture).
    InputEvents(Take take, DisplayRect display, PointerQuery pointer, CursorQuery cursor, bool pauseHotKey);

    // Pointer motion seen at host time `t`. The position is read when the line
    // is written, not taken from the event.
    void pointerMoved(double t);
    // Button `button` (X numbering) pressed at `t`: 4 to 7 are wheel steps.
    void buttonPressed(int button, double t);
    void keyPressed(uint8_t keycode, KeyRole role, double t);
    void keyReleased(uint8_t keycode, KeyRole role);

    // Writes an "m" line with where the pointer is now, stamped with take time
    // `takeTime`, also while no events are taken: a pause and a resume mark the
    // pointer's place at their own moments, so a pointer that was moved while
    // the take was paused jumps there instead of gliding across the pause.
    // Unlike the event calls, this may come from any thread.
    void pointerAt(double takeTime);

private:
    void emitPoint(const char* type, double t);
    void writePoint(const char* type, double takeTime);
    void scrolled(double t);
    bool held(KeyRole r) const { return modifierDown_[size_t(r)] > 0; }

    Take take_;
    DisplayRect display_;
    PointerQuery pointer_;
    CursorQuery cursor_;
    bool pauseHotKey_;

    double lastMove_ = 0;
    double lastScrollEmit_ = 0;
    std::bitset<256> down_;
    std::array<int, 6> modifierDown_{};  // indexed by KeyRole up to OtherModifier
};

}  // namespace vantrel
