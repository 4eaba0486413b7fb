#pragma once
// The transparent layer a stage lays exactly over its canvas card: it takes
// the presses, drags and hover over the canvas and paints the crop editor and
// the stage's own decoration on top of the live preview. Local coordinates
// are canvas points.
//
// While crop mode is on every press goes to the crop editor; otherwise to the
// click and webcam rules. The pointer's shape follows the hover rule in both.
// A change of the working crop repaints only the part of this layer where the
// old or the new rectangle shows: the preview underneath composes nothing.
#include "EditorEngine/CanvasDims.h"
#include "Editor/Views/CropOverlay.h"
#include "Editor/Views/StageInteraction.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace vantrel {

class EditorStore;

class StageLayer : public QWidget {
    Q_OBJECT
public:
    explicit StageLayer(EditorStore& store, QWidget* parent = nullptr);
    ~StageLayer() override;

    // The canvas as shown; the owner sizes the layer to it.
    void setDims(const CanvasDims& dims);
    const CanvasDims& dims() const { return interaction_.dims(); }
    // Drawn above the crop editor, over the whole layer (the card's outline).
    void setDecoration(std::function<void(QPainter&, const QRectF&)> paint);
    // The card's corner radius: the crop editor stays inside its rounded shape.
    void setCornerRadius(double radius);

    StageInteraction& interaction() { return interaction_; }
    CropOverlay& cropOverlay() { return crop_; }
    // Times this layer has painted.
    uint64_t paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    enum class Route { none, crop, interaction };
    void cropRectChanged();
    void croppingChanged();
    void follow(QPointF p);

    EditorStore& store_;
    StageInteraction interaction_;
    CropOverlay crop_;
    std::function<void(QPainter&, const QRectF&)> decoration_;
    double cornerRadius_ = 0;
    Route route_ = Route::none;
    QPointF pressAt_;
    CropRect shownCrop_;
    uint64_t paints_ = 0;
};

}  // namespace vantrel
