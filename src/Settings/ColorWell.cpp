/*
 * Turns a click on the swatch into a session of the shared colour panel, started from the present
 * text, and hands each valid pick to the callback without changing the swatch itself, which waits
 * for setColorText().
 */
#include "Settings/ColorWell.h"

#include "Design/ColorPanelBridge.h"
#include "Design/ColorText.h"
#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"
#include "Design/Tokens.h"

#include <QtGui/QPainter>

#include <cmath>

namespace vantrel {

// Fractions round up: 43.2 by 32 gives 44 by 32 pixels.
ColorWell::ColorWell(double width, double height, QWidget* parent)
    : QAbstractButton(parent), size_(int(std::ceil(width)), int(std::ceil(height))) {
    setFixedSize(size_);
    KeyboardFocus::attach(this, [this] { return continuousRoundedRect(QRectF(rect()), 6); });
    setCursor(Qt::PointingHandCursor);
    repaintOnThemeChange(this);
    connect(this, &QAbstractButton::clicked, this, [this] {
        ColorPanelBridge::shared().open(QColor(text_), this, [this](const QColor& c) {
            if (!c.isValid()) return;
            // HexRgb leaves out the alpha: a half-transparent orange comes out as plain "#FF7A1A".
            const QString text = c.name(QColor::HexRgb).toUpper();
            if (onChange_) onChange_(text);
        });
    });
}

void ColorWell::setColorText(const QString& text) {
    text_ = text;
    setAccessibleName(QStringLiteral("Accent color ") + text);
    update();
}

void ColorWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    const QRectF r = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(text_));
    p.drawPath(continuousRoundedRect(r, 6));
    paintInkBorder(p, t, r, 6, t.ink, 1);
}

}  // namespace vantrel
