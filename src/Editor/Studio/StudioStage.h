#pragma once
// The Studio canvas: the live preview in the exact shape of the exported
// frame, as large as fits with 32 points of room on every side, centred on a
// dotted dark backdrop, with rounded corners, a faint rim and a soft shadow
// beneath. A pill at the top tells what the next click on the preview does
// while crop mode, zoom placing or zoom aiming is on.
#include "EditorEngine/CanvasDims.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

namespace vantrel {

class EditorStore;
class FrameRenderer;
class PreviewView;

namespace StudioCanvas {
inline constexpr double margin = 32, minimumSide = 40;
struct Fit {
    CanvasDims dims;  // one canvas unit is one point
    QRectF rect;      // centred in the area; may reach past a tiny area
};
// The canvas of `renderer` fitted into `area` less the margins (each side
// never below 40 points, the base width never below 64).
Fit fit(const FrameRenderer& renderer, QSizeF area);
// What the next click on the preview does; none without a modal state. Crop wins.
std::optional<QString> hintText(bool cropping, bool addingZoom, bool aiming);
}  // namespace StudioCanvas

class StudioStage : public QWidget {
    Q_OBJECT
public:
    explicit StudioStage(EditorStore& store, bool stillPreview = false, QWidget* parent = nullptr);

    PreviewView& preview() const { return *preview_; }
    // The canvas as laid out now, in this widget.
    QRectF canvasRect() const { return fit_.rect; }
    const CanvasDims& canvasDims() const { return fit_.dims; }
    // The hint pill while one shows, else null.
    QWidget* hintPill() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void relayout();
    void refreshHint();

    EditorStore& store_;
    PreviewView* preview_ = nullptr;
    QWidget* rim_ = nullptr;
    QWidget* pill_ = nullptr;
    StudioCanvas::Fit fit_;
    // The blurred shadow of the current canvas size, and where it goes.
    QImage shadow_;
    QSizeF shadowFor_;
};

}  // namespace vantrel
