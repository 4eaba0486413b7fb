#pragma once
// The 48-point bar across the top of a Studio window: back to the
// recordings and the canvas tools on the left (move, zoom placing, crop,
// split, captions and music), the recording's date and the save badge
// ("Auto-saved", or a warning while the edit cannot be saved) in the middle,
// undo, redo, the shortcuts sheet, the export format and Export on the right.
// The mode buttons follow the store's modes, whoever set them.
#include <QtWidgets/QWidget>

#include <functional>

namespace vantrel {

class EditorStore;
class SaveBadge;
class StudioToolButton;
class VBtn;

class StudioToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 48;

    StudioToolbar(EditorStore& store, std::function<void()> onBack, std::function<void()> onExport, double leadingInset,
                  QWidget* parent = nullptr);

    // Neither placing a zoom, nor cropping, nor aiming a zoom.
    bool moveActive() const;

    QWidget* backButton() const { return back_; }
    StudioToolButton* moveButton() const { return move_; }
    StudioToolButton* zoomButton() const { return zoom_; }
    StudioToolButton* cropButton() const { return crop_; }
    StudioToolButton* splitButton() const { return split_; }
    StudioToolButton* musicButton() const { return music_; }
    StudioToolButton* undoButton() const { return undo_; }
    StudioToolButton* redoButton() const { return redo_; }
    StudioToolButton* shortcutsButton() const { return shortcuts_; }
    QWidget* formatChip() const { return format_; }
    VBtn* exportButton() const { return export_; }
    SaveBadge* saveBadge() const { return saved_; }
    // The date as shown (shortened in the middle to 240 points).
    QString titleText() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void follow();
    // Where the centred title group begins; the badge sits after the date.
    double titleLeft() const;
    void placeBadge();

    EditorStore& store_;
    QWidget* back_ = nullptr;
    StudioToolButton *move_ = nullptr, *zoom_ = nullptr, *crop_ = nullptr, *split_ = nullptr, *music_ = nullptr;
    StudioToolButton *undo_ = nullptr, *redo_ = nullptr, *shortcuts_ = nullptr;
    QWidget* format_ = nullptr;
    VBtn* export_ = nullptr;
    SaveBadge* saved_ = nullptr;
    QString date_;
};

}  // namespace vantrel
