/*
 * Gives the overlay tests fixed surroundings and starts the test program. Items get a known id and
 * times, and contexts get a known video and text sizes computed from character counts, so expected
 * layouts can be worked out by hand. The main function sets up Qt and the fonts before any test
 * runs.
 */
#include "OverlayTestSupport.h"

#include "Design/Fonts/FontLoader.h"

#include <QtGui/QGuiApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vantrel::test {

// pixelSize() is -1 for a font set in points; those are converted at 96 dpi, so 12 pt gives 16 px.
double FixedMetrics::pixelSize(const QFont& f) {
    return f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96.0 / 72.0;
}

// Ten characters at 20 px wrapped at 45 are 10 px each, so 4 fit on a line: (10 + 3) / 4 = 3
// lines, 40 px wide and 75 px high. An empty paragraph still takes a line.
QSizeF FixedMetrics::measure(const OverlayText& t, double wrapWidth) const {
    if (t.text.isEmpty()) return {0, 0};
    const double em = pixelSize(t.font);
    const double cw = 0.5 * em + t.kern;
    double widest = 0;
    int lines = 0;
    for (const QString& para : t.text.split(QChar(u'\n'))) {
        const int n = static_cast<int>(para.size());
        int perLine = n;
        if (wrapWidth > 0 && cw > 0) perLine = std::max(1, static_cast<int>(std::floor(wrapWidth / cw)));
        const int count = std::max(1, (n + perLine - 1) / std::max(perLine, 1));
        lines += count;
        widest = std::max(widest, std::min(n, perLine) * cw);
    }
    return {widest, lines * 1.25 * em};
}

const FixedMetrics& fixedMetrics() {
    static const FixedMetrics m;
    return m;
}

OverlayItem itemOf(OverlayKind kind, double start, double end) {
    OverlayItem o = sample(kind);
    o.id = "fixed-id";
    o.startTime = start;
    o.endTime = end;
    return o;
}

QRectF testVideo() { return {100, 50, 1920, 1080}; }

DrawContext context(const OverlayItem& item, double d, OverlayStyle style) {
    return DrawContext{item, style, item.startTime + d, testVideo(), &fixedMetrics()};
}

bool changesOnlyInside(const QImage& before, const QImage& after, const QRect& rect) {
    const QImage a = before.convertToFormat(QImage::Format_RGB32);
    const QImage b = after.convertToFormat(QImage::Format_RGB32);
    // Images of different sizes count as a change outside the rectangle.
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if ((la[x] & 0xFFFFFF) != (lb[x] & 0xFFFFFF) && !rect.contains(x, y)) return false;
    }
    return true;
}

}  // namespace vantrel::test

// One application for the whole run, with the shipped fonts registered.
int main(int argc, char** argv) {
    // Qt reads the variable when the application is constructed, so it is set before that; a value
    // from the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Qt's font database needs the application object to exist.
    vantrel::FontLoader::registerBundledFonts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
