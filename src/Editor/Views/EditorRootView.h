#pragma once
// The whole content of an editor window in the classic layout: the top bar
// across the full width; under it the tool rail, the stage over the
// timeline, and the inspector column; the shortcuts and export sheets laid
// over everything while the store asks for them. Drawn from the live theme
// (the root clears the Studio flag for everything inside it), dark under the
// dark preset.
#include "Editor/Views/EditorSheets.h"
#include "Editor/Views/InspectorView.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <filesystem>
#include <functional>

namespace vantrel {

class EditorKeyboard;
class EditorStore;
class EditorTopBar;
class ExportSheet;
class ModalCard;
class PreviewView;
class ShortcutsSheet;
class StageView;
class TimelinePanel;
class ToolRail;

class EditorRootView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onBack;    // back to the recordings: closes the window
        std::function<void()> onExport;  // the export command
        PanelMaker panels;               // the inspector panel of each tool
        // Selects a file in the file manager, and opens one in its application.
        std::function<void(const std::filesystem::path&)> reveal, open;
        // For pictures without a running player: the stage shows the
        // store's still frame of the playhead.
        bool stillPreview = false;
    };
    static constexpr int leadingInset = 12;
    static constexpr int minimumStageWidth = 560;

    EditorRootView(EditorStore& store, Actions actions, QWidget* parent = nullptr);

    EditorStore& store() const { return store_; }
    EditorTopBar* topBar() const { return topBar_; }
    ToolRail* rail() const { return rail_; }
    InspectorView* inspector() const { return inspector_; }
    // The stage and the live preview it shows.
    StageView* stage() const { return stage_; }
    PreviewView& preview() const { return *preview_; }
    // The timeline panel under the stage.
    TimelinePanel* timeline() const { return timeline_; }
    // The sheets while they are shown, else null; the top one is the one keys reach first.
    ShortcutsSheet* shortcutsSheet() const;
    ExportSheet* exportSheet() const;
    ModalCard* topSheet() const;
    // The editor's keyboard, routing the keys that reach the root.
    EditorKeyboard* keyboard() const { return keyboard_; }

signals:
    // A sheet came or began to leave (topSheet() changed).
    void sheetsChanged();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void applyScheme();
    void refreshSheets();

    EditorStore& store_;
    Actions actions_;
    EditorTopBar* topBar_ = nullptr;
    ToolRail* rail_ = nullptr;
    StageView* stage_ = nullptr;
    PreviewView* preview_ = nullptr;
    TimelinePanel* timeline_ = nullptr;
    InspectorView* inspector_ = nullptr;
    EditorSheets sheets_;
    EditorKeyboard* keyboard_ = nullptr;
};

}  // namespace vantrel
