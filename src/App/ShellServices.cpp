/*
 * Holds one process-wide set of service pointers, filled with the shared instances on first use
 * unless use() came earlier.
 */
#include "App/ShellServices.h"

#include "Cloud/VantrelAccount.h"
#include "Home/CaptureProbe.h"
#include "Home/SoundServerProbe.h"
#include "Library/Library.h"
#include "Platform/Core/Scheduler.h"
#include "Platform/Core/SettingsStore.h"
#include "Recording/RecorderStore.h"

#include <optional>

namespace vantrel {

namespace {
std::optional<ShellServices>& slot() {
    static std::optional<ShellServices> s;
    return s;
}
}  // namespace

const ShellServices& ShellServices::current() {
    if (!slot()) use({});
    return *slot();
}

// Defaults are filled field by field, so a caller may replace just one service. References from
// current() see the new set; pointers copied out earlier stay as they were.
void ShellServices::use(ShellServices s) {
    if (!s.recorder) s.recorder = &RecorderStore::shared();
    if (!s.library) s.library = &Library::shared();
    if (!s.settings) s.settings = &SettingsStore::shared();
    if (!s.scheduler) s.scheduler = &Scheduler::system();
    if (!s.account) s.account = &VantrelAccount::shared();
    if (!s.probe) s.probe = &CaptureProbe::shared();
    if (!s.sound) s.sound = &SoundServerProbe::shared();
    slot() = s;
}

}  // namespace vantrel
