#pragma once
// The inspector panel of each tool, for the classic inspector column and the
// Studio properties alike. A panel is made afresh each time its tool opens;
// it reads the window's store, changes it through the store's operations
// (discrete edits with `edit`, sliders with `editLive` between
// `beginGesture` and `endGesture`), follows the store's signals in place,
// and takes its colours from tokensFor(itself), so the Studio flag of
// wherever it is shown decides its look.
#include "Editor/Store/EditorTool.h"

#include <functional>

class QWidget;

namespace vantrel {

class EditorStore;
class VantrelAccount;

struct PanelContext {
    EditorStore& store;
    // The export command (the export panel's button).
    std::function<void()> onExport;
    // The account the AI edit panel shows; null: VantrelAccount::shared().
    VantrelAccount* account = nullptr;
};

// A new panel for `tool`; the caller owns it.
QWidget* makeInspectorPanel(EditorTool tool, const PanelContext& context);

}  // namespace vantrel
