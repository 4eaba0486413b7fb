#pragma once
// What the run's stores and windows work with. The run reads and writes the
// user's settings like the application (its theme choice stays "vezar"), but
// it never signs in, reads the keyring or reaches the network, and its
// editors play silently.
#include "Editor/Store/EditorServices.h"

namespace vantrel {

class VantrelAccount;

namespace SnapshotHarness {

// The run's account: signed out, its session kept in memory only. Made on
// first use, on the main thread.
VantrelAccount& account();

// What each editor store of the run opens with: the real player, silent
// preview sound, speech and the AI edit over the run's account.
EditorServices editorServices();

// Hands the run's account to the shell's windows; call before the first one.
void useRunServices();

}  // namespace SnapshotHarness
}  // namespace vantrel
