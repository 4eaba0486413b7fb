/*
 * Routes mouse input over the canvas card to the crop editor or to the click and webcam rules, and
 * paints the crop editor and the decoration. The press picks the route, which holds until the
 * release unless crop mode changes during a crop drag. Store signals keep the painted crop up to
 * date. The crop editor and the interaction get their dimensions together from setDims, so both
 * use the same coordinates.
 */
#include "Editor/Views/StageLayer.h"

#include "Design/Shapes.h"
#include "Editor/Store/EditorStore.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace vantrel {

// Starts with the store's current crop, so the first change already has an old rectangle to
// repaint.
StageLayer::StageLayer(EditorStore& store, QWidget* parent)
    : QWidget(parent), store_(store), interaction_(store), crop_(store), shownCrop_(store.cropRect()) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setMouseTracking(true);
    connect(&store_, &EditorStore::cropRectChanged, this, &StageLayer::cropRectChanged);
    connect(&store_, &EditorStore::croppingChanged, this, &StageLayer::croppingChanged);
}

StageLayer::~StageLayer() = default;

void StageLayer::setDims(const CanvasDims& dims) {
    if (dims == interaction_.dims()) return;
    interaction_.setDims(dims);
    crop_.setDims(dims);
    update();
}

void StageLayer::setDecoration(std::function<void(QPainter&, const QRectF&)> paint) {
    decoration_ = std::move(paint);
    update();
}

void StageLayer::setCornerRadius(double radius) {
    // NaN, infinite and negative radii become 0, which paintEvent takes as no clipping.
    radius = std::isfinite(radius) ? std::max(0.0, radius) : 0.0;
    if (radius == cornerRadius_) return;
    cornerRadius_ = radius;
    update();
}

void StageLayer::cropRectChanged() {
    const CropRect now = store_.cropRect();
    if (store_.cropping()) {
        const auto& meta = store_.session().meta;
        // The old bounds are needed as well as the new: when the crop shrinks or moves, its former
        // handles and edges have to be cleared.
        const QRectF dirty = CropOverlay::paintedBounds(dims(), shownCrop_, meta.width, meta.height)
                                 .united(CropOverlay::paintedBounds(dims(), now, meta.width, meta.height));
        if (!dirty.isEmpty()) update(dirty.toAlignedRect());
    }
    // Recorded outside crop mode too, so the next comparison starts from the latest rectangle.
    shownCrop_ = now;
}

void StageLayer::croppingChanged() {
    // Each visit of crop mode starts without a drag.
    crop_.reset();
    // The rest of that crop drag is then ignored, its release included. An interaction route is
    // kept, because its release still has to close a webcam gesture.
    if (route_ == Route::crop) route_ = Route::none;
    shownCrop_ = store_.cropRect();
    update();
}

void StageLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (store_.cropping()) {
        const auto& meta = store_.session().meta;
        p.save();
        // A video that reaches the card's edge would be dimmed past its rounded corners.
        if (cornerRadius_ > 0) p.setClipPath(continuousRoundedRect(QRectF(rect()), cornerRadius_));
        CropOverlay::paint(p, dims(), store_.cropRect(), meta.width, meta.height);
        p.restore();
    }
    // Runs after the restore, so the crop editor's rounded clip doesn't cut the decoration.
    if (decoration_) decoration_(p, QRectF(rect()));
    ++paints_;
}

void StageLayer::follow(QPointF p) { setCursor(interaction_.cursorAt(p)); }

void StageLayer::mousePressEvent(QMouseEvent* e) {
    // A left press is also refused while a drag is under way, so it can't replace the drag's start
    // point.
    if (e->button() != Qt::LeftButton || route_ != Route::none) {
        e->ignore();
        return;
    }
    pressAt_ = e->position();
    // Chosen once per drag, so a webcam drag goes on reaching its own handler if crop mode comes
    // on before the release.
    route_ = store_.cropping() ? Route::crop : Route::interaction;
    // The press is the drag's first report, with no translation.
    if (route_ == Route::crop) crop_.changed(pressAt_, pressAt_);
    else interaction_.changed(pressAt_, pressAt_);
    e->accept();
}

void StageLayer::mouseMoveEvent(QMouseEvent* e) {
    const QPointF at = e->position();
    follow(at);
    if (route_ == Route::crop) crop_.changed(pressAt_, at);
    else if (route_ == Route::interaction) interaction_.changed(pressAt_, at);
}

void StageLayer::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || route_ == Route::none) {
        e->ignore();
        return;
    }
    const Route route = route_;
    // Cleared before the handler runs, so a mode change it triggers finds no drag in progress.
    route_ = Route::none;
    if (route == Route::crop) crop_.ended();
    else interaction_.ended(pressAt_, e->position());
    // Asked after the handler, so the cursor reflects the store as the click left it.
    follow(e->position());
}

void StageLayer::leaveEvent(QEvent* e) {
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(e);
}

}  // namespace vantrel
