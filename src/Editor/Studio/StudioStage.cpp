/*
 * Lays out and paints the Studio canvas. A resize, a settings change or a switch of crop mode runs
 * relayout(), which fits the canvas into the widget and places the preview, the pointer layer and
 * the pill. paintEvent() then draws the backdrop, the shadow and a black card beneath those
 * children, all from the same fit_. The pill's text follows the store's three mode signals through
 * refreshHint().
 */
#include "Editor/Studio/StudioStage.h"

#include "Design/AccessibleControl.h"
#include "Design/Shapes.h"
#include "Design/Textures.h"
#include "Design/Tokens.h"
#include "EditorEngine/FrameRenderer.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Preview/PreviewView.h"
#include "Editor/Views/StageHintPill.h"
#include "Editor/Views/StageLayer.h"
#include "Platform/Graphics/Blur.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

constexpr double kRadius = 8;
constexpr double kShadowBlur = 32, kShadowDrop = 24;

// Drawn on the stage's layer above the preview: the faint rim just inside
// the edge. The preview rounds its own corners, so the shadow and the dots
// show around them.
void paintRim(QPainter& p, const QRectF& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(Qt::white, 0.1), 1));
    p.setBrush(Qt::NoBrush);
    // The radius shrinks by half the pen's width, 8 to 7.5, so the rim's curve stays parallel to
    // the rounded edge outside it.
    p.drawPath(continuousRoundedRect(strokeInset(r, 1), kRadius - 0.5));
    p.restore();
}

}  // namespace

StudioStage::StudioStage(EditorStore& store, bool stillPreview, QWidget* parent) : QWidget(parent), store_(store) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(104, 104);
    // Qt stacks later siblings on top, so this order of creation lays the layer over the preview
    // and the pill over both.
    preview_ = new PreviewView(store, stillPreview, this);
    preview_->setCornerRadius(kRadius);
    layer_ = new StageLayer(store, this);
    layer_->setCornerRadius(kRadius);
    layer_->setDecoration(paintRim);
    // Pointer input over the preview, which names itself: nothing to read.
    Accessible::setDecorative(layer_);
    pill_ = new StageHintPill(StageHintPill::Look::studio, this);
    for (auto signal :
         {&EditorStore::croppingChanged, &EditorStore::addingZoomChanged, &EditorStore::aimingIndexChanged})
        connect(&store_, signal, this, [this] { refreshHint(); });
    // The canvas takes the shape of the export (and of the whole frame while cropping).
    connect(&store_, &EditorStore::settingsChanged, this, [this] { relayout(); });
    connect(&store_, &EditorStore::croppingChanged, this, [this] { relayout(); });
    refreshHint();
}

// Asks isHidden() and not isVisible(), so the answer doesn't depend on whether the window around
// the stage is shown.
StageHintPill* StudioStage::hintPill() const { return pill_->isHidden() ? nullptr : pill_; }

void StudioStage::refreshHint() {
    pill_->setHint(StageGeometry::hintText(store_.cropping(), store_.addingZoom(), store_.aimingIndex().has_value()),
                   store_.cropping());
    // A new text has a new width, so the pill is centred again.
    placePill();
}

void StudioStage::placePill() {
    const QSize s = pill_->sizeHint();
    pill_->setGeometry((width() - s.width()) / 2, 0, s.width(), s.height());
    pill_->raise();
}

void StudioStage::resizeEvent(QResizeEvent*) { relayout(); }

void StudioStage::relayout() {
    fit_ = StageGeometry::fit(store_.previewRenderer(), QSizeF(size()));
    // Widgets sit on whole pixels: a canvas at x 31.7, 640.6 wide, goes to 31 and 641. The rounded
    // rectangle is written back to fit_.card so that the shadow and the black card line up with
    // the children; fit_.dims keeps its exact numbers.
    const QRect r(int(std::floor(fit_.card.x())), int(std::floor(fit_.card.y())), int(std::lround(fit_.dims.canvasW)),
                  int(std::lround(fit_.dims.canvasH)));
    fit_.card = QRectF(r);
    preview_->setGeometry(r);
    layer_->setGeometry(r);
    layer_->setDims(fit_.dims);
    placePill();
    update();
}

void StudioStage::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const Tokens& t = Tokens::studioPalette();
    p.fillRect(e->rect(), t.paper);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    DotsTexture::paintDots(p, QSizeF(size()), withOpacity(t.ink, 0.05), 22, 1.2);
    p.restore();

    // The shadow is blurred once per canvas size, never over the live picture.
    const QSizeF canvas = fit_.card.size();
    // The backdrop is already drawn by now; an empty canvas gives no image to paint a mask in.
    if (canvas.isEmpty()) return;
    const int margin = int(std::ceil(kShadowBlur));
    // Only a new size makes a new shadow. A canvas that merely moves reuses the image.
    if (shadow_.isNull() || shadowFor_ != canvas) {
        QImage mask(canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        QPainter mp(&mask);
        mp.setRenderHint(QPainter::Antialiasing);
        mp.fillPath(continuousRoundedRect(QRectF(QPointF(), canvas), kRadius), Qt::black);
        mp.end();
        shadow_ = Blur::shadow(mask, 0.55, kShadowBlur / 2, margin);
        shadowFor_ = canvas;
    }
    // The image reaches past the card by the margin, so with 32 of margin and 24 of drop it starts
    // 32 points left of the card and 8 above it (24 − 32 = −8).
    p.drawImage(fit_.card.topLeft() + QPointF(-margin, kShadowDrop - margin), shadow_);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRoundedRect(fit_.card, kRadius), Qt::black);
}

}  // namespace vantrel
