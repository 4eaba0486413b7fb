/*
 * Lays out, paints and handles input for a row of segments. segmentRects() recomputes the geometry
 * from the labels, font and width on each call, and painting, hit testing and accessible parts all
 * use it, so they agree. Clicks, keys and accessibility presses end in choose(), which stores the
 * value, then emits the signal, then calls the callback. A direct setSelection() stores and
 * repaints but runs neither of those two. lastStudio_ remembers the look for which the size policy
 * was last set.
 */
#include "Design/VSegmented.h"

#include "Design/DesignFonts.h"
#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtCore/QEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {
QFont segmentFont(bool studio) {
    return studio ? DesignFonts::manrope(11.5, QFont::DemiBold) : DesignFonts::geistMono(12, QFont::Bold);
}
// Room beside each label: the usual padding, and the least a narrow column
// leaves before a label is cut.
constexpr double kLivePadding = 24, kStudioPadding = 20, kLeastPadding = 8;
// The gaps of the Studio track: 2 points at each end and between segments.
double studioGaps(int n) { return 4 + 2.0 * std::max(0, n - 1); }

// Where a label is drawn in its segment: the usual inset while there is room,
// less when the segment had to give up padding.
QRectF labelRect(const QRectF& segment, double labelWidth, double inset) {
    // Live labels normally get 12 a side. A 40-wide label in a 48-wide segment gets (48 - 40) / 2
    // = 4, and a label wider than its segment gets 2, leaving the rest to elision.
    const double side = std::clamp((segment.width() - labelWidth) / 2, 2.0, inset);
    return segment.adjusted(side, 0, -side, 0);
}
}  // namespace

std::vector<double> VSegmented::labelWidths(bool studio) const {
    const QFontMetricsF fm(segmentFont(studio));
    std::vector<double> out;
    for (const auto& o : options_) out.push_back(std::ceil(fm.horizontalAdvance(o.label)));
    return out;
}

VSegmented::VSegmented(std::vector<Option> options, QVariant selection, double height, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), selection_(std::move(selection)), height_(height) {
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    lastStudio_ = studioChrome(this);
    followLook();
    KeyboardFocus::attach(
        this, [this] { return outline(); }, KeyboardFocus::Keys::arrows);
    repaintOnThemeChange(this);
}

// selection_ is left alone, so a value absent from the new options simply shows no chosen segment.
void VSegmented::setOptions(std::vector<Option> options) {
    options_ = std::move(options);
    if (hovered_ >= count()) hovered_ = -1;
    updateGeometry();
    update();
}

void VSegmented::setSelection(const QVariant& value) {
    if (value == selection_) return;
    const QVariant before = selection_;
    selection_ = value;
    update();
    for (int i = 0; i < count(); ++i)
        if (options_[size_t(i)].value == before || options_[size_t(i)].value == value)
            Accessible::partCheckedChanged(this, i);
}

QPainterPath VSegmented::outline() const {
    if (studioChrome(this)) return continuousRoundedRect(QRectF(0, 0, width(), height_), 10);
    const auto rects = segmentRects();
    const double w = rects.empty() ? width() : rects.back().right();
    return continuousRoundedRect(QRectF(0, 0, w, height_), 6);
}

AccessibleControl::Part VSegmented::accessiblePart(int index) const {
    Part part;
    if (index < 0 || index >= count()) return part;
    part.role = QAccessible::RadioButton;
    part.name = options_[size_t(index)].label;
    part.checked = isSelected(index);
    const auto rects = segmentRects();
    part.rect = rects[size_t(index)];
    return part;
}

bool VSegmented::isSelected(int index) const {
    return index >= 0 && index < count() && options_[size_t(index)].value == selection_;
}

std::vector<QRectF> VSegmented::segmentRects() const {
    std::vector<QRectF> out;
    const int n = count();
    if (n == 0) return out;
    const std::vector<double> labels = labelWidths(studioChrome(this));
    double sum = 0, widest = 0;
    for (double w : labels) sum += w, widest = std::max(widest, w);
    if (studioChrome(this)) {
        // Equal segments while the widest label keeps its padding; in less
        // room each segment hugs its label and the padding is shared out.
        const double inner = std::max(0.0, width() - studioGaps(n));
        // With labels of 30, 40 and 50 and a width of 188, the gaps take 8 and inner is 180. Equal
        // segments would be 60, less than 50 + 20, so share is (180 - 120) / 3 = 20 and the
        // segments are 50, 60 and 70 wide at x = 2, 54 and 116, ending at 186 with 2 left.
        const bool equal = inner / n >= widest + kStudioPadding;
        const double share = std::max(0.0, (inner - sum) / n);
        double x = 2;
        for (int i = 0; i < n; ++i) {
            const double w = equal ? inner / n : labels[size_t(i)] + share;
            out.emplace_back(x, 2, w, height_ - 4);
            x += w + 2;
        }
        return out;
    }
    // Each segment hugs its label; a narrower control gives up padding first.
    const double padding = width() >= sum + n * kLivePadding ? kLivePadding : std::max(0.0, (width() - sum) / n);
    // For labels of 30, 40 and 50, a width of 192 or more gives each the full 24 and the bar stays
    // 192 wide; at 150 the padding is 30 / 3 = 10 and the segments are 40, 50 and 60.
    double x = 0;
    for (int i = 0; i < n; ++i) {
        const double w = labels[size_t(i)] + padding;
        out.emplace_back(x, 0, w, height_);
        x += w;
    }
    return out;
}

QSize VSegmented::sizeHint() const {
    const bool studio = studioChrome(this);
    double w = 0;
    for (double label : labelWidths(studio)) w += label + (studio ? kStudioPadding : kLivePadding);
    if (studio) w += studioGaps(count());
    return {int(std::ceil(w)), int(std::ceil(height_))};
}

// Counts 8 per label instead of the usual padding. At this width labelRect() still leaves about 4
// on each side, so no label is cut yet.
QSize VSegmented::minimumSizeHint() const {
    const bool studio = studioChrome(this);
    double w = 0;
    for (double label : labelWidths(studio)) w += label + kLeastPadding;
    if (studio) w += studioGaps(count());
    return {int(std::ceil(w)), int(std::ceil(height_))};
}

void VSegmented::followLook() {
    // Studio segments share the width offered; live ones hug their labels,
    // giving up padding in a narrow column. A caller's own policy, set after
    // construction, stays until the look changes.
    setSizePolicy(lastStudio_ ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
}

bool VSegmented::event(QEvent* e) {
    if (e->type() == QEvent::Polish || e->type() == QEvent::ParentChange || e->type() == studioChromeChangeEvent()) {
        const bool studio = studioChrome(this);
        // Comparing with the last look preserves a policy set by the caller when reparenting or
        // polishing leaves the look unchanged. lastStudio_ must be updated first, since
        // followLook() reads it.
        if (studio != lastStudio_) {
            lastStudio_ = studio;
            followLook();
            updateGeometry();
        }
    }
    return QWidget::event(e);
}

// Gives -1 in the gaps between Studio segments and around them. QRectF::contains() includes the
// edges, so a point shared by two live segments goes to the left one.
int VSegmented::indexAt(QPointF pos) const {
    const auto rects = segmentRects();
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(pos)) return int(i);
    return -1;
}

void VSegmented::mouseMoveEvent(QMouseEvent* e) {
    const int i = indexAt(e->position());
    if (i != hovered_) {
        hovered_ = i;
        update();
    }
}

void VSegmented::leaveEvent(QEvent*) {
    hovered_ = -1;
    update();
}

void VSegmented::mousePressEvent(QMouseEvent* e) {
    pressed_ = e->button() == Qt::LeftButton ? indexAt(e->position()) : -1;
}

void VSegmented::mouseReleaseEvent(QMouseEvent* e) {
    const int i = indexAt(e->position());
    // A click needs press and release on the same segment. Testing i >= 0 matters because a press
    // and a release that both miss the segments would match as -1.
    if (e->button() == Qt::LeftButton && i >= 0 && i == pressed_) choose(i);
    pressed_ = -1;
}

// Choosing the segment that is already chosen still notifies, because only setSelection() returns
// early. Listeners run once selection_ holds the new value. The enabled check matters for
// accessibility presses, which get here without a mouse or key event.
void VSegmented::choose(int index) {
    if (index < 0 || index >= count() || !isEnabled()) return;
    // A copy, so it stays valid if a listener replaces options_ through setOptions().
    const QVariant value = options_[size_t(index)].value;
    setSelection(value);
    emit selectionChanged(value);
    if (onSelect_) onSelect_(value);
}

void VSegmented::keyPressEvent(QKeyEvent* e) {
    int current = -1;
    for (int i = 0; i < count() && current < 0; ++i)
        if (isSelected(i)) current = i;
    // With nothing chosen, Left and Up pick the last segment, Right and Down the first; otherwise
    // movement stops at the ends without wrapping. On an empty control next can become 0, which
    // choose() rejects.
    int next = current;
    switch (e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: next = current < 0 ? count() - 1 : std::max(0, current - 1); break;
        case Qt::Key_Right:
        case Qt::Key_Down: next = current < 0 ? 0 : std::min(count() - 1, current + 1); break;
        case Qt::Key_Home: next = 0; break;
        case Qt::Key_End: next = count() - 1; break;
        default: return QWidget::keyPressEvent(e);
    }
    // The selection follows the keys, as in a group of radio buttons.
    if (next != current) KeyboardFocus::moveChoice(this, [this, next] { choose(next); });
}

void VSegmented::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    const auto rects = segmentRects();
    if (t.studio) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.well);
        p.drawPath(continuousRoundedRect(QRectF(0, 0, width(), height_), 10));
        p.setFont(segmentFont(true));
        for (int i = 0; i < count(); ++i) {
            const QRectF r = rects[size_t(i)];
            const bool sel = isSelected(i);
            if (sel) {
                // Soft shadow: black 25 %, radius 1, one point down.
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0, 0, 0, 40));
                p.drawPath(continuousRoundedRect(r.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5), 8));
                p.setBrush(t.card);
                p.drawPath(continuousRoundedRect(r, 8));
                paintInkBorder(p, t, r, 8, t.line, 1);
            }
            p.setPen(sel ? t.accent : hovered_ == i ? t.ink : t.muted);
            const QString& label = options_[size_t(i)].label;
            const QFontMetricsF fm(p.font());
            const QRectF textRect = labelRect(r, fm.horizontalAdvance(label), kStudioPadding / 2);
            p.drawText(textRect, Qt::AlignCenter, fm.elidedText(label, Qt::ElideRight, textRect.width()));
        }
        return;
    }
    // rects.back() needs at least one segment; the Studio branch above paints its track even with
    // none.
    if (rects.empty()) return;
    const QRectF bar(0, 0, rects.back().right(), height_);
    p.save();
    // The clip trims the square segment fills to the bar's rounded corners. It is undone before
    // the border is painted, so the stroke is not cut by it.
    p.setClipPath(continuousRoundedRect(bar, 6));
    p.fillRect(bar, t.card);
    p.setFont(segmentFont(false));
    for (int i = 0; i < count(); ++i) {
        const QRectF r = rects[size_t(i)];
        const bool sel = isSelected(i);
        p.fillRect(r, sel ? t.accent : hovered_ == i ? t.accentSoft : t.card);
        if (i > 0) p.fillRect(QRectF(r.left(), r.top(), 1, r.height()), t.ink);
        p.setPen(sel ? t.onAccent : t.ink);
        const QString& label = options_[size_t(i)].label;
        const QFontMetricsF fm(p.font());
        const QRectF textRect = labelRect(r, fm.horizontalAdvance(label), kLivePadding / 2);
        p.drawText(textRect, Qt::AlignCenter, fm.elidedText(label, Qt::ElideRight, textRect.width()));
    }
    p.restore();
    paintInkBorder(p, t, bar, 6, std::nullopt, 1);
}

}  // namespace vantrel
