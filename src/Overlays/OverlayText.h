#pragma once
// Texts of the overlay templates and captions: a run of characters with one
// font, one colour and a letter spacing, measured and drawn as a multi-line
// paragraph from the top-left corner of its rectangle (line height including
// the font's leading), unbounded or wrapped at a width.
//
// Measuring goes through `TextMetrics`, so that geometry can be checked with
// fixed metrics while drawing always uses Qt's text layout.
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

class QPainter;
class QRectF;

namespace vantrel {

struct OverlayText {
    QString text;
    QFont font;
    QColor color{Qt::white};
    double kern{0};  // extra space after every character, pixels
    // The last `tailLength` UTF-16 units drawn in `tailColor` (the typewriter's caret).
    int tailLength{0};
    QColor tailColor;
};

class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    // The bounding size of the laid-out text; `wrapWidth` <= 0 leaves the width
    // unlimited. Not rounded. An empty text measures 0 x 0.
    virtual QSizeF measure(const OverlayText& text, double wrapWidth) const = 0;
};

// Qt's text layout on a 96-dpi image (one design point is one pixel).
const TextMetrics& qtTextMetrics();

// Lays the text out wrapped at the rectangle's width, from its top-left
// corner, and draws it in the text's colour. Nothing for an empty text.
void drawText(QPainter& painter, const OverlayText& text, const QRectF& rect);

// Texts longer than this many UTF-16 units are cut (at a character boundary)
// before they are laid out, so that a pasted novel cannot stall a frame.
inline constexpr int kMaxOverlayTextLength = 2000;
QString cappedText(const QString& text, int limit = kMaxOverlayTextLength);

}  // namespace vantrel
