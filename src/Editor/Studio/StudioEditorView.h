#pragma once
// The whole content of an editor window in the Studio layout: the toolbar on
// top; under it the layers column, the canvas over the timeline, and the
// tabbed properties column. The content draws with the fixed dark Studio
// palette; the shortcuts and export sheets lie over all of it while the store
// asks for them and draw with the live theme, the export sheet on top. The
// editor's keyboard covers the whole view, sheets included.
#include "Editor/Views/EditorSheets.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <filesystem>
#include <functional>

namespace vantrel {

class EditorKeyboard;
class EditorStore;
class ExportSheet;
class ModalCard;
class PreviewView;
class ShortcutsSheet;
class StudioLayersPanel;
class StudioProperties;
class StudioStage;
class StudioTimeline;
class StudioToolbar;
enum class EditorTool;

class StudioEditorView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onBack;    // closes the window
        std::function<void()> onExport;  // the export command
        // The inspector panel of each tool; empty: the panel factory's.
        std::function<QWidget*(EditorTool)> panels;
        // Selects a file in the file manager, and opens one in its application.
        std::function<void(const std::filesystem::path&)> reveal, open;
        // For pictures without a running player: the canvas shows the still frame.
        bool stillPreview = false;
    };
    // The title bar stays, so the toolbar needs no room for window buttons.
    static constexpr int leadingInset = 10;
    static constexpr int minimumCentreWidth = 520;

    StudioEditorView(EditorStore& store, Actions actions, QWidget* parent = nullptr);

    EditorStore& store() const { return store_; }
    QWidget* content() const { return content_; }
    StudioToolbar* toolbar() const { return toolbar_; }
    StudioLayersPanel* layers() const { return layers_; }
    StudioStage* stage() const { return stage_; }
    StudioTimeline* timeline() const { return timeline_; }
    StudioProperties* properties() const { return properties_; }
    QWidget* centre() const { return centre_; }
    PreviewView& preview() const;
    ShortcutsSheet* shortcutsSheet() const;
    ExportSheet* exportSheet() const;
    ModalCard* topSheet() const;
    EditorKeyboard* keyboard() const { return keyboard_; }

signals:
    // A sheet came or began to leave (topSheet() changed).
    void sheetsChanged();

public slots:
    // The Edit menu's Undo and Redo.
    void undo();
    void redo();

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void refreshSheets();

    EditorStore& store_;
    Actions actions_;
    QWidget* content_ = nullptr;
    QWidget* sheets_ = nullptr;
    QWidget* centre_ = nullptr;
    StudioToolbar* toolbar_ = nullptr;
    StudioLayersPanel* layers_ = nullptr;
    StudioStage* stage_ = nullptr;
    StudioTimeline* timeline_ = nullptr;
    StudioProperties* properties_ = nullptr;
    EditorSheets modal_;
    EditorKeyboard* keyboard_ = nullptr;
};

}  // namespace vantrel
