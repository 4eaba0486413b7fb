/*
 * Hands its children to a FlowLayout that wraps them, with one spacing for both directions.
 */
#include "Design/WrapRow.h"

namespace vantrel {

WrapRow::WrapRow(double spacing, QWidget* parent)
    : QWidget(parent), layout_(new FlowLayout(Flow::Rules{spacing, spacing, std::nullopt}, this)) {
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells a parent layout that the height depends on the width.
    p.setHeightForWidth(true);
    setSizePolicy(p);
}

void WrapRow::addWidget(QWidget* w) { layout_->addWidget(w); }

}  // namespace vantrel
