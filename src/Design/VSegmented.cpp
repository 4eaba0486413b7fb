#include "Design/VSegmented.h"

#include "Design/DesignFonts.h"
#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <cmath>

namespace vantrel {

namespace {
QFont segmentFont(bool studio) {
    return studio ? DesignFonts::manrope(11.5, QFont::DemiBold) : DesignFonts::geistMono(12, QFont::Bold);
}
}  // namespace

VSegmented::VSegmented(std::vector<Option> options, QVariant selection, double height, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), selection_(std::move(selection)), height_(height) {
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    lastStudio_ = studioChrome(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    KeyboardFocus::attach(
        this, [this] { return outline(); }, KeyboardFocus::Keys::arrows);
    repaintOnThemeChange(this);
}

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
    if (studioChrome(this)) {
        const double inner = std::max(0.0, width() - 4.0);
        const double w = std::max(0.0, (inner - 2.0 * (n - 1)) / n);
        for (int i = 0; i < n; ++i) out.emplace_back(2 + i * (w + 2), 2, w, height_ - 4);
        return out;
    }
    const QFontMetricsF fm(segmentFont(false));
    double x = 0;
    for (const auto& o : options_) {
        const double w = std::ceil(fm.horizontalAdvance(o.label)) + 24;
        out.emplace_back(x, 0, w, height_);
        x += w;
    }
    return out;
}

QSize VSegmented::sizeHint() const {
    const bool studio = studioChrome(this);
    const QFontMetricsF fm(segmentFont(studio));
    double w = 0;
    for (const auto& o : options_) w += std::ceil(fm.horizontalAdvance(o.label)) + (studio ? 20 : 24);
    if (studio) w += 4 + 2.0 * std::max(0, count() - 1);
    return {int(std::ceil(w)), int(std::ceil(height_))};
}

QSize VSegmented::minimumSizeHint() const { return studioChrome(this) ? QSize(0, int(height_)) : sizeHint(); }

bool VSegmented::event(QEvent* e) {
    if (e->type() == QEvent::Polish || e->type() == QEvent::ParentChange || e->type() == studioChromeChangeEvent()) {
        const bool studio = studioChrome(this);
        if (studio != lastStudio_ || e->type() == QEvent::Polish) {
            lastStudio_ = studio;
            // Studio segments share the width offered; live ones hug their labels.
            setSizePolicy(studio ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
        }
    }
    return QWidget::event(e);
}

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
    if (e->button() == Qt::LeftButton && i >= 0 && i == pressed_) choose(i);
    pressed_ = -1;
}

void VSegmented::choose(int index) {
    if (index < 0 || index >= count() || !isEnabled()) return;
    const QVariant value = options_[size_t(index)].value;
    setSelection(value);
    emit selectionChanged(value);
    if (onSelect_) onSelect_(value);
}

void VSegmented::keyPressEvent(QKeyEvent* e) {
    int current = -1;
    for (int i = 0; i < count() && current < 0; ++i)
        if (isSelected(i)) current = i;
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
    if (next != current) choose(next);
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
            const QRectF textRect = r.adjusted(10, 0, -10, 0);
            p.drawText(textRect, Qt::AlignCenter,
                       QFontMetricsF(p.font()).elidedText(options_[size_t(i)].label, Qt::ElideRight, textRect.width()));
        }
        return;
    }
    if (rects.empty()) return;
    const QRectF bar(0, 0, rects.back().right(), height_);
    p.save();
    p.setClipPath(continuousRoundedRect(bar, 6));
    p.fillRect(bar, t.card);
    p.setFont(segmentFont(false));
    for (int i = 0; i < count(); ++i) {
        const QRectF r = rects[size_t(i)];
        const bool sel = isSelected(i);
        p.fillRect(r, sel ? t.accent : hovered_ == i ? t.accentSoft : t.card);
        if (i > 0) p.fillRect(QRectF(r.left(), r.top(), 1, r.height()), t.ink);
        p.setPen(sel ? t.onAccent : t.ink);
        p.drawText(r, Qt::AlignCenter, options_[size_t(i)].label);
    }
    p.restore();
    paintInkBorder(p, t, bar, 6, std::nullopt, 1);
}

}  // namespace vantrel
