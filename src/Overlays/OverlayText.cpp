/*
 * Measures and paints overlay texts through one layout routine, so a size measured at some wrap
 * width matches what is painted at that width. Both paths first cap the text, turn its line breaks
 * into line separators and apply the letter spacing, then lay out against a 1x1 image that each
 * thread has for itself.
 */
#include "Overlays/OverlayText.h"

#include <QtCore/QRectF>
#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// Line feeds separate lines inside one paragraph.
QString paragraph(const QString& text) {
    QString s = text;
    // Each replacement swaps one UTF-16 unit for one, so the length stays the same and a tail
    // counted from the end still covers the same characters.
    s.replace(QChar(u'\n'), QChar::LineSeparator);
    s.replace(QChar(u'\r'), QChar::LineSeparator);
    return s;
}

QFont spaced(const OverlayText& t) {
    QFont f = t.font;
    if (t.kern != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, t.kern);
    return f;
}

// The layout device: an image at the default 96 dpi, one per thread.
QPaintDevice* device() {
    thread_local QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    return &image;
}

// Lays out `layout` wrapped at `width` (unbounded when <= 0); returns the size.
QSizeF layOut(QTextLayout& layout, double width) {
    QTextOption option;
    option.setWrapMode(width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    double y = 0;
    double w = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLeadingIncluded(true);
        // A line needs a finite width even when unbounded; the returned width comes from the
        // natural text widths, so 1e7 never shows up in the size.
        if (width > 0) line.setLineWidth(width);
        else line.setLineWidth(1e7);
        line.setPosition(QPointF(0, y));
        y += line.height();
        w = std::max(w, line.naturalTextWidth());
    }
    layout.endLayout();
    return {w, y};
}

class QtTextMetrics final : public TextMetrics {
public:
    QSizeF measure(const OverlayText& t, double wrapWidth) const override {
        if (t.text.isEmpty()) return {0, 0};
        QTextLayout layout(paragraph(cappedText(t.text)), spaced(t), device());
        return layOut(layout, wrapWidth);
    }
};

}  // namespace

const TextMetrics& qtTextMetrics() {
    static const QtTextMetrics metrics;
    return metrics;
}

QString cappedText(const QString& text, int limit) {
    if (text.size() <= limit) return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // A limit that falls inside a character moves back to its start: with limit 2000 and an emoji
    // in units 1999 and 2000, the cut is at 1999.
    finder.setPosition(limit);
    if (!finder.isAtBoundary()) finder.toPreviousBoundary();
    const qsizetype cut = std::max<qsizetype>(finder.position(), 0);
    return text.left(cut);
}

void drawText(QPainter& painter, const OverlayText& t, const QRectF& rect) {
    if (t.text.isEmpty() || !std::isfinite(rect.x()) || !std::isfinite(rect.y())) return;
    const QString s = paragraph(cappedText(t.text));
    QTextLayout layout(s, spaced(t), device());
    // A tail longer than the capped text is dropped whole, as its start would be negative; 10
    // units with a tail of 1 start it at 9.
    if (t.tailLength > 0 && t.tailLength <= s.size()) {
        QTextLayout::FormatRange tail;
        tail.start = static_cast<int>(s.size()) - t.tailLength;
        tail.length = t.tailLength;
        tail.format.setForeground(t.tailColor);
        layout.setFormats({tail});
    }
    layOut(layout, rect.width());
    painter.save();
    painter.setPen(t.color);
    layout.draw(&painter, rect.topLeft());
    painter.restore();
}

}  // namespace vantrel
