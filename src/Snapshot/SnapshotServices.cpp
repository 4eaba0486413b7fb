/*
 * Makes the one account that the run's editors and shell windows share, so both work with the same
 * session. Whichever of editorServices and useRunServices runs first creates it.
 */
#include "Snapshot/SnapshotServices.h"

#include "App/ShellServices.h"
#include "Cloud/VantrelAccount.h"
#include "Editor/Services/ApplicationServices.h"
#include "Editor/Services/PlaybackServices.h"
#include "Platform/Audio/NullAudioOutput.h"
#include "Platform/Core/SettingsStore.h"
#include "Platform/Secrets/Keychain.h"

namespace vantrel::SnapshotHarness {

VantrelAccount& account() {
    // Both live for the whole run.
    static Keychain* keychain = Keychain::inMemory().release();
    static VantrelAccount* account = new VantrelAccount(
        VantrelAccount::Services{keychain, &SettingsStore::shared(), &Scheduler::system(), {}, [](const QUrl&) {}});
    return *account;
}

EditorServices editorServices() {
    EditorServices services;
    // Playback goes in first, because the next line moves the set away and `services` must not be
    // used after that.
    usePlayback(services, [](Scheduler& s) { return std::make_unique<NullAudioOutput>(s); });
    return applicationServices(std::move(services), account());
}

void useRunServices() {
    ShellServices s;
    s.account = &account();
    ShellServices::use(s);
}

}  // namespace vantrel::SnapshotHarness
