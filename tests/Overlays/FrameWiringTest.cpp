// The compositor draws overlays and the non-plain caption looks through these
// renderers without any setup by its caller.
#include "EditorEngine/FrameRenderer.h"

#include <gtest/gtest.h>

using namespace vantrel;

TEST(FrameWiring, OverlaysAndCaptionsReachTheFrame) {
    VantrelMeta meta;
    meta.width = 640;
    meta.height = 360;
    meta.duration = 10;
    QImage source(640, 360, QImage::Format_RGB32);
    source.fill(QColor(230, 230, 230));

    EditorSettings plain;
    FrameRenderer bare(meta, plain);
    const CanvasDims d = bare.dims(640);
    const QImage before = bare.render(source, nullptr, 1, d).copy();

    EditorSettings s = plain;
    OverlayItem title = sample(OverlayKind::titleCard);
    s.overlays = {title};
    s.captionLook = CaptionLook::bold;
    s.captions = {CaptionSegment{"c", 0, 5, "Hello from the captions", std::nullopt}};
    FrameRenderer r(meta, s);
    const QImage after = r.render(source, nullptr, 1, d).copy();

    // The settled title card darkens the video to 62 % black away from its text.
    const QPoint corner(static_cast<int>(d.videoOffX + 5), static_cast<int>(d.videoOffY + 5));
    EXPECT_NEAR(qRed(after.pixel(corner)), qRed(before.pixel(corner)) * 0.38, 4);
    // The bold caption's dark box sits at 72 % of the video height.
    const QPoint box(static_cast<int>(d.videoOffX + d.videoW / 2), static_cast<int>(d.videoOffY + 0.72 * d.videoH));
    EXPECT_NE(after.pixel(box), before.pixel(box));
}
