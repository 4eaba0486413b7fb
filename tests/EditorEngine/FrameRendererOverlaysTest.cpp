// Overlays on a zoomed frame. Those that darken the whole video (title card,
// spotlight, end card) cover the video as the zoom draws it, not only the
// video's unzoomed place, leave the background around it alone, and keep no
// canvas-sized picture per step of a moving zoom; a callout points where the
// zoom draws its target.
#include "EditorEngine/FrameRenderer.h"
#include "EngineTestSupport.h"
#include "Overlays/OverlayRenderer.h"
#include "Support/PointingMarks.h"
#include "Timeline/ZoomState.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <tuple>

using namespace vantrel;
using vantrel::test::saveArtifact;

namespace {

int brightest(QRgb p) { return std::max({qRed(p), qGreen(p), qBlue(p)}); }
bool white(QRgb p) { return std::min({qRed(p), qGreen(p), qBlue(p)}) >= 230; }

// A white recording, so that any part of it left undarkened shows, with a
// red spot at its middle for the spotlight to aim at.
QImage whiteWithSpot(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 20, 20));
    p.drawEllipse(QPointF(w / 2.0, h / 2.0), 6, 6);
    return img;
}

// Padding 12 on a blue background, zoomed 1.5x towards the top left corner:
// the zoomed video spills over the unzoomed place's top and left edges but
// leaves a strip of background there.
EditorSettings zoomedPadded() {
    EditorSettings s;
    s.watermarkEnabled = false;
    s.padding = 12;
    s.backgroundType = BackgroundType::solid;
    s.backgroundColor = "#2060c0";
    s.zoomMarkers = {ZoomMarker{"z", 0, 5, 1.5, 0.05, 0.05}};
    return s;
}

struct Case {
    OverlayKind kind;
    const char* name;
    int limit;  // the brightest a white video pixel may stay under the overlay at rest
};

// At rest: title card 62 % black (white becomes 97), spotlight 66 % black
// (87), the dark end card's opaque backdrop (10); a little slack for the
// blending's rounding.
const Case kDarkeningCases[] = {{OverlayKind::titleCard, "title-card", 105},
                                {OverlayKind::spotlight, "spotlight", 95},
                                {OverlayKind::endCard, "end-card", 20}};

// Where a bare frame shows the white video and the red spot on it (the
// spot's centre; none when the zoom pushed it out of sight).
struct Drawn {
    QRect video;
    std::optional<QPointF> spot;
};
Drawn whereDrawn(const QImage& plain) {
    Drawn d;
    QPointF spotSum;
    int spotCount = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb p = plain.pixel(x, y);
            if (white(p)) d.video |= QRect(x, y, 1, 1);
            if (qRed(p) > 180 && qGreen(p) < 80) spotSum += QPointF(x + 0.5, y + 0.5), ++spotCount;
        }
    if (spotCount) d.spot = spotSum / spotCount;
    return d;
}

// The ten-second 960x540 recording the darkening tests draw over.
VantrelMeta tenSecondMeta() {
    VantrelMeta meta;
    meta.width = 960;
    meta.height = 540;
    meta.duration = 10;
    return meta;
}

TEST(FrameRendererOverlays, DarkeningCoversTheZoomedVideo) {
    const auto& cases = kDarkeningCases;
    const QImage source = whiteWithSpot(960, 540);
    const VantrelMeta meta = tenSecondMeta();
    const double t = 3;  // the zoom is held and every overlay has settled

    FrameRenderer bare(meta, zoomedPadded());
    const CanvasDims d = bare.dims(960);
    const QImage plain = bare.render(source, nullptr, t, d).copy();
    saveArtifact(plain, "zoomed-overlay-none");
    const QRectF V(d.videoOffX, d.videoOffY, d.videoW, d.videoH);
    const double u = std::min(d.videoW, d.videoH) / 100;

    // Where the zoom draws the video and the spot, read from the bare frame.
    const Drawn shown = whereDrawn(plain);
    const QRect drawn = shown.video;
    ASSERT_TRUE(shown.spot);
    const QPointF spot = *shown.spot;
    // The zoom is on: the video reaches past its unzoomed place on the left
    // and at the top, where some background still shows.
    ASSERT_LT(drawn.left(), V.left() - 10);
    ASSERT_LT(drawn.top(), V.top() - 10);
    ASSERT_GT(drawn.left(), 4);
    ASSERT_GT(drawn.top(), 4);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorSettings s = zoomedPadded();
        OverlayItem item = sample(c.kind);
        item.startTime = 0;
        item.endTime = 8;
        if (c.kind == OverlayKind::spotlight) {
            item.x = 0.5;
            item.y = 0.5;
            item.title.clear();  // no caption: only the dimming and the ring
        }
        s.overlays = {item};
        FrameRenderer r(meta, s);
        const QImage out = r.render(source, nullptr, t, d).copy();
        saveArtifact(out, std::string("zoomed-overlay-") + c.name);

        // What the overlay itself draws bright: the texts of the cards in a
        // block at the middle of the video as placed, the spotlight's hole
        // (15 units) and ring around the spot as drawn.
        auto content = [&](int x, int y) {
            if (c.kind == OverlayKind::spotlight) return std::hypot(x + 0.5 - spot.x(), y + 0.5 - spot.y()) < 16.5 * u;
            return std::abs(y + 0.5 - V.center().y()) < 20 * u && std::abs(x + 0.5 - V.center().x()) < 0.42 * V.width();
        };
        int missed = 0, touched = 0;
        QPoint firstMissed, firstTouched;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const QRgb before = plain.pixel(x, y), after = out.pixel(x, y);
                if (white(before) && !content(x, y) && brightest(after) > c.limit && !missed++) firstMissed = {x, y};
                // Outside the drawn video (and its antialiased edge) nothing changes.
                if (!drawn.adjusted(-2, -2, 2, 2).contains(x, y) && before != after && !touched++)
                    firstTouched = {x, y};
            }
        EXPECT_EQ(missed, 0) << "video left bright, first at (" << firstMissed.x() << ", " << firstMissed.y() << ")";
        EXPECT_EQ(touched, 0) << "background changed, first at (" << firstTouched.x() << ", " << firstTouched.y()
                              << ")";

        if (c.kind == OverlayKind::spotlight) {
            // The hole is open where the spot is drawn, not at its unzoomed place.
            int dimmedInHole = 0;
            for (int y = int(spot.y() - 13 * u); y < spot.y() + 13 * u; ++y)
                for (int x = int(spot.x() - 13 * u); x < spot.x() + 13 * u; ++x)
                    if (std::hypot(x + 0.5 - spot.x(), y + 0.5 - spot.y()) < 13 * u && white(plain.pixel(x, y)) &&
                        !white(out.pixel(x, y)))
                        ++dimmedInHole;
            EXPECT_EQ(dimmedInHole, 0);
        }
    }
}

// Six 1.5 s zooms at different places, one after another: through their
// ramps the zoomed video changes size and place on every frame.
TEST(FrameRendererOverlays, ACardOverAMovingZoomKeepsOnePictureOfItsTexts) {
    const auto& cases = kDarkeningCases;
    const QImage source = whiteWithSpot(960, 540);
    const VantrelMeta meta = tenSecondMeta();
    EditorSettings base = zoomedPadded();
    base.zoomMarkers.clear();
    const double spots[6][2] = {{0.2, 0.2}, {0.8, 0.3}, {0.5, 0.8}, {0.1, 0.7}, {0.7, 0.6}, {0.4, 0.1}};
    for (int i = 0; i < 6; ++i)
        base.zoomMarkers.push_back(
            ZoomMarker{"z" + std::to_string(i), 0.5 + 1.5 * i, 1.5, 2, spots[i][0], spots[i][1]});

    std::vector<double> times;
    std::set<std::tuple<double, double, double>> steps;
    for (double t = 1; t < 9.5; t += 1.0 / 15) {
        times.push_back(t);
        const ZoomState z = calculateZoomState(t, base.zoomMarkers, nullptr, {});
        steps.emplace(z.scale, z.x, z.y);
    }
    ASSERT_GT(steps.size(), 75u);  // the zoom moves on most of the 128 frames

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorSettings s = base;
        OverlayItem item = sample(c.kind);
        item.startTime = 0;
        item.endTime = 10;
        if (c.kind == OverlayKind::spotlight) {
            item.x = 0.5;
            item.y = 0.5;
        }
        s.overlays = {item};
        FrameRenderer bare(meta, base);
        FrameRenderer r(meta, s);
        const CanvasDims d = r.dims(960);
        const double canvasBytes = 4 * d.canvasW * d.canvasH;
        const double u = std::min(d.videoW, d.videoH) / 100;
        OverlayRenderer::clearCache();
        const auto paintsBefore = OverlayRenderer::paintCount();
        int bright = 0;
        for (double t : times) {
            const QImage plain = bare.render(source, nullptr, t, d).copy();
            const QImage& out = r.render(source, nullptr, t, d);
            // Every frame still darkens the zoomed video: the middles of its
            // edges, wherever the zoom draws them, are not bright (away from
            // the spotlight's hole and caption around the spot).
            const Drawn shown = whereDrawn(plain);
            const QRect drawn = shown.video;
            const QPointF spot = shown.spot.value_or(QPointF(-1e6, -1e6));
            const QPoint c0 = drawn.center();
            for (QPoint p : {QPoint(drawn.left() + 6, c0.y()), QPoint(drawn.right() - 6, c0.y()),
                             QPoint(c0.x(), drawn.top() + 6), QPoint(c0.x(), drawn.bottom() - 6)}) {
                if (c.kind == OverlayKind::spotlight && std::hypot(p.x() - spot.x(), p.y() - spot.y()) < 30 * u)
                    continue;
                if (white(plain.pixel(p)) && brightest(out.pixel(p)) > c.limit && !bright++) {
                    ADD_FAILURE() << "bright at (" << p.x() << ", " << p.y() << ") at " << t << " s";
                }
            }
        }
        EXPECT_EQ(bright, 0);
        // At most a small picture of the texts is kept, however many steps the
        // zoom took; the cards' texts stay put, so theirs is painted once.
        EXPECT_LT(static_cast<double>(OverlayRenderer::cacheBytes()), canvasBytes / 4);
        if (c.kind != OverlayKind::spotlight) {
            EXPECT_LE(OverlayRenderer::paintCount() - paintsBefore, 1u);
        }
    }
}

// A callout aims at a red spot of the recording while the video is zoomed 2x
// towards its top left: its dot is drawn where the zoomed frame shows the
// spot, far from the spot's unzoomed place.
TEST(FrameRendererOverlays, ACalloutAimsWhereTheZoomDrawsItsTarget) {
    const int w = 960, h = 540;
    QImage source(w, h, QImage::Format_RGB32);
    source.fill(Qt::white);
    {
        QPainter p(&source);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 20, 20));
        p.drawEllipse(QPointF(0.3 * w, 0.4 * h), 3, 3);
    }
    const VantrelMeta meta = tenSecondMeta();
    EditorSettings s;
    s.watermarkEnabled = false;
    s.zoomMarkers = {ZoomMarker{"z", 0, 8, 2, 0.1, 0.1}};
    FrameRenderer bare(meta, s);
    const CanvasDims d = bare.dims(960);
    const double t = 3;  // the zoom is held and the callout settled
    const QImage plain = bare.render(source, nullptr, t, d).copy();

    OverlayItem item = sample(OverlayKind::callout);
    item.startTime = 0;
    item.endTime = 8;
    item.x = 0.3;
    item.y = 0.4;
    s.overlays = {item};
    FrameRenderer r(meta, s);
    const QImage out = r.render(source, nullptr, t, d).copy();
    saveArtifact(out, "zoomed-callout");

    QPointF spotSum;
    int spotCount = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb p = plain.pixel(x, y);
            if (qRed(p) > 180 && qGreen(p) < 80) spotSum += QPointF(x + 0.5, y + 0.5), ++spotCount;
        }
    ASSERT_GT(spotCount, 0);
    const QPointF spot = spotSum / spotCount;
    const QPointF unzoomed(d.videoOffX + 0.3 * d.videoW, d.videoOffY + 0.4 * d.videoH);
    ASSERT_GT(std::hypot(spot.x() - unzoomed.x(), spot.y() - unzoomed.y()), 50);

    const auto found = vantrel::test::calloutDotAt(out, std::min(d.videoW, d.videoH) / 100);
    ASSERT_TRUE(found) << "no dot drawn";
    const QPointF dot = *found;
    EXPECT_LT(std::hypot(dot.x() - spot.x(), dot.y() - spot.y()), 1.5)
        << "dot at (" << dot.x() << ", " << dot.y() << "), spot drawn at (" << spot.x() << ", " << spot.y() << ")";
}

// The pointing overlays under a crop, a zoom, both, a follow window inside a
// crop, and a crop on a padded, framed, square canvas with the webcam bubble:
// the callout's dot and the spotlight's hole lie where the frame shows their
// target, a magenta block of the recording, and not where the target's
// fractions would put it on the video's own rectangle.
struct AimCase {
    const char* name;
    QPointF target;  // fractions of the recording
    std::function<void(EditorSettings&, VantrelMeta&)> edit;
};

TEST(FrameRendererOverlays, CalloutAndSpotlightAimWhereTheFrameShowsTheTarget) {
    const int w = 960, h = 540;
    const CropRect crop{0.2, 0.08, 0.74, 0.86};
    const AimCase cases[] = {
        {"crop", {0.62, 0.45}, [&](EditorSettings& s, VantrelMeta&) { s.crop = crop; }},
        {"zoom",
         {0.58, 0.52},
         [&](EditorSettings& s, VantrelMeta&) {
             s.zoomMarkers = {ZoomMarker{"z", 0, 8, 2, 0.5, 0.45}};
         }},
        {"crop-and-zoom",
         {0.62, 0.55},
         [&](EditorSettings& s, VantrelMeta&) {
             s.crop = crop;
             s.zoomMarkers = {ZoomMarker{"z", 0, 8, 2, 0.55, 0.5}};
         }},
        {"follow-window-in-crop",
         {0.7, 0.5},
         [&](EditorSettings& s, VantrelMeta& m) {
             s.crop = crop;
             s.aspectRatio = AspectRatio::vertical;
             s.cursorFollow = true;
             // The pointer rests right of the target: the window follows it,
             // not the target.
             for (int i = 0; i <= 10; ++i) m.cursorPositions.push_back({double(i), 0.74, 0.5, std::string("arrow")});
         }},
        {"padded-framed-square-with-webcam",
         {0.62, 0.45},
         [&](EditorSettings& s, VantrelMeta&) {
             s.crop = crop;
             s.padding = 10;
             s.windowFrame = WindowFrame::macosDark;
             s.aspectRatio = AspectRatio::square;
             s.webcamEnabled = true;
             s.webcamPosition = WebcamCorner::bottomLeft;
             s.zoomMarkers = {ZoomMarker{"z", 0, 8, 1.5, 0.6, 0.45}};
         }},
    };
    QImage webcam(64, 48, QImage::Format_RGB32);
    webcam.fill(QColor(90, 90, 90));
    for (const AimCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage source = vantrel::test::pictureWithMarker(w, h, c.target, 12);
        VantrelMeta meta = tenSecondMeta();
        EditorSettings s;
        s.watermarkEnabled = false;
        s.backgroundType = BackgroundType::solid;
        s.backgroundColor = "#1a2030";
        c.edit(s, meta);
        const double t = 3;  // zoom held, overlays settled
        FrameRenderer bare(meta, s);
        const CanvasDims d = bare.dims(960);
        const QImage plain = bare.render(source, &webcam, t, d).copy();
        const auto marker = vantrel::test::markerAt(plain);
        ASSERT_TRUE(marker) << "the frame does not show the target";
        // The fault this guards against: the target read against the video's
        // rectangle alone.
        const QPointF unmapped(d.videoOffX + c.target.x() * d.videoW, d.videoOffY + c.target.y() * d.videoH);
        ASSERT_GT(std::hypot(marker->x() - unmapped.x(), marker->y() - unmapped.y()), 20);

        const double u = std::min(d.videoW, d.videoH) / 100;
        for (OverlayKind kind : {OverlayKind::callout, OverlayKind::spotlight}) {
            OverlayItem item = sample(kind);
            item.startTime = 0;
            item.endTime = 8;
            item.x = c.target.x();
            item.y = c.target.y();
            if (kind == OverlayKind::spotlight) item.title.clear();  // a white caption would read as the hole
            EditorSettings with = s;
            with.overlays = {item};
            FrameRenderer r(meta, with);
            const QImage out = r.render(source, &webcam, t, d).copy();
            saveArtifact(out, std::string("aim-") + c.name + "-" + std::string(rawValue(kind)));
            const auto aim = kind == OverlayKind::callout ? vantrel::test::calloutDotAt(out, u)
                                                          : vantrel::test::spotlightHoleAt(out);
            ASSERT_TRUE(aim) << rawValue(kind) << " drew nothing to find";
            EXPECT_LT(std::hypot(aim->x() - marker->x(), aim->y() - marker->y()), 2)
                << rawValue(kind) << " at (" << aim->x() << ", " << aim->y() << "), target shown at (" << marker->x()
                << ", " << marker->y() << ")";
        }
    }
}

}  // namespace
