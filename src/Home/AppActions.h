#pragma once
// The application-level actions the home window's views call without knowing
// who answers them. Each starts out doing nothing; the application fills all
// four at launch.
#include "Model/Session.h"

#include <functional>

namespace vantrel::AppActions {

// Opens a recording in its editor window (or brings that window forward).
extern std::function<void(const Session&)> openEditor;
// The open panel for a recording folder.
extern std::function<void()> openRecordingPanel;
// Shows the settings window.
extern std::function<void()> showSettings;
// Shows the home window.
extern std::function<void()> showHome;

}  // namespace vantrel::AppActions
