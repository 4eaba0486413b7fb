#pragma once
// The stage of the classic editor: a header with the aspect-and-length chip,
// the canvas tools and the export-format chip, over the live preview fitted
// as a card on a dotted backdrop. The card is the preview with rounded
// corners, a hard shadow and an ink outline; over it lies the layer that
// turns clicks into zoom placements, drags the webcam bubble and edits the
// crop. A hint pill at the top says what the next click does while a modal
// tool is on. Everything is read from the store; the stage keeps no state.
#include "Editor/Views/StageGeometry.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <optional>

namespace vantrel {

class CanvasTools;
class EditorStore;
class PreviewView;
class StageHintPill;
class StageLayer;
class VChip;

class StageView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCornerRadius = 6, kShadowOffset = 6, kOutlineWidth = 1.5;

    // `snapshot`: the preview shows still frames instead of a running player.
    explicit StageView(EditorStore& store, bool snapshot = false, QWidget* parent = nullptr);
    ~StageView() override;

    std::optional<QString> hintText() const;

    PreviewView& preview() const { return *preview_; }
    StageLayer& layer() const { return *layer_; }
    CanvasTools& tools() const { return *tools_; }
    StageHintPill& hintPill() const { return *pill_; }
    VChip& aspectChip() const { return *aspectChip_; }
    VChip& formatChip() const { return *formatChip_; }
    // The canvas as shown: its geometry and the card's place in stage coordinates.
    StageGeometry::Fit canvas() const;

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    class Canvas;
    void refreshChips();
    void refreshHint();
    void placePill();

    EditorStore& store_;
    VChip* aspectChip_ = nullptr;
    VChip* formatChip_ = nullptr;
    CanvasTools* tools_ = nullptr;
    Canvas* canvas_ = nullptr;
    PreviewView* preview_ = nullptr;
    StageLayer* layer_ = nullptr;
    StageHintPill* pill_ = nullptr;
    QPixmap backdrop_;
    QColor backdropPaper_, backdropInk_;
};

}  // namespace vantrel
