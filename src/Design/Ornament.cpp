/*
 * Sets up a fixed-size decorative widget and hands each paint event to the subclass, with
 * antialiasing on and tokens looked up afresh.
 */
#include "Design/Ornament.h"

#include "Design/AccessibleControl.h"

#include <QtGui/QPainter>

namespace vantrel {

Ornament::Ornament(QSize size, QWidget* parent) : QWidget(parent) {
    setFixedSize(size);
    Accessible::setDecorative(this);
    repaintOnThemeChange(this);
}

void Ornament::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, tokensFor(this));
}

}  // namespace vantrel
