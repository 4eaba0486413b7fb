/*
 * Forwards each call to the matching std::function in one shared Hooks object, and does nothing
 * while that hook is unset, where calling it would throw std::bad_function_call.
 */
#include "App/RecordingWindows.h"

namespace vantrel::RecordingWindows {

Hooks& hooks() {
    static Hooks h;
    return h;
}

void installCameraBubble() {
    if (hooks().installCameraBubble) hooks().installCameraBubble();
}

void updateCameraBubble() {
    if (hooks().updateCameraBubble) hooks().updateCameraBubble();
}

void showToolbar(const std::optional<DisplayInfo>& display) {
    if (hooks().showToolbar) hooks().showToolbar(display);
}

void hideToolbar() {
    if (hooks().hideToolbar) hooks().hideToolbar();
}

}  // namespace vantrel::RecordingWindows
