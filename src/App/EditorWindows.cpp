/*
 * Each call passes through one shared set of replaceable functions; an empty one means nothing
 * happens, or false for anyExporting().
 */
#include "App/EditorWindows.h"

namespace vantrel::EditorWindows {

Hooks& hooks() {
    static Hooks h;
    return h;
}

void show(const Session& session) {
    if (hooks().show) hooks().show(session);
}

void pauseAll() {
    if (hooks().pauseAll) hooks().pauseAll();
}

bool anyExporting() { return hooks().anyExporting && hooks().anyExporting(); }

}  // namespace vantrel::EditorWindows
