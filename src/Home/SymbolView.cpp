/*
 * Draws a named symbol centred in a fixed-size widget. The colour is a function of the theme,
 * called at each paint, so a repaint is enough to follow a theme change.
 */
#include "Home/SymbolView.h"

#include "Design/AccessibleControl.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtGui/QPainter>

#include <cmath>

namespace vantrel {

SymbolView::SymbolView(const QString& name, double size, Color color, double box, QWidget* parent)
    : QWidget(parent), name_(name), size_(size), box_(box), color_(std::move(color)) {
    Accessible::setDecorative(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

void SymbolView::setSymbol(const QString& name) {
    if (name == name_) return;
    name_ = name;
    update();
}

QSize SymbolView::sizeHint() const {
    // The side leaves a fifth more than the symbol: size 12 gives 14.4, rounded up to 15. A box of
    // 20 makes that 20 by 15.
    const int side = int(std::ceil(size_ * 1.2));
    return {box_ > 0 ? int(std::ceil(box_)) : side, side};
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QRectF box(r.center() - QPointF(size_ / 2, size_ / 2), QSizeF(size_, size_));
    SymbolIcons::paint(p, box, name_, color_(tokensFor(this)));
}

}  // namespace vantrel
