#pragma once
// What the application shell asks of the editor windows: open a recording
// (one window per recording folder), pause them all while a take runs, and
// tell whether an export is running. The application points these at the
// editor windows at launch; a test may set its own first.
#include "Model/Session.h"

#include <functional>

namespace vantrel::EditorWindows {

struct Hooks {
    std::function<void(const Session&)> show;
    std::function<void()> pauseAll;
    std::function<bool()> anyExporting;
};

Hooks& hooks();

void show(const Session& session);
void pauseAll();
bool anyExporting();

}  // namespace vantrel::EditorWindows
