#pragma once
// A 16-point picture of a background pattern for the background panel's
// pattern tiles, drawn in the ink of wherever it is shown at 70 % opacity.
// Coordinates and line widths scale with the width it is drawn at.
#include "Model/EditorEnums.h"

#include <QtWidgets/QWidget>

namespace vantrel {

class PatternGlyph : public QWidget {
    Q_OBJECT
public:
    explicit PatternGlyph(PatternKind kind, QWidget* parent = nullptr);

    PatternKind kind() const { return kind_; }
    // The colour it draws in here: the ink of its tokens at 0.7.
    QColor drawingColor() const;

    static void paint(QPainter& p, const QRectF& box, PatternKind kind, const QColor& color);

    QSize sizeHint() const override { return {16, 16}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PatternKind kind_;
};

}  // namespace vantrel
