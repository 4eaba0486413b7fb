#pragma once
// The help of a button that starts an export: while the edit cannot be
// exported (every clip deleted) its tooltip, and the description a screen
// reader gives after its name, tell why; otherwise its usual help. The button
// stays enabled and reachable by Tab: pressing it shows the reason on the
// export sheet.
#include <QtCore/QString>

#include <optional>

namespace vantrel {

class EditorStore;
class VBtn;

// Sets the help now and after every change of the edit, as long as the button lives.
void followExportRefusal(VBtn& button, EditorStore& store, std::optional<QString> help);

}  // namespace vantrel
