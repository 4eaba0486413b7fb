/*
 * Pins down how an overlay gets from its item and style to pixels. The first tests check the pure
 * steps: ramps over time, easing, the size unit, placement, colours, number texts and cache keys,
 * mostly on a DrawContext with fixed text metrics, so their numbers can be worked out by hand. The
 * later ones go through OverlayRenderer and check when a picture exists, how it is cut and when it
 * is painted anew. The picture cache and the paint counter are shared by the whole process, so
 * tests that depend on what is cached clear it first.
 */
#include "Overlays/CaptionRenderer.h"
#include "Overlays/OverlayRenderer.h"
#include "Overlays/Templates.h"

#include "OverlayTestSupport.h"

#include <QtGui/QPainter>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace vantrel;
using namespace vantrel::test;

// Here d is the time since the item's start, and both ramps run from 0 to 1. The exit counts up
// towards the end, so an item is settled when enter is 1 and exit is 0.
TEST(OverlayRamps, EnterExitAndSettled) {
    struct Case {
        double start, end, enterSeconds, d;
        double enter, exit;
        bool settled;
    };
    // The rows fit an entrance of at most 40 % of the length and an exit of 70 % of enterSeconds,
    // at most 30 % of the length. On a 1 s item with 0.6 s asked for, the entrance is 0.4 s, so d
    // = 0.2 gives 0.5; the exit is 0.3 s, so d = 0.85 gives (0.3 - 0.15) / 0.3 = 0.5.
    const std::vector<Case> cases{
        {0, 10, 0.4, 0, 0, 0, false},       {0, 10, 0.4, 0.2, 0.5, 0, false},
        {0, 10, 0.4, 5, 1, 0, true},        {0, 10, 0.4, 10 - 0.14, 1, 0.5, false},  // exit ramp 0.28 s
        {0, 1, 0.6, 0.2, 0.5, 0, false},                                             // entrance 0.4 s on a 1 s item
        {0, 1, 0.6, 0.85, 1, 0.5, false},                                            // exit 0.3 s
        {5, 5, 0.45, 0.02, 0.5, 0, false},   // zero length: 0.1 s, entrance 0.04 s
        {5, 4, 0.45, 0.085, 1, 0.5, false},  // reversed: exit 0.03 s ending at 0.1
        {0, 10, 0, 0, 1, 0, true},           // no ramps: settled throughout
        {0, 10, 0, 9.99, 1, 0, true},
    };
    for (const auto& c : cases) {
        OverlayItem item = itemOf(OverlayKind::quote, c.start, c.end);
        OverlayStyle style;
        style.enterSeconds = c.enterSeconds;
        const DrawContext ctx = context(item, c.d, style);
        EXPECT_NEAR(ctx.enter(), c.enter, 1e-9) << c.end << " d=" << c.d;
        EXPECT_NEAR(ctx.exit(), c.exit, 1e-9) << c.end << " d=" << c.d;
        EXPECT_EQ(ctx.settled(), c.settled) << c.end << " d=" << c.d;
    }
}

TEST(OverlayEasing, Curves) {
    // 1 - (1 - 0.5)^3 = 0.875. The next line shows that the input is clamped: the bare formula
    // would give 2 for an input of 2.
    EXPECT_DOUBLE_EQ(Ease::outCubic(0.5), 0.875);
    EXPECT_DOUBLE_EQ(Ease::outCubic(2), 1);
    EXPECT_NEAR(Ease::outBack(0.58), 1.1, 0.01);  // the overshoot
    EXPECT_DOUBLE_EQ(Ease::outBack(1), 1);
    // The two halves mirror each other: 4 * 0.25^3 = 0.0625, and at 0.75 the value is 1 - 0.0625.
    EXPECT_DOUBLE_EQ(Ease::inOutCubic(0.25), 0.0625);
    EXPECT_DOUBLE_EQ(Ease::inOutCubic(0.75), 0.9375);
}

// At scale 1 the unit is 1 % of the test video's height of 1080 px. Scale 3 gives 17.28 = 1.6 *
// 10.8 and scale 0.2 gives 5.4 = 0.5 * 10.8, so the scale is held between 0.5 and 1.6.
TEST(OverlayUnit, ScaleIsClampedAndSetsTheMargin) {
    struct Case {
        double scale, unit;
    };
    for (const Case& c : std::vector<Case>{{1, 10.8}, {3, 17.28}, {0.2, 5.4}}) {
        OverlayStyle style;
        style.scale = c.scale;
        OverlayItem item = itemOf(OverlayKind::quote);
        item.position = OverlayPosition::topLeft;
        const DrawContext ctx = context(item, 1, style);
        EXPECT_NEAR(ctx.unit(), c.unit, 1e-9);
        // Without an explicit margin, place keeps 4 units from the video's edge: at scale 1 the
        // left side is 100 + 43.2 = 143.2. The padding checked next is 4 units as well.
        EXPECT_NEAR(ctx.place({10, 10}).left(), 100 + 4 * c.unit, 1e-9);
        EXPECT_NEAR(Templates::padded(QRectF(0, 0, 10, 10), ctx).left(), -4 * c.unit, 1e-9);
    }
}

TEST(OverlayPlace, EveryPosition) {
    // Video (100, 50, 1920, 1080), box 200 x 100, margin 20.
    struct Case {
        OverlayPosition position;
        double x, y;
    };
    // On the right, x = 100 + 1920 - 200 - 20 = 1800; centred, x = 100 + (1920 - 200) / 2 = 960.
    // At the bottom, y = 50 + 1080 - 100 - 20 = 1010. The margin does not enter into a centred
    // coordinate.
    const std::vector<Case> cases{
        {OverlayPosition::topLeft, 120, 70},        {OverlayPosition::top, 960, 70},
        {OverlayPosition::topRight, 1800, 70},      {OverlayPosition::center, 960, 540},
        {OverlayPosition::bottomLeft, 120, 1010},   {OverlayPosition::bottom, 960, 1010},
        {OverlayPosition::bottomRight, 1800, 1010},
    };
    for (const auto& c : cases) {
        OverlayItem item = itemOf(OverlayKind::quote);
        item.position = c.position;
        const QRectF r = context(item, 1).place({200, 100}, 20);
        EXPECT_EQ(r, QRectF(c.x, c.y, 200, 100)) << rawValue(c.position);
    }
    // auto: the kind's own place (a checklist sits top right).
    const QRectF r = context(itemOf(OverlayKind::checklist), 1).place({200, 100}, 20);
    EXPECT_EQ(r.topLeft(), QPointF(1800, 70));
}

TEST(OverlayColours, AccentFallbackAndTextOnAccent) {
    OverlayItem item = itemOf(OverlayKind::quote);
    OverlayStyle style;
    style.accent = "#ff0000";
    EXPECT_EQ(context(item, 1, style).accent(), QColor(255, 0, 0));
    item.accent = "red";  // not a colour text: the default blue, not the style's
    EXPECT_EQ(context(item, 1, style).accent(), QColor(0x0A, 0x84, 0xFF));
    // Text on the accent follows the accent's brightness: white on this blue, nearly black on the
    // yellow below.
    EXPECT_EQ(context(item, 1, style).onAccent(), QColor(Qt::white));
    item.accent = "#FFD60A";
    EXPECT_EQ(context(item, 1, style).onAccent(), QColor::fromRgbF(0.04f, 0.04f, 0.05f));
    style.theme = OverlayTheme::light;
    // On the light theme, muted text is a nearly black colour made see-through, not a grey.
    EXPECT_NEAR(context(item, 1, style).muted().alphaF(), 0.55, 0.01);
    EXPECT_LT(context(item, 1, style).muted().red(), 20);
}

TEST(OverlayPoint, ClampedFractionsOfTheVideo) {
    OverlayItem item = itemOf(OverlayKind::callout);
    item.x = 1.3;
    // x = 1.3 is held at 1, the right edge at 100 + 1920 = 2020. The sample's own y puts the point
    // at mid-height, 50 + 540 = 590.
    EXPECT_EQ(Templates::point(context(item, 1)), QPointF(2020, 590));
    item.x = -1;
    item.y = 0.25;
    // x = -1 is held at the left edge, and y = 0.25 gives 50 + 0.25 * 1080 = 320.
    EXPECT_EQ(Templates::point(context(item, 1)), QPointF(100, 320));
}

TEST(ParseNumber, FirstNumberWithItsSurroundings) {
    using P = Templates::ParsedNumber;
    struct Case {
        std::string text;
        std::optional<P> want;
    };
    // The fields are prefix, value, suffix, number of decimals and whether thousands were grouped.
    // The number starts at the first digit, so ".5" leaves its dot in the prefix and reads as 5. A
    // trailing dot as in "3." is swallowed, and digits with two dots give no number at all instead
    // of 1.2.
    const std::vector<Case> cases{
        {"$1,299.50 saved", P{"$", 1299.5, " saved", 2, true}},
        {"50%", P{"", 50, "%", 0, false}},
        {"3.", P{"", 3, "", 0, false}},
        {"1.2.3", std::nullopt},
        {".5", P{".", 5, "", 0, false}},
        {"v2", P{"v", 2, "", 0, false}},
        {"no digits", std::nullopt},
        {"", std::nullopt},
        {"12 hours", P{"", 12, " hours", 0, false}},
        {"\u00e9t\u00e9 2024!", P{"\u00e9t\u00e9 ", 2024, "!", 0, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(Templates::parseNumber(c.text), c.want) << c.text;
}

TEST(CounterFormat, KeepsPrefixGroupingAndDecimals) {
    const auto parsed = Templates::parseNumber("$1,299.50 saved");
    // Decimals and grouping come from the parsed text, not from the value being shown, so a count
    // starting at 0 already reads "$0.00".
    EXPECT_EQ(Templates::formatCount(parsed, "", 0), "$0.00 saved");
    EXPECT_EQ(Templates::formatCount(parsed, "", 1299.5), "$1,299.50 saved");
    // The source text has no decimals, so a value between whole numbers is shown as a whole one.
    EXPECT_EQ(Templates::formatCount(Templates::parseNumber("12 hours"), "", 6.4), "6 hours");
    // A text without a number cannot be counted, so the second argument is returned as it is.
    EXPECT_EQ(Templates::formatCount(std::nullopt, "lots", 3), "lots");
}

// Fixed 64-bit results keep the hash the same between runs and platforms, which std::hash does not
// promise. FNV-1a xors each byte in before it multiplies; swapping those two steps changes the
// result for "a".
TEST(StableHash, FnvOneA) {
    EXPECT_EQ(stableHash(""), 14695981039346656037ull);
    EXPECT_EQ(stableHash("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(stableHash("foobar"), 0x85944171f73967e8ull);
}

TEST(OverlayKeys, StyleKeyCarriesStyleAndTextsButNotTimes) {
    OverlayItem item = itemOf(OverlayKind::quote);
    OverlayStyle style;
    const std::string base = OverlayRenderer::styleKey(style, item);
    // rfind from position 0 tests for a leading match. The key opens with theme, accent and scale,
    // then the position, then x and y, where -1.0 stands for a coordinate that is not set.
    EXPECT_EQ(base.rfind("dark#0a84ff1.0|auto|-1.0,-1.0|", 0), 0u) << base;

    // Makes one edit on fresh copies and tells whether the key moved away from the base, so the
    // checks below do not build on each other.
    auto changed = [&](auto edit) {
        OverlayItem i = item;
        OverlayStyle s = style;
        edit(i, s);
        return OverlayRenderer::styleKey(s, i) != base;
    };
    // What alters the settled picture has to alter the key; otherwise an edit would go on showing
    // the cached picture from before it.
    EXPECT_TRUE(changed([](OverlayItem& i, OverlayStyle&) { i.title = "Other"; }));
    EXPECT_TRUE(changed([](OverlayItem& i, OverlayStyle&) { i.items = {"a"}; }));
    EXPECT_TRUE(changed([](OverlayItem& i, OverlayStyle&) { i.accent = "#ffffff"; }));
    EXPECT_TRUE(changed([](OverlayItem&, OverlayStyle& s) { s.scale = 1.25; }));
    EXPECT_TRUE(changed([](OverlayItem&, OverlayStyle& s) { s.theme = OverlayTheme::glass; }));
    EXPECT_TRUE(changed([](OverlayItem& i, OverlayStyle&) { i.position = OverlayPosition::top; }));
    EXPECT_TRUE(changed([](OverlayItem& i, OverlayStyle&) { i.x = 0.25; }));
    EXPECT_TRUE(changed([](OverlayItem& i, OverlayStyle&) { i.y = 0.25; }));
    // Entrance length and item times do not change what a settled picture looks like. Keeping them
    // out of the key lets a retimed item reuse its picture.
    EXPECT_FALSE(changed([](OverlayItem&, OverlayStyle& s) { s.enterSeconds = 0.1; }));
    EXPECT_FALSE(changed([](OverlayItem& i, OverlayStyle&) {
        i.endTime = 20;
        i.itemTimes = std::vector<double>{1};
    }));

    EXPECT_EQ(OverlayRenderer::cacheKey(item, 300, 200, "qt", style), "fixed-id|300x200|qt|" + base);
}

// The visible span includes the start and leaves out the end: an item from 2 to 6 s is drawn at 2
// but not at 6, so two items that meet at one time never show together.
TEST(OverlayRender, VisibleFromStartForItsLength) {
    const QRectF video = testVideo();
    OverlayItem item = itemOf(OverlayKind::quote, 2, 6);
    EXPECT_TRUE(OverlayRenderer::render(item, {}, 2, video));
    EXPECT_FALSE(OverlayRenderer::render(item, {}, 1.999, video));
    EXPECT_FALSE(OverlayRenderer::render(item, {}, 6, video));
    // Reversed or empty times: drawable for 0.1 s.
    item.endTime = 1;
    EXPECT_TRUE(OverlayRenderer::render(item, {}, 2.05, video));
    EXPECT_FALSE(OverlayRenderer::render(item, {}, 2.1, video));
    // Comparisons with NaN are false, so a range check that only rejects times before the start or
    // past the end would let it through.
    EXPECT_FALSE(OverlayRenderer::render(item, {}, std::nan(""), video));
    EXPECT_FALSE(OverlayRenderer::render(item, {}, 2.05, QRectF(0, 0, INFINITY, 100)));
}

TEST(OverlayRender, WholePixelRectangleMatchingTheImage) {
    const QRectF video(10.25, 20.5, 1279.5, 719.75);
    const auto r = OverlayRenderer::render(itemOf(OverlayKind::lowerThird), {}, 1, video);
    ASSERT_TRUE(r);
    // Rounding leaves the rectangle unchanged only if it lies on whole pixels already, even though
    // the video does not. The picture can then be drawn at its top-left corner without resampling.
    EXPECT_EQ(r->rect, QRectF(r->rect.toRect()));
    EXPECT_EQ(r->image.size(), r->rect.size().toSize());
    // A strip one pixel wide is not drawn.
    EXPECT_FALSE(OverlayRenderer::render(itemOf(OverlayKind::chapterBar), {}, 1, QRectF(0, 0, 1, 0.5)));
}

TEST(OverlayRender, LayoutIsCutToTheCanvasBeforePainting) {
    OverlayItem item = itemOf(OverlayKind::titleCard);
    const QRectF canvas(0, 0, 800, 450);
    // The title card covers the whole video, here twice as wide and high as the canvas, so the cut
    // leaves exactly the canvas.
    const auto r = OverlayRenderer::render(item, {}, 1, QRectF(-400, -200, 1600, 900), canvas);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->rect, canvas);
}

TEST(OverlayRender, SettledPicturesArePaintedOnce) {
    OverlayRenderer::clearCache();
    const QRectF video = testVideo();
    OverlayItem item = itemOf(OverlayKind::quote);
    OverlayStyle style;
    // Reports how many paints one call caused. The counter runs on for the whole process, so only
    // the difference means anything.
    auto paintsFor = [&](const OverlayItem& i, const OverlayStyle& s, double t) {
        const auto before = OverlayRenderer::paintCount();
        EXPECT_TRUE(OverlayRenderer::render(i, s, t, video));
        return OverlayRenderer::paintCount() - before;
    };
    EXPECT_EQ(paintsFor(item, style, 2), 1u);
    EXPECT_EQ(paintsFor(item, style, 3), 0u);  // settled, same key
    OverlayStyle faster = style;
    faster.enterSeconds = 0.3;
    // A different entrance length is not part of the key, so the settled picture is reused.
    EXPECT_EQ(paintsFor(item, faster, 4), 0u);
    OverlayItem renamed = item;
    renamed.title = "Another quote";
    // The id is the same, but the title is in the style key, so the old picture is not taken.
    EXPECT_EQ(paintsFor(renamed, style, 2), 1u);
    // Entering: painted on every call.
    EXPECT_EQ(paintsFor(item, style, 0.1), 1u);
    EXPECT_EQ(paintsFor(item, style, 0.1), 1u);
}

// Drawing straight onto a canvas gives the picture `render` gives.
TEST(OverlayRender, DrawingInPlaceMatchesTheRenderedImage) {
    const QRectF video(0, 0, 640, 360);
    for (OverlayKind kind : {OverlayKind::checklist, OverlayKind::callout, OverlayKind::titleCard}) {
        const OverlayItem item = itemOf(kind);
        // The first time falls within the entrance, the second after it, so moving and finished
        // pictures are both compared.
        for (double t : {0.2, 3.0}) {
            QImage viaImage(640, 360, QImage::Format_ARGB32_Premultiplied);
            viaImage.fill(QColor(90, 100, 110));
            QImage inPlace = viaImage;
            const auto r = OverlayRenderer::render(item, {}, t, video, video);
            ASSERT_TRUE(r);
            {
                // The inner scope ends the painter before the pixels are read.
                QPainter p(&viaImage);
                p.drawImage(r->rect.topLeft(), r->image);
            }
            {
                QPainter p(&inPlace);
                OverlayRenderer::draw(p, item, {}, t, video, video);
            }
            int differing = 0;
            for (int y = 0; y < 360; ++y)
                for (int x = 0; x < 640; ++x) {
                    const QRgb a = viaImage.pixel(x, y), b = inPlace.pixel(x, y);
                    // Going through a separate picture adds a blending step with its own rounding,
                    // so small channel differences are allowed, and a few pixels may differ by
                    // more.
                    if (std::abs(qRed(a) - qRed(b)) > 3 || std::abs(qGreen(a) - qGreen(b)) > 3) ++differing;
                }
            EXPECT_LT(differing, 40) << rawValue(kind) << " t=" << t;
        }
    }
}

// Two cuts of one settled picture by the canvas edge have the same size but
// show different parts; each gets its own cached picture.
TEST(OverlayRender, PicturesCutByTheCanvasAreKeptApart) {
    OverlayRenderer::clearCache();
    OverlayItem item = itemOf(OverlayKind::titleCard);
    const QRectF video(0, 0, 800, 450);
    const auto left = OverlayRenderer::render(item, {}, 2, video, QRectF(0, 0, 400, 450));
    const auto right = OverlayRenderer::render(item, {}, 2, video, QRectF(400, 0, 400, 450));
    ASSERT_TRUE(left && right);
    // With equal sizes, id, size and style cannot tell the two cuts apart; the key also has to say
    // which part is shown.
    EXPECT_EQ(left->image.size(), right->image.size());
    EXPECT_NE(left->image, right->image);
}

// The preview and an export render at the same time: the caches, the font
// lookup and the text layout are shared by every thread.
TEST(OverlayRender, SeveralThreadsAtOnce) {
    OverlayRenderer::clearCache();
    std::vector<std::thread> threads;
    std::atomic<int> drawn{0};
    for (int k = 0; k < 4; ++k) {
        // k is captured by value because the loop goes on changing it. The counter is captured by
        // reference and outlives the threads, as they are joined below.
        threads.emplace_back([k, &drawn] {
            const QRectF video(0, 0, 640 + 16 * k, 360);
            for (int i = 0; i < 12; ++i) {
                for (OverlayKind kind : allCases<OverlayKind>()) {
                    OverlayItem item = sample(kind);
                    // One id for all kinds and threads, so the threads work on closely related
                    // cache entries.
                    item.id = "shared";
                    // The times run from 0.1 to 0.1 + 0.3 * 11 = 3.4 s, which mixes pictures still
                    // entering with settled ones.
                    if (OverlayRenderer::render(item, {}, 0.1 + 0.3 * i, video)) ++drawn;
                }
                CaptionSegment seg{"c", 0, 5, "many threads draw the same caption", std::nullopt};
                if (CaptionRenderer::image(seg, 1, CaptionLook::bold, std::nullopt, video)) ++drawn;
            }
        });
    }
    for (auto& t : threads) t.join();
    // 4 threads, 12 rounds, and 15 pictures a round: 14 overlay kinds and one caption. A new kind
    // changes the 15.
    EXPECT_EQ(drawn.load(), 4 * 12 * 15);
}
