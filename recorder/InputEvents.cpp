#include "InputEvents.h"

#include "HostClock.h"

#include <algorithm>
#include <charconv>

namespace vantrel {

namespace {

// Fixed decimals in the C locale whatever the process locale says.
void appendFixed(std::string& out, double v, int decimals)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v + 0.0, std::chars_format::fixed, decimals);
    out.append(buf, r.ptr);
}

// Pointer moves come at most once per 8 ms, scroll lines once per 0.25 s.
constexpr double kMoveInterval = 0.008;
constexpr double kScrollInterval = 0.25;
// A pointer further than this outside the recorded display is on another one.
constexpr double kOutsideTolerance = 0.02;

bool isModifier(KeyRole r)
{
    return r == KeyRole::Ctrl || r == KeyRole::Alt || r == KeyRole::Shift || r == KeyRole::Super ||
           r == KeyRole::OtherModifier;
}

}  // namespace

InputEvents::InputEvents(TakeHooks hooks, DisplayRect display, PointerQuery pointer, CursorQuery cursor,
                         bool pauseHotKey)
    : hooks_(std::move(hooks)), display_(display), pointer_(std::move(pointer)), cursor_(std::move(cursor)),
      pauseHotKey_(pauseHotKey)
{
    if (!hooks_.now) hooks_.now = hostNow;
}

std::string InputEvents::pointerLine(char type, double time, double x, double y, const char* cursor)
{
    std::string s = "{\"t\":\"";
    s += type;
    s += "\",\"time\":";
    appendFixed(s, time, 3);
    s += ",\"x\":";
    appendFixed(s, x, 4);
    s += ",\"y\":";
    appendFixed(s, y, 4);
    s += ",\"cursor\":\"";
    s += cursor;
    s += "\"}";
    return s;
}

std::string InputEvents::timeLine(char type, double time)
{
    std::string s = "{\"t\":\"";
    s += type;
    s += "\",\"time\":";
    appendFixed(s, time, 3);
    s += "}";
    return s;
}

bool InputEvents::recording() const
{
    return hooks_.takeT0() != 0 && !hooks_.paused() && !hooks_.stopping();
}

void InputEvents::emitPoint(char type, double t)
{
    if (!recording()) return;
    const auto pos = pointer_();
    if (!pos) return;
    double x = (pos->x - display_.x) / display_.width;
    double y = (pos->y - display_.y) / display_.height;
    if (x < -kOutsideTolerance || x > 1 + kOutsideTolerance || y < -kOutsideTolerance ||
        y > 1 + kOutsideTolerance)
        return;
    x = std::clamp(x, 0.0, 1.0);
    y = std::clamp(y, 0.0, 1.0);
    const double time = std::max(0.0, t - hooks_.takeT0());
    hooks_.emit(pointerLine(type, time, x, y, cursor_()));
}

void InputEvents::pointerMoved(double t)
{
    moves_.fetch_add(1, std::memory_order_relaxed);
    if (t - lastMove_ < kMoveInterval) return;
    lastMove_ = t;
    emitPoint('m', t);
}

void InputEvents::buttonPressed(int button, double t)
{
    if (button >= 4 && button <= 7) {
        scrolled(t);
        return;
    }
    presses_.fetch_add(1, std::memory_order_relaxed);
    emitPoint('c', t);
}

void InputEvents::scrolled(double t)
{
    if (!recording()) return;
    if (t - lastScrollEmit_ < kScrollInterval) return;
    lastScrollEmit_ = t;
    hooks_.emit(timeLine('s', std::max(0.0, t - hooks_.takeT0())));
}

void InputEvents::keyPressed(uint8_t keycode, KeyRole role, double t)
{
    // A press of a key that is already down is the keyboard's automatic repeat.
    const bool repeat = down_.test(keycode);
    down_.set(keycode);
    if (isModifier(role)) {
        if (!repeat) ++modifierDown_[size_t(role)];
        return;
    }

    if (held(KeyRole::Ctrl) && held(KeyRole::Alt)) {
        if (repeat) return;
        switch (role) {
        case KeyRole::HotZ: {
            const double t0 = hooks_.takeT0();
            // Marks still count after the stop was accepted, but not while paused.
            if (t0 != 0 && !hooks_.paused()) hooks_.emit(timeLine('z', std::max(0.0, t - t0)));
            break;
        }
        case KeyRole::HotP:
            if (pauseHotKey_) hooks_.setPaused(!hooks_.paused());
            break;
        case KeyRole::HotS:
            hooks_.stopRecording();
            break;
        default:
            break;
        }
        return;
    }
    // Shortcuts are not typing.
    if (held(KeyRole::Ctrl) || held(KeyRole::Alt) || held(KeyRole::Super)) return;
    if (repeat || !recording()) return;
    keys_.fetch_add(1, std::memory_order_relaxed);
    hooks_.emit(timeLine('k', std::max(0.0, t - hooks_.takeT0())));
}

void InputEvents::keyReleased(uint8_t keycode, KeyRole role)
{
    // Releases of keys we never saw go down (synthetic input sends extra
    // modifier releases) must not unbalance the modifier counts.
    if (!down_.test(keycode)) return;
    down_.reset(keycode);
    if (isModifier(role) && modifierDown_[size_t(role)] > 0) --modifierDown_[size_t(role)];
}

void InputEvents::markZoom()
{
    if (!recording()) return;
    hooks_.emit(timeLine('z', std::max(0.0, hooks_.now() - hooks_.takeT0())));
}

}  // namespace vantrel
