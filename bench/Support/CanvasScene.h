#pragma once
// The scene the compositor benchmarks draw: a 1920x1080 source picture, a
// minute of pointer movement, and the zoomed, padded 2150x1430 canvas.
#include "EditorEngine/FrameRenderer.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <optional>

namespace vantrel::bench {

inline QImage makeSource() {
    QImage img(1920, 1080, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 1920, 1080);
    g.setColorAt(0, QColor(30, 40, 60));
    g.setColorAt(1, QColor(220, 230, 240));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    for (int y = 0; y < 1080; y += 24) p.drawLine(0, y, 1920, y);
    return img;
}

// A minute of pointer movement; with `clicks`, a click every five seconds.
inline VantrelMeta makeMeta(bool clicks) {
    VantrelMeta m;
    m.width = 1920;
    m.height = 1080;
    m.duration = 60;
    for (int i = 0; i <= 600; ++i) {
        const double t = i * 0.1;
        m.cursorPositions.push_back({t, 0.3 + 0.2 * std::sin(t * 0.7), 0.4 + 0.15 * std::cos(t * 0.5), std::nullopt});
    }
    if (clicks) {
        for (double t = 5; t < 60; t += 5) {
            m.clickTimestamps.push_back(t);
            m.clickPositions.push_back({0.5, 0.5});
        }
    }
    return m;
}

// Zoomed, with the drawn pointer. A crop of 0.9 of the width gives the 16:10
// frame area of a 1920x1200 canvas; 12 % padding makes it 2150x1430.
inline EditorSettings zoomedSettings() {
    EditorSettings s;
    s.crop = CropRect{0.05, 0, 0.9, 1};
    s.padding = 12;
    s.backgroundType = BackgroundType::wallpaper;
    s.wallpaperId = WallpaperID::meshDawn;
    s.syntheticCursor = true;
    s.zoomMarkers = {ZoomMarker{"z", 0, 60, 2, 0.5, 0.5}};
    return s;
}

}  // namespace vantrel::bench
