#pragma once
// A 16-point picture of a drawn-cursor style (arrow, dot, ring) in a given
// colour, for the cursor panel's style tiles. Every coordinate and line width
// scales with the width it is drawn at (one unit is width / 16).
#include "Model/EditorEnums.h"

#include <QtWidgets/QWidget>

namespace vantrel {

class CursorStyleGlyph : public QWidget {
    Q_OBJECT
public:
    CursorStyleGlyph(CursorStyle style, const QColor& color, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return color_; }
    CursorStyle style() const { return style_; }

    // Draws `style` into the square `box`.
    static void paint(QPainter& p, const QRectF& box, CursorStyle style, const QColor& color);

    QSize sizeHint() const override { return {16, 16}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    CursorStyle style_;
    QColor color_;
};

}  // namespace vantrel
