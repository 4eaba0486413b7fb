/*
 * Gives each hook an empty body, since calling an empty std::function would throw.
 */
#include "Home/AppActions.h"

namespace vantrel::AppActions {

std::function<void(const Session&)> openEditor = [](const Session&) {};
std::function<void()> openRecordingPanel = [] {};
std::function<void()> showSettings = [] {};
std::function<void()> showHome = [] {};

}  // namespace vantrel::AppActions
