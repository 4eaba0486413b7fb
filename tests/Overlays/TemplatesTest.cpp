#include "Overlays/OverlayRenderer.h"
#include "Overlays/Templates.h"

#include "OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>

#include <cmath>

using namespace vantrel;
using namespace vantrel::test;

namespace {

constexpr double u = 10.8;  // unit of the test video at scale 1

OverlayLayout at(const OverlayItem& item, double d, OverlayStyle style = {}) {
    auto l = Templates::layout(context(item, d, style));
    EXPECT_TRUE(l);
    return l ? *l : OverlayLayout{};
}

std::optional<std::string> keyAt(const OverlayItem& item, double d, OverlayStyle style = {}) {
    return at(item, d, style).stillKey;
}

// The fixed metrics' size of `n` characters at `size` px: 0.5 em a character,
// 1.25 em a line, rounded up.
double textW(int n, double size) { return std::ceil(n * 0.5 * size); }
double textH(double size, int lines = 1) { return std::ceil(lines * 1.25 * size); }

QImage paintLayout(const OverlayLayout& l) {
    QImage img(2120, 1180, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    l.draw(p);
    return img;
}

}  // namespace

TEST(ChecklistTemplate, RowsCappedAndFallbackRow) {
    OverlayItem item = itemOf(OverlayKind::checklist);
    item.title.clear();
    item.items = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    const double b = 3.6 * u, r = 6.4 * u, p = 3.4 * u;
    EXPECT_NEAR(at(item, 5).rect.height() - 8 * u, 7 * r + 2 * p - 0.4 * (r - b), 1e-6);

    item.items.clear();
    item.value.clear();
    const QRectF panel = at(item, 5).rect.adjusted(4 * u, 4 * u, -4 * u, -4 * u);
    EXPECT_NEAR(panel.height(), r + 2 * p - 0.4 * (r - b), 1e-6);
    EXPECT_NEAR(panel.width(), 2 * p + b + 2 * u + textW(4, 3.3 * u), 1e-6);  // "Item"
}

// Three rows on a 10 s item with 0.4 s entrance tick at 0.65, 3.62 and
// 6.60 s, each over 0.28 s; the picture is still only between ticks.
TEST(ChecklistTemplate, StillKeysFollowTheTicks) {
    OverlayItem item = itemOf(OverlayKind::checklist);
    OverlayStyle style;
    style.enterSeconds = 0.4;
    struct Case {
        double d;
        std::optional<std::string> key;
    };
    const std::vector<Case> cases{
        {0.3, std::nullopt}, {0.6, std::nullopt},  // entering, rows still appearing
        {0.8, std::nullopt},                       // first tick half-way
        {1.0, "chk100"},     {3.7, std::nullopt}, {4.0, "chk110"},
        {6.7, std::nullopt}, {7.0, "chk111"},     {9.9, std::nullopt},  // leaving
    };
    for (const auto& c : cases) EXPECT_EQ(keyAt(item, c.d, style), c.key) << "d=" << c.d;

    // Times for only the first row: the others keep the even schedule.
    item.itemTimes = std::vector<double>{2.0};
    EXPECT_EQ(keyAt(item, 1.0, style), "chk000");
    EXPECT_EQ(keyAt(item, 2.5, style), "chk100");
    EXPECT_EQ(keyAt(item, 4.0, style), "chk110");
}

TEST(LowerThirdTemplate, HeightWithAndWithoutSecondLine) {
    OverlayItem item = itemOf(OverlayKind::lowerThird);
    const double tH = textH(4.6 * u);
    const QRectF withSecond = at(item, 5).rect;
    EXPECT_NEAR(withSecond.height() - 8 * u, 6 * u + tH + 0.6 * u + textH(3 * u), 1e-6);
    // Placed 6u in from the bottom-left corner of the video.
    EXPECT_NEAR(withSecond.left() + 4 * u, 100 + 6 * u, 1e-6);
    EXPECT_NEAR(withSecond.bottom() - 4 * u, 50 + 1080 - 6 * u, 1e-6);
    item.value.clear();
    EXPECT_NEAR(at(item, 5).rect.height() - 8 * u, 6 * u + tH, 1e-6);
    EXPECT_EQ(keyAt(item, 5), "lt");
}

// Staged pieces that outlast the entrance ramp hold back the still key, so a
// cached picture never freezes a half-drawn underline, chip row or arrow.
TEST(StagedTemplates, StillKeyOnlyOnceEveryPieceIsIn) {
    struct Case {
        OverlayKind kind;
        double d;
        std::optional<std::string> key;
    };
    const std::vector<Case> cases{
        {OverlayKind::titleCard, 0.45, std::nullopt},  // settled, underline at 92 %
        {OverlayKind::titleCard, 0.63, "tc"},
        {OverlayKind::endCard, 0.5, std::nullopt},  // the third chip is still coming in
        {OverlayKind::endCard, 0.82, "ec"},
        {OverlayKind::compare, 0.5, std::nullopt},  // right card and arrow still moving
        {OverlayKind::compare, 0.66, "cmp"},
        {OverlayKind::counter, 1.0, std::nullopt},  // still counting
        {OverlayKind::counter, 1.5, "ct"},
        {OverlayKind::keywordPop, 0.5, "kw"},
        {OverlayKind::quote, 0.2, std::nullopt},
        {OverlayKind::quote, 0.5, "qt"},
        {OverlayKind::spotlight, 0.5, "sp"},
        {OverlayKind::steps, 0.5, "st"},
        {OverlayKind::callout, 5, std::nullopt},
        {OverlayKind::emojiBurst, 5, std::nullopt},
        {OverlayKind::chapterBar, 5, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(keyAt(itemOf(c.kind), c.d), c.key) << rawValue(c.kind) << " d=" << c.d;
}

TEST(StepsTemplate, Numbers) {
    struct Case {
        std::string value;
        long long current, total;
        int dots;
    };
    const std::vector<Case> cases{
        {"2/5", 2, 5, 5},
        {" 2 / 5 ", 2, 5, 5},
        {"7/3", 7, 3, 7},
        {"1", 1, 1, 1},
        {"", 1, 1, 1},
        {"abc", 1, 1, 1},
        {"x/4", 4, 4, 4},
        {"-3/4", 1, 4, 4},
        {"+3/4", 3, 4, 4},
        {"+-3/4", 4, 4, 4},
        {"1/999999999", 1, 999999999, Templates::kMaxStepDots},
        {"99999999999999999999/2", 2, 2, 2},  // out of range: skipped
    };
    for (const auto& c : cases) {
        const auto s = Templates::stepNumbers(c.value);
        EXPECT_EQ(s.current, c.current) << c.value;
        EXPECT_EQ(s.total, c.total) << c.value;
        EXPECT_EQ(s.dots, c.dots) << c.value;
    }
}

TEST(StepsTemplate, PanelStaysInsideTheVideoForHugeTotals) {
    OverlayItem item = itemOf(OverlayKind::steps);
    item.value = "1/999999999";
    const QRectF r = at(item, 5).rect;
    EXPECT_LT(r.width(), 1920);
}

TEST(CalloutTemplate, BubbleSideFollowsThePoint) {
    OverlayItem item = itemOf(OverlayKind::callout);
    const double bw = textW(10, 3.4 * u) + 4 * u, bh = textH(3.4 * u) + 4 * u;  // "Click here"
    item.x = 0.25;
    item.y = 0.25;
    const QPointF p(100 + 480, 50 + 270);
    QRectF r = at(item, 1).rect;
    EXPECT_NEAR(r.right(), p.x() + 10 * u + bw + 4 * u, 1e-6);
    EXPECT_NEAR(r.bottom(), p.y() + 6 * u + bh + 4 * u, 1e-6);
    EXPECT_NEAR(r.left(), p.x() - 14 * u, 1e-6);
    item.x = 0.5;
    item.y = 0.5;
    r = at(item, 1).rect;
    EXPECT_NEAR(r.left(), 1060 - 10 * u - bw - 4 * u, 1e-6);
    EXPECT_NEAR(r.top(), 590 - 6 * u - bh - 4 * u, 1e-6);
}

// Under a crop the point is a place on the recording: on the video through
// the part the video shows. A target the crop leaves out gets no dot, ring or
// line; the callout's bubble and the spotlight's caption keep to the video's
// edge nearest to it instead of leaving the video.
TEST(PointingTemplates, ATargetIsFoundThroughTheCropAndOneLeftOutKeepsItsTextsInTheVideo) {
    const QRectF video = testVideo();
    const QRectF crop(0.2, 0.1, 0.5, 0.5);
    struct Case {
        const char* name;
        QPointF target;  // fractions of the recording
        bool shown;
    };
    const Case cases[] = {{"inside", {0.45, 0.35}, true},
                          {"on the crop's edge", {0.2, 0.6}, true},
                          {"left of the crop", {0.05, 0.3}, false},
                          {"far below the crop", {0.4, 0.99}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF onVideo(video.left() + (c.target.x() - crop.x()) / crop.width() * video.width(),
                              video.top() + (c.target.y() - crop.y()) / crop.height() * video.height());
        for (OverlayKind kind : {OverlayKind::callout, OverlayKind::spotlight}) {
            OverlayItem item = itemOf(kind);
            item.x = c.target.x();
            item.y = c.target.y();
            DrawContext ctx = context(item, 5);
            ctx.source = crop;
            EXPECT_EQ(Templates::target(ctx), onVideo);
            const OverlayLayout l = *Templates::layout(ctx);
            // The caption, and a bubble without its dot, stay in the video.
            if (kind == OverlayKind::spotlight || !c.shown) EXPECT_TRUE(video.contains(l.rect)) << rawValue(kind);
            if (kind == OverlayKind::callout) {
                // The dot's square is part of the picture exactly when shown.
                EXPECT_EQ(l.rect.contains(onVideo), c.shown);
                // and nothing is painted outside the picture.
                const QImage painted = paintLayout(l);
                const QImage blank = [&] {
                    QImage b(painted.size(), painted.format());
                    b.fill(Qt::transparent);
                    return b;
                }();
                EXPECT_TRUE(changesOnlyInside(blank, painted, l.rect.toAlignedRect()));
            }
        }
    }
    // A coordinate that is absent stands at the middle of the video as shown.
    OverlayItem item = itemOf(OverlayKind::callout);
    item.x = 0.3;
    item.y.reset();
    DrawContext ctx = context(item, 5);
    ctx.source = crop;
    EXPECT_EQ(Templates::target(ctx), QPointF(video.left() + 0.2 * video.width(), video.center().y()));
}

// A settled spotlight's caption near a side edge of the video is cut there.
// Cut by the same width on the left and on the right, the two pictures are of
// one size, yet they must not stand in for each other in the cache as a
// follow window carries the target across the video.
TEST(SpotlightTemplate, ACaptionCutOnEitherSideIsCachedApart) {
    const QRectF video = testVideo(), canvas(0, 0, 2120, 1180);
    OverlayItem item = itemOf(OverlayKind::spotlight);
    item.x = 0.5;
    item.y = 0.5;
    // "Right here" is 195 px wide and its place 2 px wider; the picture
    // reaches 4 units beyond it. Spots 3u + 97.5 px inside the left edge and
    // 3u + 99.5 px inside the right edge cut one unit off either side.
    const double w = textW(10, 3.6 * u);
    auto sourceFor = [&](double spotFromLeft) {
        return QRectF(0.5 - spotFromLeft / video.width() * 0.3, 0.3, 0.3, 0.4);
    };
    const QRectF nearLeft = sourceFor(w / 2 + 3 * u), nearRight = sourceFor(video.width() - w / 2 - 2 - 3 * u);
    const TextMetrics* m = &fixedMetrics();
    OverlayRenderer::clearCache();
    const auto left = OverlayRenderer::render(item, {}, 5, video, canvas, m, {}, nearLeft);
    const auto warm = OverlayRenderer::render(item, {}, 5, video, canvas, m, {}, nearRight);
    OverlayRenderer::clearCache();
    const auto cold = OverlayRenderer::render(item, {}, 5, video, canvas, m, {}, nearRight);
    ASSERT_TRUE(left && warm && cold);
    const auto picture = [&](const QRectF& source) {
        DrawContext ctx = context(item, 5);
        ctx.source = source;
        return Templates::spotlight(ctx).rect.toAlignedRect();
    };
    ASSERT_EQ(picture(nearLeft).size(), picture(nearRight).size());
    EXPECT_TRUE(warm->image == cold->image) << "the right edge's caption drawn from the left edge's picture";
}

TEST(QuoteTemplate, HeightWithoutAttribution) {
    OverlayItem item = itemOf(OverlayKind::quote);
    item.title = "Short";
    item.value.clear();
    EXPECT_NEAR(at(item, 5).rect.height() - 8 * u, 14 * u + textH(4.6 * u), 1e-6);
}

TEST(TypewriterTemplate, TypingTimeAndStillKeys) {
    OverlayItem item = itemOf(OverlayKind::typewriter);
    item.value = std::string(44, 'x');
    // 10 s item: types 44 characters over 2 s from 0.45 s.
    EXPECT_EQ(keyAt(item, 1.45), "tw22true");
    EXPECT_EQ(keyAt(item, 1.7), "tw27false");
    EXPECT_EQ(keyAt(item, 2.46), "tw44true");
    // 1.5 s item: 70 % of the 1.05 s left, so 0.735 s.
    item.endTime = 1.5;
    EXPECT_EQ(keyAt(item, 0.45 + 0.735 / 2), "tw22false");
    // Two items a, b are typed as a, line feed, b.
    item = itemOf(OverlayKind::typewriter);
    item.items = {"a", "b"};
    EXPECT_EQ(keyAt(item, 3.6), "tw3false");
}

TEST(EmojiBurstTemplate, DeterministicFromTheId) {
    OverlayItem a = itemOf(OverlayKind::emojiBurst);
    OverlayItem b = a;
    const QImage first = paintLayout(at(a, 0.5));
    EXPECT_EQ(first, paintLayout(at(b, 0.5)));
    b.id = "another-id";
    EXPECT_NE(first, paintLayout(at(b, 0.5)));
}

TEST(EmojiBurstTemplate, Centre) {
    OverlayItem item = itemOf(OverlayKind::emojiBurst);
    item.x = 0.25;
    EXPECT_EQ(at(item, 1).rect.center(), QPointF(100 + 480, 50 + 540));
    item.x.reset();
    item.position = OverlayPosition::topRight;
    EXPECT_NEAR(at(item, 1).rect.center().x(), 2020 - 4 * u, 1e-6);
    EXPECT_NEAR(at(item, 1).rect.center().y(), 50 + 4 * u, 1e-6);
    EXPECT_NEAR(at(item, 1).rect.width(), 72 * u, 1e-6);
}

TEST(CompareTemplate, BoxHeightWithoutHeading) {
    OverlayItem item = itemOf(OverlayKind::compare);
    const double colWidth = 0.27 * 1920;
    const int perLine = static_cast<int>(std::floor(colWidth / (0.5 * 3.6 * u)));
    const int lines = (18 + perLine - 1) / perLine;  // "Edited in a minute"
    const double colH = textH(3.6 * u, lines) + 9.5 * u;
    const QRectF box = at(item, 5).rect.adjusted(4 * u, 4 * u, -4 * u, -4 * u);
    EXPECT_NEAR(box.height(), colH, 1e-6);
    EXPECT_NEAR(box.width(), 0.54 * 1920 + 19 * u, 1e-6);
}

// Chapter starts may arrive in any order; each keeps its own name.
TEST(ChapterBarTemplate, UnsortedStartsDrawLikeSortedOnes) {
    OverlayItem sorted = itemOf(OverlayKind::chapterBar, 0, 30);
    sorted.itemTimes = std::vector<double>{0, 10, 20};
    OverlayItem shuffled = sorted;
    shuffled.items = {"Demo", "Intro", "Setup"};
    shuffled.itemTimes = std::vector<double>{20, 0, 10};
    for (double d : {1.0, 11.0, 15.0, 21.0}) {
        EXPECT_EQ(paintLayout(at(sorted, d)), paintLayout(at(shuffled, d))) << d;
        EXPECT_EQ(at(sorted, d).rect, at(shuffled, d).rect);
    }
    // Without names there is no label line.
    sorted.items.clear();
    EXPECT_NEAR(at(sorted, 11).rect.height(), 8.8 * u, 1e-6);
    EXPECT_NEAR(at(shuffled, 11).rect.height(), 8.8 * u + textH(2.8 * u), 1e-6);
}

// Hostile items draw something sane or nothing and never crash.
TEST(AllTemplates, BadInputsStayBounded) {
    std::vector<OverlayItem> items;
    for (OverlayKind kind : allCases<OverlayKind>()) {
        OverlayItem empty = itemOf(kind);
        empty.title.clear();
        empty.value.clear();
        empty.items.clear();
        items.push_back(empty);
        OverlayItem huge = itemOf(kind);
        huge.title = std::string(100000, 'W');
        huge.value = "1/999999999 " + std::string(50000, '9');
        huge.items.assign(100000, "row");
        huge.itemTimes = std::vector<double>{3, NAN, -1};  // shorter than the items, unsorted, not a number
        items.push_back(huge);
        OverlayItem reversed = itemOf(kind, 5, 2);
        reversed.x = NAN;
        reversed.y = 1e300;
        reversed.itemTimes = std::vector<double>{};
        items.push_back(reversed);
    }
    const QRectF video(0, 0, 1280, 720);
    for (const auto& item : items) {
        for (double d : {0.0, 0.05, 0.3, 1.0, 2.5}) {
            const auto r = OverlayRenderer::render(item, {}, item.startTime + d, video, video);
            if (r) {
                EXPECT_TRUE(video.contains(r->rect)) << rawValue(item.kind);
                EXPECT_EQ(r->image.size(), r->rect.size().toSize());
            }
        }
    }
}
