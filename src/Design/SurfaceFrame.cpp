/*
 * Paints a frame in two layers around its children: the frame itself draws the shadow and the card
 * fill beneath them, and a transparent child widget draws the outlines above them. Both layers
 * read the same style and surface rectangle. The overlay has to cover the whole frame and stay
 * topmost, which the resize and child events see to.
 */
#include "Design/SurfaceFrame.h"

#include "Design/AccessibleControl.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>
#include <cmath>

namespace vantrel {

namespace {

// Draws the frame's outlines over its children; clicks pass through.
class FrameOutline : public QWidget {
public:
    explicit FrameOutline(SurfaceFrame* frame) : QWidget(frame), frame_(frame) {
        Accessible::setDecorative(this);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    // The overlay has the frame's size and origin, so the frame's surface rectangle can be used
    // here unchanged. With both a card and an ink border set, the ink border lands on top.
    void paintEvent(QPaintEvent*) override {
        const Tokens t = tokensFor(this);
        const auto& s = frame_->style();
        const QRectF r = frame_->surfaceRect();
        QPainter p(this);
        if (s.card) paintInkBorder(p, t, r, s.card->radius, std::nullopt, 1);
        if (s.inkBorder) paintInkBorder(p, t, r, s.inkBorder->radius, s.inkBorder->color, s.inkBorder->width);
    }

private:
    SurfaceFrame* frame_;
};

}  // namespace

// The layout and the overlay must exist before setStyle(), which uses both. While they are being
// added `outline_` is still null, hence the check in event().
SurfaceFrame::SurfaceFrame(Style style, QWidget* parent) : QWidget(parent), style_(std::move(style)) {
    content_ = new QVBoxLayout(this);
    content_->setSpacing(0);
    outline_ = new FrameOutline(this);
    setStyle(style_);
    repaintOnThemeChange(this);
}

void SurfaceFrame::setStyle(Style style) {
    style_ = std::move(style);
    // Rounded up to whole pixels, as layout margins are integers: an offset of 4.5 reserves 5, a
    // negative one 0. surfaceRect() must compute the same room, or content and surface would part.
    const int room = style_.pop ? int(std::ceil(std::max(0.0, style_.pop->offset))) : 0;
    content_->setContentsMargins(0, 0, room, room);
    update();
    outline_->update();
}

// Leaves the margins alone, so toggling the shadow repaints without moving the content. Without a
// pop in the style it does nothing.
void SurfaceFrame::setPopVisible(bool visible) {
    if (!style_.pop || style_.pop->visible == visible) return;
    style_.pop->visible = visible;
    update();
}

QRectF SurfaceFrame::surfaceRect() const {
    const double room = style_.pop ? std::ceil(std::max(0.0, style_.pop->offset)) : 0;
    return QRectF(0, 0, width() - room, height() - room);
}

bool SurfaceFrame::event(QEvent* e) {
    // A new child is stacked above its siblings and would cover the outlines.
    if (e->type() == QEvent::ChildAdded && outline_) outline_->raise();
    return QWidget::event(e);
}

void SurfaceFrame::resizeEvent(QResizeEvent*) {
    outline_->setGeometry(rect());
    outline_->raise();
}

void SurfaceFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    const QRectF r = surfaceRect();
    // The shadow goes first so that the card fill covers the part they share.
    if (style_.pop) paintPopShadow(p, t, r, style_.pop->offset, style_.pop->radius, style_.pop->visible);
    if (style_.card) {
        p.setPen(Qt::NoPen);
        p.setBrush(style_.card->fill.value_or(t.card));
        p.drawPath(continuousRoundedRect(r, style_.card->radius));
    }
}

}  // namespace vantrel
