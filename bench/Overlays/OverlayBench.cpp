// Frame time of the compositor's zoomed, padded 2150x1430 canvas with a
// full-video animated overlay (a title card held in its entrance, so it is
// painted anew every frame) and a two-line caption, once caches are warm.
// Runs on one thread of Qt's pool, where Qt draws on that one thread. Prints
// the frame without overlays for reference, and last the median frame time:
//   overlay_frame_1080p_ms=<median>
#include "Design/Fonts/FontLoader.h"
#include "EditorEngine/FrameRenderer.h"
#include "Overlays/OverlayRenderer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace vantrel;

QImage makeSource() {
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

VantrelMeta makeMeta() {
    VantrelMeta m;
    m.width = 1920;
    m.height = 1080;
    m.duration = 60;
    for (int i = 0; i <= 600; ++i) {
        const double t = i * 0.1;
        m.cursorPositions.push_back({t, 0.3 + 0.2 * std::sin(t * 0.7), 0.4 + 0.15 * std::cos(t * 0.5), std::nullopt});
    }
    return m;
}

// The compositor benchmark's canvas: a 0.9-wide crop padded by 12 % gives
// 2150 x 1430, zoomed, with the drawn pointer.
EditorSettings canvasSettings() {
    EditorSettings s;
    s.crop = CropRect{0.05, 0, 0.9, 1};
    s.padding = 12;
    s.backgroundType = BackgroundType::wallpaper;
    s.wallpaperId = WallpaperID::meshDawn;
    s.syntheticCursor = true;
    s.zoomMarkers = {ZoomMarker{"z", 0, 60, 2, 0.5, 0.5}};
    return s;
}

EditorSettings withOverlayAndCaption(EditorSettings s) {
    OverlayItem title = sample(OverlayKind::titleCard);
    title.startTime = 0;
    title.endTime = 60;
    s.overlays = {title};
    // A long entrance keeps the card animating for the whole run.
    s.overlayStyle.enterSeconds = 40;
    s.captionLook = CaptionLook::karaoke;
    CaptionSegment seg;
    seg.id = "c";
    seg.startTime = 0;
    seg.endTime = 60;
    seg.text = "Captions are drawn over the video in two centred lines of heavy text";
    s.captions = {seg};
    return s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::vector<double> timeFrames(const EditorSettings& settings, int frames) {
    static const QImage source = makeSource();
    FrameRenderer r(makeMeta(), settings);
    const CanvasDims d = r.dims(1920);
    double t = 2;
    for (int i = 0; i < 10; ++i) r.render(source, nullptr, t += 1.0 / 60, d);  // warm
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const QImage& out = r.render(source, nullptr, t, d);
        const auto end = std::chrono::steady_clock::now();
        if (out.isNull()) std::abort();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        t += 1.0 / 60;
        if (t > 30) t = 2;
    }
    std::printf("canvas=%gx%g\n", d.canvasW, d.canvasH);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    FontLoader::registerBundledFonts();
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    double plain = 0, full = 0;
    QThreadPool::globalInstance()->start([&] {
        plain = median(timeFrames(canvasSettings(), frames));
        full = median(timeFrames(withOverlayAndCaption(canvasSettings()), frames));
    });
    QThreadPool::globalInstance()->waitForDone();
    std::printf("frame_without_overlays_ms=%.3f (median of %d)\n", plain, frames);
    std::printf("overlay_and_caption_cost_ms=%.3f\n", full - plain);
    std::printf("overlay_frame_1080p_ms=%.3f\n", full);
    return 0;
}
