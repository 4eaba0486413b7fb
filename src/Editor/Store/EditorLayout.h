#pragma once
// Which of the two editor layouts a new editor window uses, from the
// "editorLayout" setting the settings window writes: the classic layout only
// for exactly "classic", the Studio layout for anything else or no value.
#include "Platform/Core/SettingsStore.h"

namespace vantrel::EditorLayout {

inline constexpr const char* key = "editorLayout";

// Read each time it is asked: a window keeps the answer it got when it was made.
inline bool isStudio(const SettingsStore& settings) {
    const auto value = settings.string(QString::fromLatin1(key));
    return !(value && *value == QLatin1String("classic"));
}

}  // namespace vantrel::EditorLayout
