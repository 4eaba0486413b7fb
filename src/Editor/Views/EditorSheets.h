#pragma once
// The two sheets an editor root shows over its content, the shortcuts and the
// export: each exists only while the store asks for it, the export on top.
#include "Editor/Views/ExportSheet.h"

#include <QtCore/QPointer>

namespace vantrel {

class EditorStore;
class ModalCard;
class ShortcutsSheet;

struct EditorSheets {
    QPointer<ShortcutsSheet> shortcuts;
    QPointer<ExportSheet> exporting;

    // The sheet that takes the keys first, if any.
    ModalCard* top() const;
    // Makes or ends each sheet, inside `host`, as the store now asks.
    void refresh(EditorStore& store, const ExportSheet::FileAction& reveal, const ExportSheet::FileAction& open,
                 QWidget* host);
};

}  // namespace vantrel
