/*
 * Builds the classic stage: a header with two chips and the canvas tools, a dotted backdrop, the
 * preview card and the hint pill above it. The nested canvas widget fits the card to its size and
 * gives the preview and the input layer the same rectangle. Settings changes refresh the chips and
 * refit the card; a crop mode change refits it and then updates the hint, and the zoom modes
 * update only the hint. An event filter on the canvas keeps the pill in place when the canvas
 * moves or resizes.
 */
#include "Editor/Views/StageView.h"

#include "Design/AccessibleControl.h"
#include "Design/Surfaces.h"
#include "Design/Textures.h"
#include "Design/Tokens.h"
#include "Design/VChip.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Preview/PreviewView.h"
#include "Editor/Views/CanvasTools.h"
#include "Editor/Views/StageHintPill.h"
#include "Editor/Views/StageLayer.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace vantrel {

namespace {

constexpr double kDotSpacing = 18, kDotOpacity = 0.08, kDotSize = 2.3;

ChipStyle chipStyle(QString text) {
    ChipStyle s;
    s.text = std::move(text);
    s.mono = true;
    s.height = 26;
    return s;
}

}  // namespace

// The area under the header: it fits the card, places the preview and the
// layer on it and paints the card's hard shadow behind them.
class StageView::Canvas : public QWidget {
public:
    Canvas(EditorStore& store, bool snapshot, QWidget* parent) : QWidget(parent), store_(store) {
        // Qt fills no background here, so the stage's dotted backdrop shows around the card.
        setAttribute(Qt::WA_NoSystemBackground);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumSize(0, 0);
        preview_ = new PreviewView(store, snapshot, this);
        preview_->setMinimumSize(0, 0);
        preview_->setCornerRadius(kCornerRadius);
        // Created after the preview, so as a later sibling it lies on top and gets the mouse
        // first.
        layer_ = new StageLayer(store, this);
        layer_->setCornerRadius(kCornerRadius);
        // Pointer input over the preview, which names itself: nothing to read.
        Accessible::setDecorative(layer_);
        layer_->setDecoration([](QPainter& p, const QRectF& card) {
            // The tokens are read at each paint, so a theme change needs a repaint but no new
            // decoration.
            const Tokens t = Tokens::live();
            paintInkBorder(p, t, card, kCornerRadius, t.ink, kOutlineWidth);
        });
        repaintOnThemeChange(this);
        repaintOnThemeChange(layer_);
    }

    PreviewView* preview() const { return preview_; }
    StageLayer* layer() const { return layer_; }
    const StageGeometry::Fit& fit() const { return fit_; }

    // Fits the card again: after a resize, an edit of the canvas's shape, or
    // crop mode turning on or off (the preview then shows the whole frame).
    void relayout() {
        fit_ = StageGeometry::fit(store_.previewRenderer(), QSizeF(size()));
        // The widgets need whole pixels: an origin of 32.5 becomes 32 and a width of 700.4 becomes
        // 700. The fitted dimensions keep their fractions, while the stored card takes the rounded
        // rectangle so the shadow lines up with the widgets.
        const QRect card(int(std::floor(fit_.card.x())), int(std::floor(fit_.card.y())),
                         int(std::lround(fit_.dims.canvasW)), int(std::lround(fit_.dims.canvasH)));
        fit_.card = QRectF(card);
        // Has to run before setGeometry, while the preview still holds the old rectangle. Both
        // places are repainted: the old shadow has to go and the new one has to appear.
        if (card != preview_->geometry()) {
            // The shadow moves with the card.
            update(shadowRect(QRectF(preview_->geometry())).toAlignedRect());
            update(shadowRect(fit_.card).toAlignedRect());
        }
        preview_->setGeometry(card);
        layer_->setGeometry(card);
        // Called even when the rectangle is unchanged, because the video's place inside the card
        // can change without it. The layer ignores equal dimensions.
        layer_->setDims(fit_.dims);
    }

protected:
    void resizeEvent(QResizeEvent*) override { relayout(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintPopShadow(p, Tokens::live(), fit_.card, kShadowOffset, kCornerRadius, true);
    }

private:
    static QRectF shadowRect(const QRectF& card) { return card.translated(kShadowOffset, kShadowOffset); }

    EditorStore& store_;
    PreviewView* preview_;
    StageLayer* layer_;
    StageGeometry::Fit fit_;
};

StageView::StageView(EditorStore& store, bool snapshot, QWidget* parent) : QWidget(parent), store_(store) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAccessibleName(QStringLiteral("Stage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 0);
    header->setSpacing(8);
    // Both chips start empty; refreshChips fills them at the end of the constructor.
    aspectChip_ = new VChip(chipStyle({}), this);
    formatChip_ = new VChip(chipStyle({}), this);
    tools_ = new CanvasTools(store_, this);
    header->addWidget(aspectChip_, 0, Qt::AlignVCenter);
    // The two equal expanding spacers share the free width, so the tools sit midway between the
    // chips.
    header->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    header->addWidget(tools_, 0, Qt::AlignVCenter);
    header->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    header->addWidget(formatChip_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    canvas_ = new Canvas(store_, snapshot, this);
    preview_ = canvas_->preview();
    layer_ = canvas_->layer();
    column->addWidget(canvas_, 1);

    pill_ = new StageHintPill(StageHintPill::Look::classic, this);
    // Installed after the pill exists, because the filter calls placePill, which uses it.
    canvas_->installEventFilter(this);

    // The canvas's shape can depend on the settings, so the card is fitted again on each change,
    // not only on a resize.
    connect(&store_, &EditorStore::settingsChanged, this, [this] {
        refreshChips();
        canvas_->relayout();
    });
    connect(&store_, &EditorStore::croppingChanged, this, [this] {
        canvas_->relayout();
        refreshHint();
    });
    connect(&store_, &EditorStore::addingZoomChanged, this, &StageView::refreshHint);
    connect(&store_, &EditorStore::aimingIndexChanged, this, &StageView::refreshHint);
    // The signals report only later changes, so the first texts have to be set here.
    refreshChips();
    refreshHint();
    repaintOnThemeChange(this);
}

StageView::~StageView() = default;

std::optional<QString> StageView::hintText() const {
    return StageGeometry::hintText(store_.cropping(), store_.addingZoom(), store_.aimingIndex().has_value());
}

StageGeometry::Fit StageView::canvas() const {
    StageGeometry::Fit f = canvas_->fit();
    // Moves the copy from the canvas widget's coordinates to the stage's; the canvas's own fit
    // stays as it is.
    f.card.translate(canvas_->pos());
    return f;
}

void StageView::refreshChips() {
    const QString aspect = StageGeometry::chipText(store_.settings().aspectRatio, store_.clock());
    // An unchanged text skips setStyle, so a settings change that doesn't affect the chip leaves
    // it alone.
    if (aspect != aspectChip_->chipStyle().text) aspectChip_->setStyle(chipStyle(aspect));
    const QString format = QString::fromStdString(store_.formatLabel());
    if (format != formatChip_->chipStyle().text) formatChip_->setStyle(chipStyle(format));
}

void StageView::refreshHint() {
    pill_->setHint(hintText(), store_.cropping());
    // A new text changes the pill's size hint, so it has to be placed again.
    placePill();
}

void StageView::placePill() {
    const QSize s = pill_->sizeHint();
    const QRect area = canvas_->geometry();
    const double shadowless = s.width() - pill_->shadow();
    // QRect::center works in whole pixels, so half a pixel is added. For an area 800 wide at x 0
    // the centre is 399; a pill 200 wide with a shadow of 2 gives round(399.5 - 100) = 300 and
    // covers 300 to 500, with the shadow hanging past the right side.
    pill_->setGeometry(int(std::round(area.center().x() + 0.5 - shadowless / 2)), area.top(), s.width(), s.height());
    pill_->raise();
}

bool StageView::eventFilter(QObject* watched, QEvent* e) {
    // The canvas already has its new geometry when Qt delivers these events, so placePill reads
    // current values. The base class's result is returned, so the canvas still handles its own
    // resize.
    if (watched == canvas_ && (e->type() == QEvent::Resize || e->type() == QEvent::Move)) placePill();
    return QWidget::eventFilter(watched, e);
}

void StageView::paintEvent(QPaintEvent* e) {
    const Tokens t = Tokens::live();
    const double ratio = devicePixelRatioF();
    // Size, pixel ratio, paper and ink are what the drawing depends on, so a change in one of them
    // calls for a new pixmap.
    if (backdrop_.isNull() || backdrop_.deviceIndependentSize() != QSizeF(size()) ||
        backdrop_.devicePixelRatio() != ratio || backdropPaper_ != t.paper || backdropInk_ != t.ink) {
        // Drawn once per size and look: repaints under the canvas only copy it.
        backdrop_ = QPixmap((QSizeF(size()) * ratio).toSize());
        // Set before the painter opens, so the dots are laid out in widget units while the pixmap
        // keeps full pixel resolution.
        backdrop_.setDevicePixelRatio(ratio);
        backdrop_.fill(t.paper);
        QPainter bp(&backdrop_);
        DotsTexture::paintDots(bp, size(), withOpacity(t.ink, kDotOpacity), kDotSpacing, kDotSize);
        backdropPaper_ = t.paper;
        backdropInk_ = t.ink;
    }
    QPainter p(this);
    const QRect r = e->rect();
    // The source rectangle is in the pixmap's own pixels. At ratio 2, an exposed area at (10, 20)
    // of 50 by 30 is copied from (20, 40) at 100 by 60. The copy covers the whole exposed area,
    // which matters because Qt paints no background for this widget.
    p.drawPixmap(QRectF(r), backdrop_, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
}

}  // namespace vantrel
