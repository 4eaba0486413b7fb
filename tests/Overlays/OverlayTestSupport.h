#pragma once
#include "Overlays/DrawContext.h"
#include "Overlays/OverlayText.h"

#include <QtGui/QImage>

namespace vantrel::test {

// Text sizes that depend only on the font's pixel size and the character
// count: every character is 0.5 em wide, every line 1.25 em high, and a wrap
// width breaks lines after as many characters as fit.
class FixedMetrics final : public TextMetrics {
public:
    QSizeF measure(const OverlayText& t, double wrapWidth) const override;
    static double pixelSize(const QFont& f);
};

const FixedMetrics& fixedMetrics();

// The kind's sample item with a fixed id, shown from `start` to `end`.
OverlayItem itemOf(OverlayKind kind, double start = 0, double end = 10);

// Builds a context on the test video (1920 x 1080 at (100, 50)).
DrawContext context(const OverlayItem& item, double d, OverlayStyle style = {});
QRectF testVideo();

// True when every pixel where `after` differs from `before` lies inside `rect`.
bool changesOnlyInside(const QImage& before, const QImage& after, const QRect& rect);

}  // namespace vantrel::test
