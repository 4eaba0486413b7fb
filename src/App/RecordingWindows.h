#pragma once
// The windows shown around a take that belong to the recording side: the
// floating camera bubble and the recording toolbar. The shell calls these at
// launch and on every change of the recording phase; the application points
// them at those windows at launch, a test may set its own first.
#include "Model/DisplayInfo.h"

#include <functional>
#include <optional>

namespace vantrel::RecordingWindows {

struct Hooks {
    std::function<void()> installCameraBubble;
    std::function<void()> updateCameraBubble;
    std::function<void(const std::optional<DisplayInfo>&)> showToolbar;
    std::function<void()> hideToolbar;
};

Hooks& hooks();

void installCameraBubble();
void updateCameraBubble();
void showToolbar(const std::optional<DisplayInfo>& display);
void hideToolbar();

}  // namespace vantrel::RecordingWindows
