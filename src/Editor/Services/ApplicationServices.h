#pragma once
// The engines the application opens editors with: speech recognition, the
// AI edit (through the web service for the signed-in account) and that
// account. Tests give stand-ins of their own instead.
#include "Editor/Store/EditorServices.h"

namespace vantrel {

class VantrelAccount;

// `given` with every empty speech, AI edit and account member filled with
// the real one over `account`. Call on the account's thread.
EditorServices applicationServices(EditorServices given, VantrelAccount& account);
// The same over the application's shared account.
EditorServices applicationServices(EditorServices given = {});

}  // namespace vantrel
