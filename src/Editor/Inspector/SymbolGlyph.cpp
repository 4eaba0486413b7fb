/*
 * Paints a named symbol centred in a fixed-size widget that lets mouse events through. Its colour
 * is worked out from the tokens at each paint, so a theme change needs only a repaint.
 */
#include "Editor/Inspector/SymbolGlyph.h"

#include "Design/AccessibleControl.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtGui/QPainter>

#include <cmath>

namespace vantrel {

SymbolGlyph::SymbolGlyph(const QString& name, double box, Color color, double width, QWidget* parent)
    : QWidget(parent), name_(name), box_(box), width_(width > 0 ? width : box), color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    Accessible::setDecorative(this);
    repaintOnThemeChange(this);
}

void SymbolGlyph::setSymbol(const QString& name) {
    if (name == name_) return;
    name_ = name;
    update();
}

void SymbolGlyph::setColor(Color color) {
    color_ = std::move(color);
    update();
}

// Rounded up so that a fractional size is not cut off: a box of 10.5 asks for 11.
QSize SymbolGlyph::sizeHint() const { return {int(std::ceil(width_)), int(std::ceil(box_))}; }

void SymbolGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box((width() - box_) / 2, (height() - box_) / 2, box_, box_);
    // An empty colour function falls back to the ink of the tokens.
    SymbolIcons::paint(p, box, name_, color_ ? color_(tokensFor(this)) : tokensFor(this).ink);
}

}  // namespace vantrel
