/*
 * Turns pointer, keyboard and screen reader input into a number in a range, and draws the track
 * and thumb that show it. Each input is converted with SliderMath and ends in write, which stores
 * the value, repaints and tells the listeners; setValue takes the owner's value without calling
 * them back. User edits are bracketed by onEditingChanged_ true and false, and a drag stays open
 * in dragging_ until endDrag or the destructor closes it. Hover and drag share grow_, which sizes
 * the thumb. A row stacks a header above a slider, and the header reads its value text from the
 * row whenever it paints.
 */
#include "Design/VSlider.h"

#include "Design/OpacityLayer.h"

#include "Design/DesignFonts.h"
#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>
#include <cmath>

namespace vantrel {

namespace {
constexpr double kHeight = 22;
// Room around the 22-point frame: the grown thumb and the live shadow two points
// right and down of it.
const QMarginsF kOverhang(2, 1, 3, 2);
}  // namespace

// The span is kept at 1e-7 or more so that an empty range does not divide by zero. Not-a-number is
// tested before the clamp, which would pass it through. For example, 3 in 0…4 gives 0.75, and 9
// gives 1.
double SliderMath::fraction(double value, double lower, double upper) {
    const double span = std::max(upper - lower, 1e-7);
    const double f = (value - lower) / span;
    if (std::isnan(f)) return 0;
    return std::clamp(f, 0.0, 1.0);
}

// Steps are counted from lower, not from zero: with lower 1 and step 0.5, 2.3 is 2.6 steps up,
// rounds to 3 and gives 2.5. Clamping comes last because rounding can pass the end: in 0…10 with
// step 4, 10 rounds to 12 and is brought back to 10, a value off the step grid.
double SliderMath::snap(double v, double lower, double upper, std::optional<double> step) {
    if (step && *step > 0) v = lower + *step * std::round((v - lower) / *step);
    if (std::isnan(v)) return lower;
    return std::min(upper, std::max(lower, v));
}

// The thumb's centre can only travel width minus thumb, starting half a thumb in. With width 118
// and thumb 18, x = 59 gives (59 - 9) / 100 = 0.5, and any x up to 9 gives the lower bound.
double SliderMath::valueAt(double x, double width, double thumb, double lower, double upper,
                           std::optional<double> step) {
    const double w = std::max(width, 1.0);
    double p = (x - thumb / 2) / (w - thumb);
    // A slider exactly as wide as its thumb gives 0 / 0 when x is at the thumb's centre; that
    // counts as the start.
    if (std::isnan(p)) p = 0;
    p = std::clamp(p, 0.0, 1.0);
    const double span = std::max(upper - lower, 1e-7);
    return snap(lower + span * p, lower, upper, step);
}

// ---- VSlider

VSlider::VSlider(double value, double lower, double upper, std::optional<double> step, QWidget* parent)
    : QWidget(parent), value_(value), lower_(lower), upper_(upper), step_(step), grow_(this, 0) {
    // The focus outline is handed over as a function, so it can be worked out from the frame's
    // current size.
    KeyboardFocus::attach(
        this, [this] { return Pill{}.path(frameRect()); }, KeyboardFocus::Keys::arrows);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    // Moves without a button reach the slider too: one during a drag means its release went elsewhere.
    setMouseTracking(true);
    repaintOnThemeChange(this);
}

// The owner's path: neither valueEdited nor onChange_ fires, so an owner may call this from its
// own change callback without a loop. The value is stored as given, without snapping or clamping;
// only the drawing clamps it.
void VSlider::setValue(double value) {
    if (value == value_) return;
    value_ = value;
    update();
    Accessible::valueChanged(this, value_);
}

// A step of 0 stands for no step, whether it is absent or not positive.
std::optional<AccessibleControl::Range> VSlider::accessibleRange() const {
    return Range{value_, lower_, upper_, step_ && *step_ > 0 ? *step_ : 0};
}

void VSlider::setAccessibleValue(double v) {
    if (onEditingChanged_) onEditingChanged_(true);
    write(SliderMath::snap(v, lower_, upper_, step_));
    if (onEditingChanged_) onEditingChanged_(false);
}

// The stored value is left alone. With value 8, a new range of 0…5 draws the thumb at the end
// while value() still returns 8 until the next edit or setValue.
void VSlider::setRange(double lower, double upper) {
    lower_ = lower, upper_ = upper;
    update();
}

QRectF VSlider::frameRect() const { return QRectF(rect()).marginsRemoved(kOverhang); }

// The inverse of valueAt without the half thumb, since this is the thumb's left edge: a frame 100
// wide with a thumb of 14 at half the range gives 43.
double VSlider::thumbOffset() const {
    const double t = SliderMath::thumbDiameter(studioChrome(this));
    const double w = std::max(frameRect().width(), 1.0);
    return (w - t) * SliderMath::fraction(value_, lower_, upper_);
}

QSize VSlider::sizeHint() const {
    // The overhang is added to the frame on both axes: 160 + 5 wide and 22 + 3 high.
    return QSize(160 + int(kOverhang.left() + kOverhang.right()), int(kHeight + kOverhang.top() + kOverhang.bottom()));
}

QSize VSlider::minimumSizeHint() const { return QSize(40, sizeHint().height()); }

void VSlider::setDragging(bool d) {
    if (d == dragging_) return;
    dragging_ = d;
    // Letting go while the pointer is still over the slider keeps the thumb grown; leaveEvent
    // shrinks it later.
    grow_.animateTo(dragging_ || hovering_ ? 1 : 0, Springs::easeOut012());
}

// The single way out for user edits. The value is stored before anyone is told, so a listener that
// reads value() gets the new one. There is no test for an unchanged value, so a drag inside one
// step reports the same number again.
void VSlider::write(double v) {
    value_ = v;
    update();
    Accessible::valueChanged(this, v);
    emit valueEdited(v);
    if (onChange_) onChange_(v);
}

// The first call opens the edit before it writes, so the owner hears true ahead of the first
// value, and dragging() already holds by then.
void VSlider::dragTo(double xInWidget) {
    if (!dragging_) {
        setDragging(true);
        if (onEditingChanged_) onEditingChanged_(true);
    }
    const QRectF f = frameRect();
    // The pointer position is relative to the widget, while valueAt counts from the frame, so the
    // left overhang is taken off.
    write(SliderMath::valueAt(xInWidget - f.left(), f.width(), SliderMath::thumbDiameter(studioChrome(this)), lower_,
                              upper_, step_));
}

// Clears the flag directly instead of through endDrag, so that no animation starts on a slider
// being destroyed.
VSlider::~VSlider() {
    if (!dragging_) return;
    dragging_ = false;
    if (onEditingChanged_) onEditingChanged_(false);
}

// May be called at any time: without a drag it does nothing, so several ends of the same drag
// report false once. The flag is cleared before the callback, so a callback that hides the slider
// does not end the drag twice.
void VSlider::endDrag() {
    if (!dragging_) return;
    setDragging(false);
    if (onEditingChanged_) onEditingChanged_(false);
}

// A drag still open is closed before the new one starts; otherwise dragTo would see dragging_ set
// and the owner would get no true for this press.
void VSlider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    endDrag();  // the release of the last press never came
    // No minimum distance: the press itself moves the thumb.
    dragTo(e->position().x());
}

void VSlider::mouseMoveEvent(QMouseEvent* e) {
    // With mouse tracking on, plain hover moves arrive too and stop here.
    if (!dragging_) return;
    if (e->buttons() & Qt::LeftButton) dragTo(e->position().x());
    else endDrag();  // released where this slider never heard of it
}

void VSlider::mouseReleaseEvent(QMouseEvent* e) {
    // A left release without a drag goes to the base class, for example when deactivation has
    // already ended it.
    if (e->button() != Qt::LeftButton || !dragging_) return QWidget::mouseReleaseEvent(e);
    endDrag();
}

void VSlider::hideEvent(QHideEvent* e) {
    // A drag cut short by the slider going away still ends its edit.
    endDrag();
    QWidget::hideEvent(e);
}

void VSlider::changeEvent(QEvent* e) {
    // Another window took the pointer and the keyboard: the release goes there.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow()) endDrag();
    QWidget::changeEvent(e);
}

void VSlider::keyPressEvent(QKeyEvent* e) {
    const double span = std::max(upper_ - lower_, 1e-7);
    // Without a step, one key press moves a hundredth of the range: 0.5 in 0…50.
    const double by = step_ && *step_ > 0 ? *step_ : span / 100;
    double v = value_;
    switch (e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down: v = SliderMath::snap(value_ - by, lower_, upper_, step_); break;
        case Qt::Key_Right:
        case Qt::Key_Up: v = SliderMath::snap(value_ + by, lower_, upper_, step_); break;
        // The lower bound is where steps are counted from, so it needs no snapping. The upper end
        // may lie off the grid: in 0…10 with step 3, End gives 9.
        case Qt::Key_Home: v = lower_; break;
        case Qt::Key_End: v = SliderMath::snap(upper_, lower_, upper_, step_); break;
        default: return QWidget::keyPressEvent(e);
    }
    // One key press is one whole edit.
    if (onEditingChanged_) onEditingChanged_(true);
    // Written even when the value did not move, so a key pressed at the limit still counts as an
    // edit.
    write(v);
    if (onEditingChanged_) onEditingChanged_(false);
}

void VSlider::enterEvent(QEnterEvent* e) {
    hovering_ = true;
    grow_.animateTo(1, Springs::easeOut012());
    QWidget::enterEvent(e);
}

void VSlider::leaveEvent(QEvent* e) {
    hovering_ = false;
    // A drag may leave the widget, and the thumb stays grown until endDrag.
    grow_.animateTo(dragging_ ? 1 : 0, Springs::easeOut012());
    QWidget::leaveEvent(e);
}

void VSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled, the whole slider is drawn at half opacity as one picture.
    paintWithOpacity(painter, this, isEnabled() ? 1.0 : 0.5, [&](QPainter& p) {
        const Tokens t = tokensFor(this);
        const QRectF f = frameRect();
        const double w = std::max(f.width(), 1.0);
        const double d = SliderMath::thumbDiameter(t.studio);
        const double off = thumbOffset();
        const double cy = f.top() + kHeight / 2;
        // Values a little above 1 are let through, which limits the thumb's scale to 1.144 here
        // and 1.12 in the Studio look.
        const double g = std::clamp(grow_.value(), 0.0, 1.2);
        if (!t.studio) {
            const QRectF track(f.left(), cy - 4, w, 8);
            p.setPen(Qt::NoPen);
            p.setBrush(t.card);
            p.drawPath(Pill{}.path(track));
            p.setPen(QPen(t.ink, 1));
            p.setBrush(Qt::NoBrush);
            p.drawPath(Pill{0.5}.path(track));
            const double s = 1 + 0.12 * g;
            const QRectF thumb(f.left() + off, cy - d / 2, d, d);
            const QPointF c = thumb.center();
            const QRectF scaled(c.x() - d * s / 2, c.y() - d * s / 2, d * s, d * s);
            p.setPen(Qt::NoPen);
            p.setBrush(t.shadow);
            p.drawEllipse(scaled.translated(2, 2));
            p.setBrush(t.accent);
            p.drawEllipse(scaled);
            const double lw = 1.5;
            // The outline's width grows with the thumb, so its proportions hold during the
            // animation.
            p.setPen(QPen(t.ink, lw * s));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(strokeInset(scaled, lw * s));
            return;
        }
        const QRectF track(f.left(), cy - 2, w, 4);
        p.setPen(Qt::NoPen);
        // The track brightens from 12 % to 18 % white; the second clamp keeps values above 1 out
        // of the colour.
        p.setBrush(QColor::fromRgbF(1, 1, 1, float(0.12 + 0.06 * std::clamp(g, 0.0, 1.0))));
        p.drawPath(Pill{}.path(track));
        p.setBrush(t.accent);
        // The filled part ends under the thumb's centre: 7 + 50 = 57 on a frame 114 wide at half
        // the range. It is never shorter than the track's height of 4.
        p.drawPath(Pill{}.path(QRectF(f.left(), cy - 2, std::max(4.0, d / 2 + off), 4)));
        const double s = 1 + 0.1 * g;
        const QPointF c(f.left() + off + d / 2, cy);
        const QRectF scaled(c.x() - d * s / 2, c.y() - d * s / 2, d * s, d * s);
        // Soft shadow: black 40 %, radius 2, one point down.
        for (int i = 2; i >= 1; --i) {
            // Two translucent ellipses, grown by 1.2 and then 0.6, overlap towards the middle and
            // so imitate a soft edge.
            p.setBrush(QColor(0, 0, 0, 45));
            p.drawEllipse(scaled.translated(0, 1).adjusted(-i * 0.6, -i * 0.6, i * 0.6, i * 0.6));
        }
        p.setBrush(Qt::white);
        p.drawEllipse(scaled);
        p.setPen(QPen(t.card, 2 * s));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(strokeInset(scaled, 2 * s));
    });
}

// ---- VSliderRow

namespace {

// Draws the caption and value text above the slider. It holds only the caption and asks the row
// for the value text, so a changed text needs just a repaint.
class SliderRowHeader : public QWidget {
public:
    SliderRowHeader(VSliderRow* row) : QWidget(row), row_(row) {}
    QString label;
    // The fonts here must match those in paintEvent, or the measured width no longer fits what is
    // drawn. The 8 is the gap between the two texts.
    QSize sizeHint() const override {
        const bool studio = studioChrome(this);
        const QFontMetricsF a(DesignFonts::manrope(studio ? 11 : 12, QFont::Normal));
        const QFontMetricsF b(studio ? DesignFonts::geistMono(10.5, QFont::Medium)
                                     : DesignFonts::manrope(12, QFont::Medium));
        return QSize(int(a.horizontalAdvance(label) + 8 + b.horizontalAdvance(row_->valueText())),
                     int(std::ceil(std::max(a.height(), b.height()))));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (!isEnabled()) p.setOpacity(0.5);
        const Tokens t = tokensFor(this);
        const QFont lf = DesignFonts::manrope(t.studio ? 11 : 12, QFont::Normal);
        const QFont vf =
            t.studio ? DesignFonts::geistMono(10.5, QFont::Medium) : DesignFonts::manrope(12, QFont::Medium);
        const double vw = QFontMetricsF(vf).horizontalAdvance(row_->valueText());
        p.setFont(vf);
        p.setPen(t.studio ? withOpacity(t.ink, 0.85) : t.ink);
        // Lined up with the slider's 22-point frame, not its overhang.
        const QRectF r = QRectF(rect()).adjusted(2, 0, -3, 0);
        p.drawText(QRectF(r.right() - vw - 1, 0, vw + 1, height()), Qt::AlignRight | Qt::AlignVCenter,
                   row_->valueText());
        p.setFont(lf);
        p.setPen(t.muted);
        // The value text takes its width first and the caption gets the rest, shortened with an
        // ellipsis if needed: 195 wide with a value of 30 leaves 157. The floor of 0 covers a row
        // too narrow for both.
        const double lw = std::max(0.0, r.width() - vw - 8);
        p.drawText(QRectF(r.left(), 0, lw, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(lf).elidedText(label, Qt::ElideRight, lw));
    }

private:
    VSliderRow* row_;
};

}  // namespace

VSliderRow::VSliderRow(const QString& label, const QString& valueText, double value, double lower, double upper,
                       std::optional<double> step, QWidget* parent)
    : QWidget(parent), label_(label), valueText_(valueText) {
    auto* header = new SliderRowHeader(this);
    header->label = label;
    header_ = header;
    slider_ = new VSlider(value, lower, upper, step, this);
    // The slider speaks for the row: its caption is the name, the text the value.
    slider_->setAccessibleName(label);
    slider_->setValueText(valueText);
    Accessible::setDecorative(header_);
    auto* layout = new QVBoxLayout(this);
    // The slider keeps room for its thumb's growth; the header lines up with its frame.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);  // 6 between header and track; the slider's overhang adds 1
    layout->addWidget(header_);
    layout->addWidget(slider_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

// Changes the text only, not the number, so the owner calls it along with the slider's value
// changes. The slider gets a copy for screen readers.
void VSliderRow::setValueText(const QString& text) {
    valueText_ = text;
    slider_->setValueText(text);
    header_->update();
}

}  // namespace vantrel
