/*
 * Shows one named symbol centred in a fixed frame. The frame is settled at construction and drives
 * the size hint, while name and colour can change later and cost only a repaint. The colour is a
 * function of the tokens, evaluated at each paint, so a theme change needs no new colour.
 */
#include "Design/SymbolGlyph.h"

#include "Design/AccessibleControl.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtGui/QPainter>

#include <cmath>

namespace vantrel {

// The height of 0 makes the other constructor fall back to `size`.
SymbolGlyph::SymbolGlyph(const QString& name, double size, Color color, double width, QWidget* parent)
    : SymbolGlyph(name, size, std::move(color), QSizeF(width, 0), parent) {}

SymbolGlyph::SymbolGlyph(const QString& name, double size, Color color, QSizeF frame, QWidget* parent)
    : QWidget(parent),
      name_(name),
      size_(size),
      frame_(frame.width() > 0 ? frame.width() : size, frame.height() > 0 ? frame.height() : size),
      color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    Accessible::setDecorative(this);
    repaintOnThemeChange(this);
}

QSizeF SymbolGlyph::lineFrame(double size, double width) {
    // Rounded up to a whole point: size 13 gives 15.6, so 16.
    const double side = std::ceil(size * 1.2);
    return {width > 0 ? width : side, side};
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

// Rounded up so that a fractional frame is not cut off.
QSize SymbolGlyph::sizeHint() const { return {int(std::ceil(frame_.width())), int(std::ceil(frame_.height()))}; }

void SymbolGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Equal space on both sides: a size of 13 in a width of 20 starts at 3.5.
    const QRectF box((width() - size_) / 2, (height() - size_) / 2, size_, size_);
    // An empty colour function means the look's ink.
    SymbolIcons::paint(p, box, name_, color_ ? color_(tokensFor(this)) : tokensFor(this).ink);
}

}  // namespace vantrel
