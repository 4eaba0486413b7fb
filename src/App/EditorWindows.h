#pragma once
// What the application shell asks of the editor windows: open a recording
// (one window per recording folder), pause them all while a take runs, and
// tell whether an export is running. The editor fills these in; until then
// they do nothing and report no export.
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
