#include "EditorEngine/Backgrounds.h"
#include "EditorEngine/CursorSprite.h"
#include "EditorEngine/FrameRenderer.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QRegion>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace vantrel;
using vantrel::test::near;
using vantrel::test::pixel;
using vantrel::test::saveArtifact;

namespace {

const QColor kRed(220, 30, 30), kGreen(30, 200, 60), kBlue(30, 60, 220), kYellow(240, 220, 40);

// Source frame in four colours: red top left, green top right, blue bottom
// left, yellow bottom right.
QImage quadrants(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, kRed);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, kGreen);
    p.fillRect(0, h / 2, w / 2, h - h / 2, kBlue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, kYellow);
    return img;
}

VantrelMeta metaOf(int w, int h, std::vector<CursorSample> samples = {}) {
    VantrelMeta m;
    m.width = w;
    m.height = h;
    m.duration = 10;
    m.cursorPositions = std::move(samples);
    return m;
}

EditorSettings plain() {
    EditorSettings s;
    s.watermarkEnabled = false;
    return s;
}

// The canvas point where a source fraction lands without zoom.
QPointF at(const CanvasDims& d, double nx, double ny) {
    return {d.videoOffX + nx * d.videoW, d.videoOffY + ny * d.videoH};
}

void expectColor(const QImage& img, QPointF p, QColor c, const char* what, int tol = 24) {
    EXPECT_TRUE(near(pixel(img, p.x(), p.y()), c, tol))
        << what << " at (" << p.x() << ", " << p.y() << "): got " << pixel(img, p.x(), p.y()).name().toStdString()
        << ", expected " << c.name().toStdString();
}

const QImage source = quadrants(960, 540);

TEST(FrameRenderer, OrientationAndRoundedCorners) {
    FrameRenderer r(metaOf(960, 540), plain());
    const CanvasDims d = r.dims(960);
    ASSERT_EQ(d, (CanvasDims{960, 540, 960, 540, 0, 0, 0, 0}));
    QImage out = r.render(source, nullptr, 0, d).copy();
    ASSERT_EQ(out.size(), QSize(960, 540));
    saveArtifact(out, "render-plain");
    expectColor(out, {240, 135}, kRed, "top left");
    expectColor(out, {720, 135}, kGreen, "top right");
    expectColor(out, {240, 405}, kBlue, "bottom left");
    expectColor(out, {720, 405}, kYellow, "bottom right");
    // Radius 12/1000 of the canvas width: 11.52 px. The very corner shows the
    // background, just inside the curve the video.
    const QColor bg(0xF1, 0xF5, 0xF9);
    expectColor(out, {0, 0}, bg, "corner", 12);
    expectColor(out, {959, 539}, bg, "corner", 12);
    expectColor(out, {12, 1}, kRed, "top edge past the curve");
    expectColor(out, {5, 5}, kRed, "inside the curve");
    // Canvas equal to the video: no shadow anywhere, not even under the edges.
    expectColor(out, {400, 0}, kRed, "top edge", 40);
    // A frame with an alpha channel takes the painter's path: the same picture.
    FrameRenderer other(metaOf(960, 540), plain());
    QImage viaPainter = other.render(source.convertToFormat(QImage::Format_ARGB32_Premultiplied), nullptr, 0, d).copy();
    saveArtifact(viaPainter, "render-plain-argb");
    for (QPointF p : {QPointF(240, 135), QPointF(720, 405), QPointF(0, 0), QPointF(5, 5)})
        EXPECT_TRUE(near(pixel(viaPainter, p.x(), p.y()), pixel(out, p.x(), p.y()), 8)) << p.x() << "," << p.y();
}

TEST(FrameRenderer, CropShowsOnlyItsPart) {
    EditorSettings s = plain();
    s.crop = CropRect{0.5, 0, 0.5, 0.5};  // the green quadrant, 16:9 still
    FrameRenderer r(metaOf(960, 540), s);
    const CanvasDims d = r.dims(960);
    QImage out = r.render(source, nullptr, 0, d).copy();
    saveArtifact(out, "render-crop");
    for (double fx : {0.1, 0.5, 0.9})
        for (double fy : {0.1, 0.5, 0.9}) expectColor(out, at(d, fx, fy), kGreen, "cropped");
    // A crop that is not a number falls back to the full frame.
    s.crop = CropRect{std::nan(""), 0, 0.5, 0.5};
    r.setSettings(s);
    QImage full = r.render(source, nullptr, 0, r.dims(960)).copy();
    saveArtifact(full, "render-crop-nan");
    expectColor(full, {240, 135}, kRed, "NaN crop shows the full frame");
}

TEST(FrameRenderer, FollowWindowTracksThePointer) {
    EditorSettings s = plain();
    s.aspectRatio = AspectRatio::square;
    s.cursorFollow = true;
    FrameRenderer r(metaOf(960, 540, {{0, 0.9, 0.3, std::nullopt}}), s);
    // Square window of a 16:9 source: 0.5625 wide, centre held at 0.71875.
    QRectF S = r.visibleSource(1);
    EXPECT_NEAR(S.left(), 0.4375, 1e-9);
    EXPECT_NEAR(S.right(), 1.0, 1e-9);
    EXPECT_NEAR(S.height(), 1.0, 1e-9);
    const CanvasDims d = r.dims(540);
    ASSERT_EQ(d.canvasW, 540);
    ASSERT_EQ(d.videoW, 540);
    QImage out = r.render(source, nullptr, 1, d).copy();
    saveArtifact(out, "render-follow");
    // Output column 0.05 shows source x 0.465 (left half); 0.5 shows x 0.72.
    expectColor(out, at(d, 0.05, 0.25), kRed, "left of the window");
    expectColor(out, at(d, 0.5, 0.25), kGreen, "window centre");
    expectColor(out, at(d, 0.5, 0.75), kYellow, "window centre, lower half");

    // Anchor left pushes the centre right; it is held at the same edge.
    s.cursorAnchor = CursorAnchorPreset::left;
    r.setSettings(s);
    EXPECT_NEAR(r.visibleSource(1).right(), 1.0, 1e-9);
    // Inside a crop with no pointer samples the window sits at the crop's centre.
    FrameRenderer empty(metaOf(960, 540), s);
    s.crop = CropRect{0, 0, 0.5, 1};
    s.aspectRatio = AspectRatio::wide;
    empty.setSettings(s);
    S = empty.visibleSource(1);
    EXPECT_NEAR(S.center().x(), 0.25, 1e-9);
    EXPECT_NEAR(S.center().y(), 0.5, 1e-9);
    EXPECT_GE(S.top(), 0);
}

TEST(FrameRenderer, ZoomGrowsAroundTheFocus) {
    EditorSettings s = plain();
    s.zoomMarkers = {ZoomMarker{"z", 0, 5, 2, 0.5, 0.5}};
    FrameRenderer r(metaOf(960, 540, {{0, 0.75, 0.25, std::nullopt}}), s);
    const CanvasDims d = r.dims(960);
    QImage out = r.render(source, nullptr, 3, d).copy();  // held: scale ~2 at the pointer
    saveArtifact(out, "render-zoom");
    // Canvas (0.45, 0.45) shows source (0.6, 0.35): green; unzoomed it is red.
    expectColor(out, at(d, 0.45, 0.45), kGreen, "zoomed");
    expectColor(out, at(d, 0.1, 0.1), kRed, "zoomed");
    expectColor(out, at(d, 0.75, 0.25), kGreen, "pivot stays");
    // Zoom 1.0005 draws no zoom at all: identical to the unzoomed frame.
    s.zoomMarkers = {ZoomMarker{"z", 0, 5, 1.0005, 0.5, 0.5}};
    r.setSettings(s);
    QImage nearly = r.render(source, nullptr, 3, d).copy();
    saveArtifact(nearly, "render-zoom-1.0005");
    s.zoomMarkers.clear();
    r.setSettings(s);
    QImage flat = r.render(source, nullptr, 3, d).copy();
    EXPECT_EQ(nearly, flat);
}

TEST(FrameRenderer, ShadowBarAndZoomedWindow) {
    EditorSettings s = plain();
    s.padding = 10;
    s.backgroundColor = "#ffffff";
    s.windowFrame = WindowFrame::macosLight;
    FrameRenderer r(metaOf(960, 540), s);
    const CanvasDims d = r.dims(960);
    ASSERT_GT(d.headerPx, 0);
    QImage out = r.render(source, nullptr, 0, d).copy();
    saveArtifact(out, "render-shadow-bar");
    const double barMid = d.videoOffY - d.headerPx / 2;
    expectColor(out, {d.videoOffX + d.videoW / 2, barMid}, QColor(0xEC, 0xEC, 0xEE), "bar", 3);
    expectColor(out, {d.videoOffX + 0.55 * d.headerPx, barMid}, QColor(0xFF, 0x5F, 0x57), "red light", 10);
    // The bar's top corners are curved, the video's top corners square.
    expectColor(out, {d.videoOffX + 0.5, d.videoOffY - d.headerPx + 0.5}, QColor(255, 255, 255), "bar corner", 40);
    expectColor(out, {d.videoOffX + 0.5, d.videoOffY + 0.5}, kRed, "square video corner", 10);
    // Shadow: darker just below the video than far away in the padding.
    const QColor below = pixel(out, d.videoOffX + d.videoW / 2, d.videoOffY + d.videoH + 3);
    EXPECT_LT(below.red(), 235);
    expectColor(out, {2, 2}, QColor(255, 255, 255), "far corner", 1);
    // The same window, dark.
    s.windowFrame = WindowFrame::macosDark;
    r.setSettings(s);
    QImage dark = r.render(source, nullptr, 0, d).copy();
    saveArtifact(dark, "render-shadow-bar-dark");
    expectColor(dark, {d.videoOffX + d.videoW / 2, barMid}, QColor(0x2B, 0x2B, 0x2E), "dark bar", 3);

    // Zoomed about the lower right corner: shadow and bar grow with the video,
    // the background does not.
    s.windowFrame = WindowFrame::macosLight;
    s.zoomMarkers = {ZoomMarker{"z", 0, 5, 1.5, 1, 1}};
    r.setSettings(s);
    QImage zoomed = r.render(source, nullptr, 3, d).copy();
    saveArtifact(zoomed, "render-shadow-bar-zoomed");
    expectColor(zoomed, {d.canvasW - 2, d.canvasH - 2}, QColor(255, 255, 255), "background unzoomed", 1);
    const QPointF pivot(d.videoOffX + d.videoW, d.videoOffY + d.videoH);
    expectColor(zoomed, pivot - QPointF(20, 20), kYellow, "near the pivot");
    const QColor zBelow = pixel(zoomed, d.videoOffX + d.videoW / 2, d.videoOffY + d.videoH + 3);
    EXPECT_LT(zBelow.red(), 235);
    // Canvas (videoOffX + 30) now shows source x 0.36: the left half.
    expectColor(zoomed, {d.videoOffX + 30, d.videoOffY + d.videoH - 30}, kBlue, "zoomed lower left");
    expectColor(zoomed, {d.videoOffX + 30, d.videoOffY + 30}, kRed, "zoomed upper left");
}

TEST(FrameRenderer, MirroredWebcamBubble) {
    EditorSettings s = plain();
    s.padding = 10;
    FrameRenderer r(metaOf(960, 540), s);
    const CanvasDims d = r.dims(960);
    QImage cam(640, 360, QImage::Format_RGB32);
    {
        QPainter p(&cam);
        p.fillRect(0, 0, 320, 360, kRed);
        p.fillRect(320, 0, 320, 360, kBlue);
    }
    QImage out = r.render(source, &cam, 0, d).copy();
    saveArtifact(out, "render-webcam");
    const auto c = r.webcamCenter(d);
    const QPointF centre(d.videoOffX + c.x * d.videoW, d.videoOffY + c.y * d.videoH);
    const double D = 0.2 * d.videoW;
    // Mirrored: the camera's right half (blue) shows on the left.
    expectColor(out, centre - QPointF(D / 4, 0), kBlue, "bubble left");
    expectColor(out, centre + QPointF(D / 4, 0), kRed, "bubble right");
    // Circle: the bounding square's corner shows what lies beneath.
    expectColor(out, centre - QPointF(D / 2 - 3, D / 2 - 3), kBlue, "outside the circle", 60);
    // Disabled: no bubble even with a camera frame.
    s.webcamEnabled = false;
    r.setSettings(s);
    QImage off = r.render(source, &cam, 0, d).copy();
    saveArtifact(off, "render-webcam-disabled");
    expectColor(off, centre + QPointF(D / 4, 0), kBlue, "no bubble");
    // A custom place that is not a number falls back to the corner.
    s.webcamEnabled = true;
    s.webcamX = std::nan("");
    s.webcamY = 0.5;
    r.setSettings(s);
    EXPECT_EQ(r.webcamCenter(d).x, c.x);
    s.webcamX = 0.5;
    r.setSettings(s);
    EXPECT_EQ(r.webcamCenter(d).x, 0.5);
    s.webcamY.reset();  // only one coordinate set: the corner
    r.setSettings(s);
    EXPECT_EQ(r.webcamCenter(d).x, c.x);
}

TEST(FrameRenderer, CursorTipAndRipple) {
    EditorSettings s = plain();
    s.syntheticCursor = true;
    s.cursorPlayfulness = 0;
    s.cursorColor = "#ffffff";
    VantrelMeta m = metaOf(960, 540, {{0, 0.25, 0.25, std::nullopt}, {5, 0.25, 0.25, std::nullopt}});
    m.clickTimestamps = {0.7};
    m.clickPositions = {{0.75, 0.75}};
    FrameRenderer r(m, s);
    const CanvasDims d = r.dims(960);
    QImage out = r.render(source, nullptr, 1.0, d).copy();  // 0.3 s after the click
    saveArtifact(out, "render-cursor");
    const double h = 0.017 * 960;
    const QPointF tip = at(d, 0.25, 0.25);
    expectColor(out, tip + QPointF(0.15 * h, 0.5 * h), QColor(255, 255, 255), "white fill below the tip", 30);
    expectColor(out, tip - QPointF(4, 4), kRed, "untouched up-left of the tip");
    // Ripple at the click's place (not the pointer's): radius 1.9 h, blue-ish ring.
    const QPointF ring = at(d, 0.75, 0.75) + QPointF(1.9 * h, 0);
    const QColor c = pixel(out, ring.x(), ring.y());
    EXPECT_LT(c.red(), kYellow.red() - 20) << "ripple tints the ring";
    // Under zoom the tip moves with the picture.
    s.zoomMarkers = {ZoomMarker{"z", 0, 5, 2, 0.5, 0.5}};
    r.setSettings(s);
    QImage zoomed = r.render(source, nullptr, 3, d).copy();
    saveArtifact(zoomed, "render-cursor-zoomed");
    expectColor(zoomed, tip + QPointF(0.15 * h * std::sqrt(2.0), 0.5 * h * std::sqrt(2.0)), QColor(255, 255, 255),
                "zoomed fill", 30);
}

TEST(FrameRenderer, WatermarkCaptionAndLayerHooks) {
    EditorSettings s;
    s.padding = 5;
    s.captions = {CaptionSegment{"a", 0, 2, "   ", std::nullopt},
                  CaptionSegment{"b", 0, 2, "Hello captions", std::nullopt}};
    s.overlays = {sample(OverlayKind::checklist)};
    FrameRenderer r(metaOf(960, 540), s);
    int overlays = 0;
    QRectF seenVideo;
    r.setOverlayLayer([&](QPainter& p, const FrameLayerContext& ctx) {
        ++overlays;
        seenVideo = ctx.video;
        p.fillRect(QRectF(ctx.video.topLeft(), QSizeF(10, 10)), Qt::magenta);
    });
    std::string captioned;
    r.setCaptionLayer([&](QPainter&, const CaptionSegment& seg, const FrameLayerContext&) { captioned = seg.text; });
    const CanvasDims d = r.dims(960);
    QImage out = r.render(source, nullptr, 1, d).copy();
    saveArtifact(out, "render-watermark-caption");
    EXPECT_EQ(overlays, 1);
    EXPECT_EQ(seenVideo, QRectF(d.videoOffX, d.videoOffY, d.videoW, d.videoH));
    expectColor(out, at(d, 0, 0) + QPointF(5, 5), QColor(Qt::magenta), "overlay on top", 4);
    // The pill caption darkens the yellow at the bottom centre of the video.
    const double fs = std::round(std::min(d.videoW, d.videoH) * 0.045);
    const QColor pill = pixel(out, d.videoOffX + d.videoW / 2 + fs, d.videoOffY + d.videoH - 2.5 * fs + 3);
    EXPECT_LT(pill.red(), 120);
    EXPECT_TRUE(captioned.empty());
    // Another look goes to the caption hook with the first visible segment.
    s.captionLook = CaptionLook::karaoke;
    r.setSettings(s);
    saveArtifact(r.render(source, nullptr, 1, d), "render-caption-hook");
    EXPECT_EQ(captioned, "Hello captions");
    captioned.clear();
    saveArtifact(r.render(source, nullptr, 2, d), "render-caption-ended");  // end time excluded
    EXPECT_TRUE(captioned.empty());
}

TEST(FrameRenderer, OversizedSettingsStayInsideTheCanvas) {
    EditorSettings s = plain();
    s.syntheticCursor = true;
    s.cursorScale = 1e9;
    s.webcamSize = 1e9;
    s.padding = std::numeric_limits<double>::infinity();
    s.borderRadius = std::nan("");
    FrameRenderer r(metaOf(960, 540, {{0, 0.5, 0.5, std::nullopt}}), s);
    const CanvasDims d = r.dims(960);
    ASSERT_TRUE(std::isfinite(d.canvasW));
    QImage cam(64, 64, QImage::Format_RGB32);
    cam.fill(kBlue);
    const QImage& out = r.render(source, &cam, 0, d);
    ASSERT_EQ(out.size(), QSize(int(d.canvasW), int(d.canvasH)));
    saveArtifact(out, "render-oversized");
    EXPECT_LT(CursorSprite::cache().bytes(), 64u * 1024 * 1024);
    // A time that is not a number, and metadata without a size, still give a canvas.
    EXPECT_EQ(r.render(source, &cam, std::nan(""), d).size(), out.size());
    FrameRenderer sizeless(metaOf(0, 0, {{0, 0.5, 0.5, std::nullopt}}), s);
    const CanvasDims z = sizeless.dims(640);
    EXPECT_GE(z.canvasW, 2);
    saveArtifact(sizeless.render(source, &cam, 1, z), "render-sizeless-meta");
}

TEST(FrameRenderer, HugeCornerRadiusRoundsNoMoreThanHalfTheShorterSide) {
    // A hand-edited borderRadius of 99999 rounds the video (and the window with
    // its bar and shadow) by half their shorter side and no more: the picture is
    // the one of a radius at exactly that limit, a pill that shows the middle
    // of every side of the video.
    for (bool bar : {false, true}) {
        for (double zoom : {1.0, 1.5}) {
            SCOPED_TRACE(std::string(bar ? "bar" : "no bar") + " zoom " + std::to_string(zoom));
            EditorSettings s = plain();
            s.padding = 10;
            s.backgroundColor = "#ffffff";
            s.windowFrame = bar ? WindowFrame::macosLight : WindowFrame::none;
            if (zoom > 1) s.zoomMarkers = {ZoomMarker{"z", 0, 5, zoom, 1, 1}};
            s.borderRadius = 99999;
            FrameRenderer huge(metaOf(960, 540), s);
            const CanvasDims d = huge.dims(960);
            const QImage out = huge.render(source, nullptr, 3, d).copy();
            saveArtifact(out, std::string("render-huge-radius") + (bar ? "-bar" : "") + (zoom > 1 ? "-zoomed" : ""));
            s.borderRadius = std::min(d.videoW, d.videoH + d.headerPx) / 2 / d.canvasW * 1000;
            FrameRenderer limit(metaOf(960, 540), s);
            EXPECT_EQ(out, limit.render(source, nullptr, 3, d));
            if (zoom > 1) continue;
            expectColor(out, at(d, 0.45, 0) + QPointF(0, 2), kRed, "top middle");
            expectColor(out, at(d, 0.55, 1) - QPointF(0, 2), kYellow, "bottom middle");
            expectColor(out, at(d, 0, 0.45) + QPointF(2, 0), kRed, "left middle");
            expectColor(out, at(d, 1, 0.55) - QPointF(2, 0), kYellow, "right middle");
        }
    }
}

// Procedural content uses fixed seeds: a frame on the paper-grain wallpaper is
// the same, byte for byte, when drawn afresh by another renderer.
TEST(FrameRenderer, GrainFrameIsTheSameEveryTime) {
    EditorSettings s = plain();
    s.backgroundType = BackgroundType::wallpaper;
    s.wallpaperId = WallpaperID::paperGrain;
    s.padding = 10;
    QImage frames[2];
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 13; ++k) Backgrounds::wallpaper(WallpaperID::aurora, {30.0 + k, 30});  // evict
        FrameRenderer r(metaOf(960, 540), s);
        frames[i] = r.render(source, nullptr, 0, r.dims(700)).copy();
    }
    EXPECT_EQ(frames[0], frames[1]);
    saveArtifact(frames[0], "render-paper-grain");
}

TEST(FrameRenderer, KeptFramesAreNotOverwritten) {
    FrameRenderer r(metaOf(960, 540), plain());
    const CanvasDims d = r.dims(480);
    QImage first = r.render(source, nullptr, 0, d);  // shares the renderer's pixels
    const QImage firstCopy = first.copy();
    QImage green(960, 540, QImage::Format_RGB32);
    green.fill(kGreen);
    saveArtifact(r.render(green, nullptr, 0, d), "render-kept-second");
    EXPECT_EQ(first, firstCopy);
    saveArtifact(first, "render-kept-first");
}

// Two renderers on two threads at once share only the locked caches; each must
// give exactly what it gives alone. The threads are those of Qt's global pool,
// where Qt draws on the calling thread instead of splitting large draws across
// that pool (whose own locking a race checker cannot see into).
TEST(FrameRenderer, TwoThreadsAtOnce) {
    auto settingsFor = [](int i) {
        EditorSettings s;
        s.padding = 8;
        s.syntheticCursor = true;
        s.backgroundType = BackgroundType::wallpaper;
        s.wallpaperId = i ? WallpaperID::paperGrain : WallpaperID::meshOcean;
        s.windowFrame = i ? WindowFrame::macosDark : WindowFrame::none;
        s.zoomMarkers = {ZoomMarker{"z", 0.5, 2, 1.8, 0.3, 0.3}};
        s.captions = {CaptionSegment{"c", 0, 9, i ? "thread one" : "thread zero", std::nullopt}};
        return s;
    };
    const VantrelMeta m = metaOf(960, 540, {{0, 0.2, 0.2, std::nullopt}, {3, 0.8, 0.7, std::nullopt}});
    QImage cam(320, 240, QImage::Format_RGB32);
    cam.fill(kBlue);
    std::vector<QImage> expected[2], got[2];
    const double times[] = {0, 0.7, 1.2, 2.5, 3.1};
    auto work = [&](int i, int rounds, std::vector<QImage>& out) {
        FrameRenderer r(m, settingsFor(i));
        const CanvasDims d = r.dims(640);
        for (int round = 0; round < rounds; ++round)
            for (double t : times) {
                const QImage& frame = r.render(source, &cam, t, d);
                if (round == rounds - 1) out.push_back(frame.copy());
            }
    };
    QThreadPool& pool = *QThreadPool::globalInstance();
    if (pool.maxThreadCount() < 2) pool.setMaxThreadCount(2);
    for (int i = 0; i < 2; ++i) {  // alone, one after the other
        pool.start([&, i] { work(i, 1, expected[i]); });
        pool.waitForDone();
    }
    pool.start([&] { work(0, 3, got[0]); });
    pool.start([&] { work(1, 3, got[1]); });
    pool.waitForDone();
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(got[i].size(), expected[i].size());
        for (size_t k = 0; k < got[i].size(); ++k) EXPECT_EQ(got[i][k], expected[i][k]) << i << " " << k;
    }
    for (int i = 0; i < 2; ++i)
        for (size_t k = 0; k < expected[i].size(); ++k)
            saveArtifact(expected[i][k], "render-thread-" + std::to_string(i) + "-frame-" + std::to_string(k));
}

}  // namespace

// A frame written straight into the canvas gives exactly the picture drawn from
// a separate frame, whether it may stay in place (unzoomed, filling the canvas
// at its own size) or must be moved (a zoomed time asked after the canvas was
// handed out). Looks that do not fill the canvas 1:1 get no canvas.
TEST(FrameRenderer, FrameWrittenIntoTheCanvas) {
    EditorSettings s = plain();
    s.watermarkEnabled = true;
    s.syntheticCursor = true;
    s.zoomMarkers = {ZoomMarker{"z", 4, 8, 2, 0.5, 0.5}};
    const VantrelMeta m = metaOf(960, 540, {{0, 0.25, 0.25, std::nullopt}, {9, 0.75, 0.75, std::nullopt}});
    FrameRenderer direct(m, s), separate(m, s);
    const CanvasDims d = direct.dims(960);
    ASSERT_EQ(d.canvasW, 960);  // the default look fills the canvas with the video
    ASSERT_EQ(d.videoW, 960);

    auto writeInto = [](QImage& to) {
        for (int y = 0; y < source.height(); ++y)
            std::memcpy(to.scanLine(y), source.constScanLine(y), size_t(source.width()) * 4);
    };
    for (double t : {1.0, 2.0}) {
        QImage* canvas = direct.directVideoCanvas(source.size(), t, d);
        ASSERT_NE(canvas, nullptr) << t;
        writeInto(*canvas);
        const QImage drawn = direct.render(*canvas, nullptr, t, d).copy();
        EXPECT_EQ(drawn, separate.render(source, nullptr, t, d)) << t;
    }
    // Asked for an unzoomed time, drawn at a zoomed one.
    QImage* canvas = direct.directVideoCanvas(source.size(), 1, d);
    ASSERT_NE(canvas, nullptr);
    writeInto(*canvas);
    const QImage moved = direct.render(*canvas, nullptr, 6, d).copy();
    EXPECT_EQ(moved, separate.render(source, nullptr, 6, d));

    EXPECT_EQ(direct.directVideoCanvas(source.size(), 6, d), nullptr) << "zoomed";
    EXPECT_EQ(direct.directVideoCanvas(QSize(480, 270), 1, d), nullptr) << "another size";
    EXPECT_EQ(direct.directVideoCanvas(source.size(), 1, direct.dims(480)), nullptr) << "scaled";
    s.padding = 10;
    direct.setSettings(s);
    const CanvasDims padded = direct.dims(960);
    EXPECT_EQ(direct.directVideoCanvas(QSize(int(padded.canvasW), int(padded.canvasH)), 1, padded), nullptr)
        << "padded";
}

// Every pixel that differs from a frame left in place lies inside the areas the
// renderer reports as drawn over it: corners, click ripple, pointer, webcam
// bubble, watermark and caption all drawn at once.
TEST(FrameRenderer, DrawnOverFrameHoldsEverythingDrawn) {
    EditorSettings s = plain();
    s.watermarkEnabled = true;
    s.syntheticCursor = true;
    s.webcamEnabled = true;
    s.captionLook = CaptionLook::pill;
    s.captions = {CaptionSegment{"c", 0, 5, "Hello captions", std::nullopt}};
    VantrelMeta m = metaOf(960, 540, {{0, 0.3, 0.3, std::nullopt}, {5, 0.6, 0.4, std::nullopt}});
    m.clickTimestamps = {0.7};
    m.clickPositions = {{0.5, 0.5}};
    FrameRenderer r(m, s);
    r.setCaptionLayer(
        [](QPainter& p, const CaptionSegment&, const FrameLayerContext&) { p.fillRect(0, 0, 4, 4, Qt::red); });
    const CanvasDims d = r.dims(960);
    QImage cam(320, 240, QImage::Format_RGB32);
    cam.fill(kBlue);

    QImage* canvas = r.directVideoCanvas(source.size(), 1.0, d);
    ASSERT_NE(canvas, nullptr);
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(canvas->scanLine(y), source.constScanLine(y), size_t(source.width()) * 4);
    const QImage out = r.render(*canvas, &cam, 1.0, d).copy();
    const std::vector<QRect>* over = r.drawnOverFrame();
    ASSERT_NE(over, nullptr);
    saveArtifact(out, "render-drawn-over");
    int changed = 0, outside = 0;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            if (out.pixel(x, y) == source.pixel(x, y)) continue;
            ++changed;
            const bool inside =
                std::any_of(over->begin(), over->end(), [&](const QRect& a) { return a.contains(x, y); });
            if (!inside && ++outside <= 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ") drawn outside the areas";
        }
    }
    EXPECT_GT(changed, 2000);  // all of the layers drew something
    EXPECT_EQ(outside, 0);

    // Written area by area instead: each pixel once, in whole 2 x 2 blocks,
    // and where anything was drawn the same picture as from a whole frame.
    QRegion asked;
    bool twice = false, unaligned = false;
    auto fromSource = [&](QImage& c, const QRect& a) {
        twice = twice || asked.intersects(a);
        unaligned = unaligned || a.left() % 2 || a.top() % 2 || a.width() % 2 || a.height() % 2;
        asked += a;
        for (int y = a.top(); y <= a.bottom(); ++y)
            std::memcpy(c.scanLine(y) + a.left() * 4, source.constScanLine(y) + a.left() * 4, size_t(a.width()) * 4);
    };
    const QImage& sparse = r.renderOverFrame(fromSource, &cam, 1.0, d);
    ASSERT_NE(r.drawnOverFrame(), nullptr);
    EXPECT_FALSE(twice);
    EXPECT_FALSE(unaligned);
    QRegion listed;
    for (const QRect& a : *r.drawnOverFrame()) listed += a;
    EXPECT_EQ(asked, listed);
    int wrong = 0;
    for (const QRect& a : asked)
        for (int y = a.top(); y <= a.bottom(); ++y)
            for (int x = a.left(); x <= a.right(); ++x) wrong += sparse.pixel(x, y) != out.pixel(x, y);
    EXPECT_EQ(wrong, 0);

    // Not known for a frame drawn from elsewhere, or when a layer hook drew.
    r.render(source, &cam, 1.0, d);
    EXPECT_EQ(r.drawnOverFrame(), nullptr);
    s.captionLook = CaptionLook::clean;
    r.setSettings(s);
    canvas = r.directVideoCanvas(source.size(), 1.0, d);
    ASSERT_NE(canvas, nullptr);
    r.render(*canvas, &cam, 1.0, d);
    EXPECT_EQ(r.drawnOverFrame(), nullptr);
    // A hook may draw anywhere: the whole frame is written before it runs.
    asked = QRegion();
    const QImage hooked = r.renderOverFrame(fromSource, &cam, 1.0, d).copy();
    EXPECT_EQ(r.drawnOverFrame(), nullptr);
    EXPECT_EQ(asked, QRegion(source.rect()));
    EXPECT_EQ(hooked, r.render(source, &cam, 1.0, d));
}
