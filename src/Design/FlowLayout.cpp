/*
 * Fits Flow::arrange into Qt's layout protocol. Size queries and the final placement collect the
 * items' sizes anew and run the same arrangement, with the inner width where one is known and with
 * an open width for sizeHint. The layout owns its items from addItem until takeAt or its own
 * destruction.
 */
#include "Design/FlowLayout.h"

#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

namespace vantrel {

FlowLayout::FlowLayout(Flow::Rules rules, QWidget* parent) : QLayout(parent), rules_(rules) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // This frees the layout items only; a QWidgetItem does not own its widget.
    for (QLayoutItem* item : items_) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.push_back(item);
    invalidate();
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[size_t(index)] : nullptr;
}

// Ownership of the item passes to the caller. The null result for a bad index lets a loop over
// takeAt(0) end.
QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[size_t(index)];
    items_.erase(items_.begin() + index);
    invalidate();
    return item;
}

std::vector<QSizeF> FlowLayout::itemSizes() const {
    std::vector<QSizeF> sizes;
    sizes.reserve(items_.size());
    // An empty item, such as one for a hidden widget, still gets an entry, because setGeometry
    // uses one index for items, sizes and origins.
    for (QLayoutItem* item : items_) sizes.push_back(item->isEmpty() ? QSizeF(0, 0) : QSizeF(item->sizeHint()));
    return sizes;
}

int FlowLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const auto placed = Flow::arrange(itemSizes(), double(width - m.left() - m.right()), rules_);
    // Rounded up, so a fractional line spacing cannot cost the last line part of its height.
    return int(std::ceil(placed.size.height())) + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    const auto placed = Flow::arrange(itemSizes(), std::nullopt, rules_);
    return QSize(int(std::ceil(placed.size.width())) + m.left() + m.right(),
                 int(std::ceil(placed.size.height())) + m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const {
    // As narrow as the widest item; the height then follows heightForWidth.
    QSize s(0, 0);
    for (QLayoutItem* item : items_) s = s.expandedTo(QSize(item->sizeHint().width(), 0));
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const auto sizes = itemSizes();
    // This is the same inner width that heightForWidth uses, so lines break exactly where the
    // reported height assumed.
    const auto placed = Flow::arrange(sizes, double(inner.width()), rules_);
    for (size_t i = 0; i < items_.size(); ++i) {
        const QPointF o = placed.origins[i] + QPointF(inner.topLeft());
        // Only origins can be fractional, through the spacing rules; the sizes began as whole
        // QSize values and convert back exactly.
        items_[i]->setGeometry(QRect(QPoint(int(std::lround(o.x())), int(std::lround(o.y()))), sizes[i].toSize()));
    }
}

}  // namespace vantrel
