#pragma once
// The 55-point bar across the top of the classic editor: back to the
// recordings, the recording's date, the save note ("Auto-saved", or a warning
// while the edit cannot be saved), the output aspect, undo and redo, the
// shortcuts sheet and Export. It draws from the live theme whatever the
// Studio flag says.
#include <QtWidgets/QWidget>

#include <functional>

namespace vantrel {

class EditorStore;
class SaveBadge;
class ThemedLabel;
class VBtn;
class VSegmented;

class EditorTopBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 55;

    EditorTopBar(EditorStore& store, std::function<void()> onBack, std::function<void()> onExport, double leadingInset,
                 QWidget* parent = nullptr);

    ThemedLabel* title() const { return title_; }
    VBtn* backButton() const { return back_; }
    VSegmented* aspectControl() const { return aspect_; }
    VBtn* undoButton() const { return undo_; }
    VBtn* redoButton() const { return redo_; }
    VBtn* shortcutsButton() const { return shortcuts_; }
    VBtn* exportButton() const { return export_; }
    QWidget* savedNote() const;
    SaveBadge* saveBadge() const { return saved_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refreshUndo();

    EditorStore& store_;
    ThemedLabel* title_ = nullptr;
    VBtn* back_ = nullptr;
    VSegmented* aspect_ = nullptr;
    VBtn* undo_ = nullptr;
    VBtn* redo_ = nullptr;
    VBtn* shortcuts_ = nullptr;
    VBtn* export_ = nullptr;
    SaveBadge* saved_ = nullptr;
};

}  // namespace vantrel
