#pragma once
// The Studio canvas: the live preview in the exact shape of the exported
// frame, as large as fits with 32 points of room on every side, centred on a
// dotted dark backdrop, with rounded corners, a faint rim and a soft shadow
// beneath. Over the preview lies the stage's layer: clicks place and aim
// zooms, the webcam bubble is dragged, and in crop mode the crop editor takes
// every press. A pill at the top tells what the next click on the preview
// does while crop mode, zoom placing or zoom aiming is on.
#include "Editor/Views/StageGeometry.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

namespace vantrel {

class EditorStore;
class PreviewView;
class StageHintPill;
class StageLayer;

class StudioStage : public QWidget {
    Q_OBJECT
public:
    explicit StudioStage(EditorStore& store, bool stillPreview = false, QWidget* parent = nullptr);

    PreviewView& preview() const { return *preview_; }
    // The layer over the preview that takes the pointer.
    StageLayer& layer() const { return *layer_; }
    // The canvas as laid out now, in this widget.
    QRectF canvasRect() const { return fit_.card; }
    const CanvasDims& canvasDims() const { return fit_.dims; }
    // The hint pill while it shows (or is still fading out), else null.
    StageHintPill* hintPill() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void relayout();
    void refreshHint();
    void placePill();

    EditorStore& store_;
    PreviewView* preview_ = nullptr;
    StageLayer* layer_ = nullptr;
    StageHintPill* pill_ = nullptr;
    StageGeometry::Fit fit_;
    // The blurred shadow of the current canvas size, and where it goes.
    QImage shadow_;
    QSizeF shadowFor_;
};

}  // namespace vantrel
