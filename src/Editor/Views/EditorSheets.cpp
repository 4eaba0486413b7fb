/*
 * Brings the two sheets in line with the store: a missing one is made, and one no longer wanted is
 * told to leave and forgotten at once, so top() passes over a card on its way out.
 */
#include "Editor/Views/EditorSheets.h"

#include "Editor/Store/EditorStore.h"
#include "Editor/Views/ShortcutsSheet.h"

namespace vantrel {

ModalCard* EditorSheets::top() const {
    if (exporting) return exporting;
    return shortcuts.data();
}

void EditorSheets::refresh(EditorStore& store, const ExportSheet::FileAction& reveal,
                           const ExportSheet::FileAction& open, QWidget* host) {
    const bool showShortcuts = store.showShortcuts();
    if (showShortcuts && !shortcuts) {
        EditorStore* s = &store;
        shortcuts = new ShortcutsSheet([s] { s->setShowShortcuts(false); }, host);
    } else if (!showShortcuts && shortcuts) {
        shortcuts->leave();
        shortcuts = nullptr;
    }
    // A result or an error keeps the sheet up after the run; clearing both ends it.
    const bool showExport = store.exporting() || store.exportedURL() || store.exportError();
    if (showExport && !exporting) {
        exporting = new ExportSheet(store, reveal, open, host);
    } else if (!showExport && exporting) {
        exporting->leave();
        exporting = nullptr;
    }
    // The export is raised last, to match top().
    if (shortcuts) shortcuts->raise();
    if (exporting) exporting->raise();
}

}  // namespace vantrel
