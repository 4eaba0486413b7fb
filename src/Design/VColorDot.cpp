/*
 * Draws two kinds of clickable sample, a disc and a tile, and animates their growth under the
 * pointer. Painting works in resting coordinates and scales the painter about the sample's centre,
 * so growth never disturbs the layout; the widgets are larger than their samples to leave room for
 * it and for the rings. Hover handlers animate towards targetScale(), while setSelected() jumps
 * there, and both update their flag first because targetScale() reads it. A click only runs the
 * action, leaving the selection to the caller.
 */
#include "Design/VColorDot.h"

#include "Design/ColorText.h"
#include "Design/DesignFonts.h"
#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <cmath>

namespace vantrel {

// ---- VColorDot

VColorDot::VColorDot(const QColor& color, bool selected, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), color_(color), selected_(selected), action_(std::move(action)), scale_(this, 1) {
    // The focus ring runs outside the selection ring.
    KeyboardFocus::attach(this, [this] {
        // The ellipse is 24 + 2 x 3 = 30 across, the outer size of the selection ring.
        QPainterPath ring;
        ring.addEllipse(dotRect().adjusted(-3, -3, 3, 3));
        return ring;
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
    repaintOnThemeChange(this);
}

// The dot's size does not depend on its colour, so only a repaint is needed.
void VColorDot::setColor(const QColor& c) {
    color_ = c;
    update();
}

void VColorDot::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    // A change of selection is not animated.
    scale_.jumpTo(targetScale());
    Accessible::checkedChanged(this);
}

QString VColorDot::accessibleText() const { return hexString(color_).value_or(QString()); }

// A selected dot does not grow, because its 30-point ring already fills the preferred size. An
// unselected one reaches 24 x 1.1 = 26.4, which fits inside that room.
double VColorDot::targetScale() const { return hovering_ && !selected_ ? 1.1 : 1.0; }

// The size is fixed whatever the widget's is: in a 30 x 30 widget the dot runs from 3 to 27 on
// both axes.
QRectF VColorDot::dotRect() const {
    const QPointF c = QRectF(rect()).center();
    return QRectF(c.x() - 12, c.y() - 12, 24, 24);
}

// The whole rectangle takes clicks, including the ring's room and the corners outside the disc.
bool VColorDot::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void VColorDot::enterEvent(QEnterEvent* e) {
    hovering_ = true;
    scale_.animateTo(targetScale(), Springs::pop());
    QAbstractButton::enterEvent(e);
}

void VColorDot::leaveEvent(QEvent* e) {
    hovering_ = false;
    scale_.animateTo(targetScale(), Springs::pop());
    QAbstractButton::leaveEvent(e);
}

void VColorDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    const QRectF dot = dotRect();
    const double s = scale_.value();
    // Moving the centre to the origin and back makes the scale act about the dot's centre; a plain
    // scale would push the dot down and to the right.
    p.translate(dot.center());
    p.scale(s, s);
    p.translate(-dot.center());
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(dot);
    p.setPen(QPen(withOpacity(t.ink, t.studio ? 0.15 : 0.1), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(strokeInset(dot, 1));
    if (selected_) {
        // A 30-point ring, its outer edge 3 points outside the dot.
        p.setPen(QPen(t.studio ? t.accent : t.ink, 2));
        p.drawEllipse(strokeInset(dot.adjusted(-3, -3, 3, 3), 2));
    }
}

// ---- VSwatchTile

VSwatchTile::VSwatchTile(const QString& name, bool selected, double height, Painter fill, std::function<void()> action,
                         QWidget* parent)
    : QAbstractButton(parent),
      name_(name),
      selected_(selected),
      height_(height),
      fill_(std::move(fill)),
      action_(std::move(action)),
      scale_(this, selected ? 1.05 : 1.0),
      caption_(this, 0) {
    // The focus ring runs outside the selection rings of the grown tile.
    KeyboardFocus::attach(this, [this] {
        // Reads the current scale, so the ring fits the tile as it is when called. A 64 x 40 tile
        // at 1.05 is 67.2 x 42, and the outline around it 73.2 x 48.
        const QRectF tile = tileRect();
        const double s = scale_.value();
        const QSizeF grown = tile.size() * s;
        const QRectF scaled(tile.center() - QPointF(grown.width() / 2, grown.height() / 2), grown);
        return continuousRoundedRect(scaled.adjusted(-3, -3, 3, 3), cornerRadius() + 3);
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    // The caption may be elided on a narrow tile, so the tooltip carries the full name.
    setToolTip(name);
    setText(name);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
    repaintOnThemeChange(this);
}

// The returned painter keeps its own copy of the brush. It fills a plain rectangle; the rounded
// corners come from the clip set in paintEvent().
VSwatchTile::Painter VSwatchTile::brushFill(const QBrush& brush) {
    // A gradient in object mode spans the tile.
    return [brush](QPainter& p, const QRectF& r) { p.fillRect(r, brush); };
}

VSwatchTile::Painter VSwatchTile::imageFill(const QImage& image) {
    return [image](QPainter& p, const QRectF& r) {
        if (image.isNull()) return;
        // Fill the tile, cutting what overflows.
        QSizeF s = image.size();
        // The larger of the two ratios is used. A 200 x 100 image on a 64 x 40 tile is scaled by
        // 0.4 to 80 x 40 and centred, so the clip in paintEvent() cuts 8 from each side.
        s.scale(r.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height());
        p.drawImage(target, image);
    };
}

void VSwatchTile::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    // A tile that is deselected under the pointer stays at 1.05, since hovering asks for the same
    // scale.
    scale_.jumpTo(targetScale());
    Accessible::checkedChanged(this);
}

namespace {
// Has to equal the grown scale in targetScale() and in the constructor, or the room kept around
// the tile no longer fits its rings.
constexpr double kTileGrowth = 1.05;
constexpr double kRingReach = 3;
// What the grown ring reaches beyond the grown tile, plus a pixel for its smoothed edge.
constexpr double kFixedRoom = kTileGrowth * kRingReach + 1;
}  // namespace

// Half of the growth falls on each side. For an extent of 64 that is 1.6, plus the fixed 1.05 x 3
// + 1 = 4.15, giving 5.75.
double VSwatchTile::roomAround(double extent) { return (kTileGrowth - 1) / 2 * extent + kFixedRoom; }

QRectF VSwatchTile::tileRect() const {
    // Widget extent = tile extent + 2 x roomAround(tile extent), solved for the tile.
    const auto fit = [](double widgetExtent) { return std::max(0.0, (widgetExtent - 2 * kFixedRoom) / kTileGrowth); };
    // The widget extent is 1.05 x tile + 8.3, so a widget 76 wide holds a tile of (76 - 8.3) /
    // 1.05, about 64.5. A widget too small for the fixed room gives 0, not a negative size.
    const double w = fit(width());
    // The width takes what the layout gives, but the height stops at height_ and shrinks only if
    // the widget is too low.
    const double h = std::min(height_, fit(height()));
    const QPointF c = QRectF(rect()).center();
    return QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
}

QSize VSwatchTile::sizeHint() const {
    // A negative height counts as 0. For a height of 40 the hint is 64 + 11.5 = 75.5 by 40 + 10.3
    // = 50.3, rounded up to 76 x 51.
    const double w = 64, h = std::max(0.0, height_);
    return QSize(int(std::ceil(w + 2 * roomAround(w))), int(std::ceil(h + 2 * roomAround(h))));
}

// The width may shrink until almost no tile is left (8.3 rounded up to 9), while the height keeps
// its full hint.
QSize VSwatchTile::minimumSizeHint() const { return QSize(int(std::ceil(2 * kFixedRoom)), sizeHint().height()); }

// A selected tile is already at 1.05, so hovering it only fades in the caption.
void VSwatchTile::enterEvent(QEnterEvent* e) {
    hovering_ = true;
    scale_.animateTo(targetScale(), Springs::pop());
    caption_.animateTo(1, Springs::pop());
    QAbstractButton::enterEvent(e);
}

void VSwatchTile::leaveEvent(QEvent* e) {
    hovering_ = false;
    scale_.animateTo(targetScale(), Springs::pop());
    caption_.animateTo(0, Springs::pop());
    QAbstractButton::leaveEvent(e);
}

void VSwatchTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const Tokens t = tokensFor(this);
    const QRectF tile = tileRect();
    const double r = cornerRadius();
    const double s = scale_.value();
    p.translate(tile.center());
    p.scale(s, s);
    p.translate(-tile.center());

    const QPainterPath shape = continuousRoundedRect(tile, r);
    p.save();
    p.setClipPath(shape);
    // The preview is given the resting rectangle, with scale and clip already set on the painter.
    // Painter state it changes lasts at most until the restore below, so it cannot reach the
    // rings.
    if (fill_) fill_(p, tile);
    // A spring can run past its target, while opacity has to stay within 0 and 1.
    const double captionOpacity = std::clamp(caption_.value(), 0.0, 1.0);
    if (captionOpacity > 0) {
        const QFont f = DesignFonts::manrope(8, QFont::Medium);
        const QFontMetricsF fm(f);
        // Two pixels above and two below the text, taken off again for the text rectangle: a font
        // height of 11 gives a strip of 15.
        const double h = std::ceil(fm.height()) + 4;
        const QRectF strip(tile.left(), tile.bottom() - h, tile.width(), h);
        p.setOpacity(captionOpacity);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 115));
        p.drawPath(continuousRoundedRect(strip, 0, r));
        p.setFont(f);
        p.setPen(Qt::white);
        const QRectF text = strip.adjusted(3, 2, -3, -2);
        p.drawText(text, Qt::AlignCenter, fm.elidedText(name_, Qt::ElideRight, text.width()));
        p.setOpacity(1);
    }
    // The clip has to go before the rings are drawn, since they lie outside the tile and would be
    // cut away.
    p.restore();
    if (!selected_) {
        paintInkBorder(p, t, tile, r, t.studio ? QColor::fromRgbF(1, 1, 1, 0.1f) : withOpacity(t.ink, 0.3), 1);
    } else {
        // Two rings just outside the tile: a thin light one, then the heavy one.
        paintInkBorder(p, t, tile.adjusted(-1, -1, 1, 1), r + 1, t.studio ? t.card : QColor(Qt::white), 1);
        // The radius grows by the same 3 as the rectangle, which keeps the corners concentric. The
        // painter is still scaled, so the ring reaches 3 x 1.05 = 3.15 from the grown tile, as
        // kFixedRoom allows for.
        paintInkBorder(p, t, tile.adjusted(-3, -3, 3, 3), r + 3, t.studio ? t.accent : t.ink, 2);
    }
}

}  // namespace vantrel
