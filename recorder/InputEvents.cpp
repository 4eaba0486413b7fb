#include "recorder/InputEvents.h"

#include "recorder/ProtocolWriter.h"
#include "recorder/RecorderControl.h"

#include <algorithm>

namespace vantrel {

namespace {

// Pointer moves come at most once per 8 ms, scroll lines once per 0.25 s.
constexpr double kMoveInterval = 0.008;
constexpr double kScrollInterval = 0.25;
// A pointer further than this outside the recorded display is on another one.
constexpr double kOutsideTolerance = 0.02;

bool isModifier(KeyRole r) {
    return r == KeyRole::Ctrl || r == KeyRole::Alt || r == KeyRole::Shift || r == KeyRole::Super ||
           r == KeyRole::OtherModifier;
}

}  // namespace

InputEvents::InputEvents(Take take, DisplayRect display, PointerQuery pointer, CursorQuery cursor, bool pauseHotKey)
    : take_(std::move(take)),
      display_(display),
      pointer_(std::move(pointer)),
      cursor_(std::move(cursor)),
      pauseHotKey_(pauseHotKey) {}

void InputEvents::emitPoint(const char* type, double t) {
    if (!take_.clock.accepting()) return;
    writePoint(type, take_.clock.takeTime(t));
}

void InputEvents::pointerAt(double takeTime) { writePoint("m", takeTime); }

void InputEvents::writePoint(const char* type, double takeTime) {
    const auto pos = pointer_();
    if (!pos) return;
    double x = (pos->x - display_.x) / display_.width;
    double y = (pos->y - display_.y) / display_.height;
    if (x < -kOutsideTolerance || x > 1 + kOutsideTolerance || y < -kOutsideTolerance || y > 1 + kOutsideTolerance)
        return;
    x = std::clamp(x, 0.0, 1.0) + 0.0;  // + 0.0: never "-0.0000"
    y = std::clamp(y, 0.0, 1.0) + 0.0;
    take_.emit(ProtocolLines::pointer(type, takeTime, x, y, cursor_()));
}

void InputEvents::pointerMoved(double t) {
    take_.counters.moves.fetch_add(1, std::memory_order_relaxed);
    if (t - lastMove_ < kMoveInterval) return;
    lastMove_ = t;
    emitPoint("m", t);
}

void InputEvents::buttonPressed(int button, double t) {
    if (button >= 4 && button <= 7) {
        scrolled(t);
        return;
    }
    take_.counters.clicks.fetch_add(1, std::memory_order_relaxed);
    emitPoint("c", t);
}

void InputEvents::scrolled(double t) {
    if (!take_.clock.accepting()) return;
    if (t - lastScrollEmit_ < kScrollInterval) return;
    lastScrollEmit_ = t;
    take_.emit(ProtocolLines::scroll(take_.clock.takeTime(t)));
}

void InputEvents::keyPressed(uint8_t keycode, KeyRole role, double t) {
    // A press of a key that is already down is the keyboard's automatic repeat.
    const bool repeat = down_.test(keycode);
    down_.set(keycode);
    if (isModifier(role)) {
        if (!repeat) ++modifierDown_[size_t(role)];
        return;
    }

    if (held(KeyRole::Ctrl) && held(KeyRole::Alt)) {
        // A held hot key acts once: a repeating Ctrl+Alt+P would pause and
        // resume over and over.
        if (repeat) return;
        switch (role) {
            case KeyRole::HotZ:
                // Marks still count after the stop was accepted, but not while paused.
                if (take_.clock.started() && !take_.clock.paused())
                    take_.emit(ProtocolLines::zoom(take_.clock.takeTime(t)));
                break;
            case KeyRole::HotP:
                if (pauseHotKey_) take_.control.togglePaused();
                break;
            case KeyRole::HotS: take_.control.stopRecording(); break;
            default: break;
        }
        return;
    }
    // Shortcuts are not typing.
    if (held(KeyRole::Ctrl) || held(KeyRole::Alt) || held(KeyRole::Super)) return;
    if (repeat || !take_.clock.accepting()) return;
    take_.counters.keys.fetch_add(1, std::memory_order_relaxed);
    take_.emit(ProtocolLines::key(take_.clock.takeTime(t)));
}

void InputEvents::keyReleased(uint8_t keycode, KeyRole role) {
    // Releases of keys we never saw go down (synthetic input sends extra
    // modifier releases) must not unbalance the modifier counts.
    if (!down_.test(keycode)) return;
    down_.reset(keycode);
    if (isModifier(role) && modifierDown_[size_t(role)] > 0) --modifierDown_[size_t(role)];
}

}  // namespace vantrel
