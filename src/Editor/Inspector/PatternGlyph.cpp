/*
 * Draws a small picture of each background pattern in a 16 by 16 coordinate space. The widget only
 * supplies its own rectangle, kind and themed colour to the static paint, which can equally be
 * called with another painter and box. Its local helpers map design coordinates into that box, so
 * the cases below hold plain design numbers.
 */
#include "Editor/Inspector/PatternGlyph.h"

#include "Design/Tokens.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <initializer_list>

namespace vantrel {

PatternGlyph::PatternGlyph(PatternKind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    setFixedSize(16, 16);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnThemeChange(this);
}

QColor PatternGlyph::drawingColor() const { return withOpacity(tokensFor(this).ink, 0.7); }

void PatternGlyph::paint(QPainter& p, const QRectF& box, PatternKind kind, const QColor& c) {
    // One design unit, taken from the width alone, so the box should be square: a box 32 wide
    // gives 2, and point (3, 13) lands 6 right of and 26 below its corner.
    const double s = box.width() / 16;
    auto at = [&](double x, double y) { return QPointF(box.left() + x * s, box.top() + y * s); };
    auto line = [&](double x1, double y1, double x2, double y2, double width) {
        p.setPen(QPen(c, width * s));
        p.drawLine(at(x1, y1), at(x2, y2));
    };
    // x and y are the top left corner of the circle, not its centre.
    auto ellipse = [&](double x, double y, double d, const QColor& fill) {
        QPainterPath path;
        path.addEllipse(QRectF(at(x, y), QSizeF(d * s, d * s)));
        p.fillPath(path, fill);
    };
    // The helpers change the pen, so the caller's painter state is saved here and restored after
    // the switch.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    switch (kind) {
        case PatternKind::none: line(3, 13, 13, 3, 1); break;
        case PatternKind::dots:
            // Dots 2 wide starting at 2, 7 and 12 end at 14, leaving a margin of 2 on both sides.
            for (double y : {2, 7, 12})
                for (double x : {2, 7, 12}) ellipse(x, y, 2, c);
            break;
        case PatternKind::grid:
            line(6, 1, 6, 15, 1);
            line(1, 6, 15, 6, 1);
            line(11, 1, 11, 15, 1);
            line(1, 11, 15, 11, 1);
            break;
        case PatternKind::graph:
            for (double v : {4, 8, 12}) {
                line(v, 1, v, 15, 0.5);
                line(1, v, 15, v, 0.5);
            }
            line(8, 1, 8, 15, 1.2);
            line(1, 8, 15, 8, 1.2);
            break;
        case PatternKind::diagonal:
            line(1, 6, 6, 1, 1);
            line(1, 11, 11, 1, 1);
            line(5, 15, 15, 5, 1);
            line(10, 15, 15, 10, 1);
            break;
        case PatternKind::waves:
            for (double y0 : {5, 11}) {
                QPainterPath wave(at(1, y0));
                // The control point lies 2 above the ends, so each arc rises half of that: the
                // upper wave runs from 5 to 4 and back.
                wave.quadTo(at(3, y0 - 2), at(5, y0));
                wave.quadTo(at(7, y0 - 2), at(9, y0));
                wave.quadTo(at(11, y0 - 2), at(13, y0));
                p.strokePath(wave, QPen(c, s));
            }
            break;
        case PatternKind::blobs:
            ellipse(1.5, 2.5, 7, withOpacity(c, 0.45));
            ellipse(7, 6, 8, withOpacity(c, 0.3));
            break;
    }
    p.restore();
}

void PatternGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), kind_, drawingColor());
}

}  // namespace vantrel
