// Frame time of the compositor's zoomed, padded 2150x1430 canvas with a
// full-video animated overlay (a title card held in its entrance, so it is
// painted anew every frame) and a two-line caption, once caches are warm.
// Runs on one thread of Qt's pool, where Qt draws on that one thread. Prints
// the frame without overlays for reference, and last the median frame time:
//   overlay_frame_1080p_ms=<median>
#include "Design/Fonts/FontLoader.h"
#include "EditorEngine/FrameRenderer.h"
#include "Overlays/OverlayRenderer.h"
#include "Support/CanvasScene.h"
#include "Support/Timing.h"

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
using namespace vantrel::bench;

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

std::vector<double> timeFrames(const EditorSettings& settings, int frames) {
    static const QImage source = makeSource();
    FrameRenderer r(makeMeta(false), settings);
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
        plain = median(timeFrames(zoomedSettings(), frames));
        full = median(timeFrames(withOverlayAndCaption(zoomedSettings()), frames));
    });
    QThreadPool::globalInstance()->waitForDone();
    std::printf("frame_without_overlays_ms=%.3f (median of %d)\n", plain, frames);
    std::printf("overlay_and_caption_cost_ms=%.3f\n", full - plain);
    std::printf("overlay_frame_1080p_ms=%.3f\n", full);
    return 0;
}
