/*
 * Checks how captions are grouped, laid out and drawn. A segment's timed words are cut into fixed
 * groups by chunk, which also tells the word being spoken; layoutBlock arranges measured words in
 * lines, and image produces the final picture and its place in the video. The early tests check
 * these steps with plain numbers, the later ones inspect size, position and pixels of real
 * pictures. Text without timings takes a path of its own and wraps as a whole.
 */
#include "Overlays/CaptionRenderer.h"

#include <gtest/gtest.h>

#include <QtGui/QColor>

using namespace vantrel;
using CaptionRenderer::Chunk;

namespace {

CaptionSegment timed(std::vector<std::pair<std::string, double>> words, double start = 0, double end = 3) {
    CaptionSegment s;
    s.id = "seg";
    s.startTime = start;
    s.endTime = end;
    std::vector<CaptionWord> list;
    for (auto& [w, t] : words) {
        s.text += (s.text.empty() ? "" : " ") + w;
        list.push_back({w, t, t + 0.3});
    }
    s.words = list;
    return s;
}

CaptionSegment fiveWords() { return timed({{"w0", 0}, {"w1", 0.4}, {"w2", 0.8}, {"w3", 1.2}, {"w4", 1.6}}); }

}  // namespace

TEST(CaptionChunk, FollowsTheSpeechInFixedGroups) {
    struct Case {
        double t;
        std::vector<std::string> words;
        std::optional<int> active;
    };
    // Groups of three give w0 to w2 and then w3 with w4, and the active index counts within the
    // group. At 1.19 the word w2 has ended at 1.1 but stays active until w3 begins at 1.2. Before
    // the first word the first group shows with none active, and long after the last one w4
    // remains, index 1.
    const std::vector<Case> cases{
        {0.9, {"w0", "w1", "w2"}, 2}, {1.19, {"w0", "w1", "w2"}, 2},  // word 3 has not begun
        {1.3, {"w3", "w4"}, 0},       {5, {"w3", "w4"}, 1},          {-0.1, {"w0", "w1", "w2"}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = CaptionRenderer::chunk(fiveWords(), c.t, 3);
        ASSERT_TRUE(got) << c.t;
        EXPECT_EQ(*got, (Chunk{c.words, c.active})) << "t=" << c.t;
    }
}

TEST(CaptionChunk, NothingWithoutTimingsOrGroupSize) {
    CaptionSegment plain = fiveWords();
    plain.words.reset();
    EXPECT_FALSE(CaptionRenderer::chunk(plain, 1, 3));
    // An empty list must behave like an absent one. Group sizes of zero or less give nothing too,
    // as no group can be formed from them.
    plain.words = std::vector<CaptionWord>{};
    EXPECT_FALSE(CaptionRenderer::chunk(plain, 1, 3));
    EXPECT_FALSE(CaptionRenderer::chunk(fiveWords(), 1, 0));
    EXPECT_FALSE(CaptionRenderer::chunk(fiveWords(), 1, -2));
}

// Words may arrive out of order; the groups still follow the speech.
TEST(CaptionChunk, UnsortedWordsAreTakenInTimeOrder) {
    const CaptionSegment shuffled = timed({{"w3", 1.2}, {"w0", 0}, {"w4", 1.6}, {"w2", 0.8}, {"w1", 0.4}});
    // One time before the speech, two in the first group, one in the second and one past the end.
    // The active index must agree as well as the words.
    for (double t : {-0.1, 0.5, 0.9, 1.3, 5.0}) {
        EXPECT_EQ(CaptionRenderer::chunk(shuffled, t, 3), CaptionRenderer::chunk(fiveWords(), t, 3)) << t;
    }
}

TEST(CaptionLook, SpecsAndDefaultHighlights) {
    EXPECT_EQ(captionLookSpec(CaptionLook::bold), (CaptionLookSpec{0.078, true, 0.16, 1.12, 0.72, 0.66, 3, true}));
    EXPECT_EQ(captionLookSpec(CaptionLook::minimal).perChunk, 4);
    EXPECT_EQ(defaultCaptionHighlight(CaptionLook::bold), "#3dff8a");
    EXPECT_EQ(defaultCaptionHighlight(CaptionLook::karaoke), "#ffd400");
}

TEST(CaptionKey, CarriesExactlyWhatChangesThePicture) {
    // The key writes the size with one decimal, cuts 1920.7 to 1920 and gives the colour in
    // decimal: 0xFFD400 is 16765952. A missing active word becomes -1, which no real index can
    // equal.
    EXPECT_EQ(CaptionRenderer::cacheKey(CaptionLook::karaoke, 67, 1920.7, 0xFFD400, 1, {"hello", "big", "world"}),
              "karaoke|67.0|1920|16765952|1|hello big world");
    EXPECT_EQ(CaptionRenderer::cacheKey(CaptionLook::clean, 59.5, 1080, 0x3DFF8A, std::nullopt, {"A"}),
              "clean|59.5|1080|4063114|-1|A");
}

TEST(CaptionBlock, GreedyLinesCentredOnACommonBaseline) {
    CaptionLookSpec spec = captionLookSpec(CaptionLook::karaoke);
    const double size = 50;  // gap 14, padding 12.5, line spacing 9
    // Widths 100 + 14 + 120 = 234 fit 250; the third word opens a new line.
    const auto b = CaptionRenderer::layoutBlock({{100, 60}, {120, 70}, {90, 60}}, spec, size, 250);
    ASSERT_EQ(b.lines.size(), 2u);
    EXPECT_EQ(b.lines[0], (std::vector<int>{0, 1}));
    EXPECT_DOUBLE_EQ(b.width, 234 + 25);
    // The lines are as high as their tallest words, 70 and 60. One spacing of 9 and padding of
    // 12.5 above and below make 164.
    EXPECT_DOUBLE_EQ(b.height, 70 + 60 + 9 + 25);
    ASSERT_EQ(b.words.size(), 3u);
    // Shorter words stand on the line's lower edge.
    EXPECT_DOUBLE_EQ(b.words[0].rect.bottom(), b.words[1].rect.bottom());
    // The first word is 10 lower than its 70-high line, so its top lies at 22.5, just below the
    // padding plus that difference.
    EXPECT_DOUBLE_EQ(b.words[0].rect.top(), 12.5 + 10);
    // The second line is centred.
    EXPECT_DOUBLE_EQ(b.words[2].rect.left(), (b.width - 90) / 2);

    // A word wider than the limit still gets a line of its own.
    const auto wide = CaptionRenderer::layoutBlock({{40, 60}, {400, 60}, {40, 60}}, spec, size, 250);
    // The wide word fits with neither neighbour, so all three stand alone, and the block grows
    // past the limit because a word is not broken here.
    EXPECT_EQ(wide.lines.size(), 3u);
    EXPECT_GT(wide.width, 250);

    // With a backing the padding grows to 0.4 of the size.
    spec.backing = 0.5;
    // 0.4 of 50 is 20 on either side of the word.
    EXPECT_DOUBLE_EQ(CaptionRenderer::layoutBlock({{100, 60}}, spec, size, 250).width, 100 + 40);
}

TEST(CaptionImage, FontSizeThresholdAndPlacement) {
    const QRectF small(0, 0, 100, 60);
    // The font size is a share of the video's height, rounded. Minimal comes to 3 on a height of
    // 60 and draws nothing, while karaoke reaches 4 and is drawn.
    EXPECT_FALSE(
        CaptionRenderer::image(fiveWords(), 0.5, CaptionLook::minimal, std::nullopt, small));  // round(2.52) = 3
    EXPECT_TRUE(
        CaptionRenderer::image(fiveWords(), 0.5, CaptionLook::karaoke, std::nullopt, small));  // round(3.72) = 4

    const QRectF video(100, 50, 1920, 1080);
    const auto r = CaptionRenderer::image(fiveWords(), 0.5, CaptionLook::clean, std::nullopt, video);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->image.size(), r->rect.size().toSize());
    EXPECT_DOUBLE_EQ(r->rect.center().x(), video.center().x());
    // The video starts at y = 50, so its offset must be added: 50 + 864 = 914. The tolerance
    // allows for rounding.
    EXPECT_NEAR(r->rect.center().y(), 50 + 0.8 * 1080, 0.01);

    CaptionSegment blank = fiveWords();
    // Without word timings the plain text is used, and text of nothing but spaces gives no
    // picture.
    blank.words.reset();
    blank.text = "   ";
    EXPECT_FALSE(CaptionRenderer::image(blank, 0.5, CaptionLook::clean, std::nullopt, video));
}

TEST(CaptionImage, PlainTextWrapsWithinTheVideo) {
    CaptionSegment s;
    s.text = "a segment without word timings that runs on and on well past the width of the picture";
    const QRectF video(0, 0, 640, 360);
    const auto r = CaptionRenderer::image(s, 0, CaptionLook::karaoke, std::nullopt, video);
    ASSERT_TRUE(r);
    // The text may take 0.88 of the width, 563.2 here. Padding of a quarter of the font size 22 on
    // both sides adds 11, and one more pixel allows for rounding up.
    EXPECT_LE(r->rect.width(), 0.88 * 640 + 2 * 0.25 * 22 + 1);
    EXPECT_GT(r->rect.height(), 3 * 22);  // several lines
}

// The bold look: the spoken word in its green on a dark box; an unreadable
// highlight falls back to yellow.
TEST(CaptionImage, HighlightColours) {
    const QRectF video(0, 0, 1280, 720);
    // Counts fully opaque pixels whose channels each differ from the wanted colour by less than 8.
    // Blended glyph edges mostly fall outside that, so the count reflects solid letter areas.
    auto countNear = [](const QImage& img, QColor c) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor p = QColor::fromRgba(img.pixel(x, y));
                if (p.alpha() == 255 && std::abs(p.red() - c.red()) < 8 && std::abs(p.green() - c.green()) < 8 &&
                    std::abs(p.blue() - c.blue()) < 8)
                    ++n;
            }
        return n;
    };
    const auto bold = CaptionRenderer::image(fiveWords(), 0.5, CaptionLook::bold, std::nullopt, video);
    ASSERT_TRUE(bold);
    // At 0.5 the word w1, begun at 0.4, is the spoken one and should carry the highlight.
    EXPECT_GT(countNear(bold->image, QColor(0x3d, 0xff, 0x8a)), 50);
    // The box's corner is transparent (rounded) while its edge middle is dark.
    EXPECT_EQ(qAlpha(bold->image.pixel(0, 0)), 0);
    // An alpha of 168 is about 0.66 of 255, the opacity of the box.
    EXPECT_NEAR(qAlpha(bold->image.pixel(1, bold->image.height() / 2)), 168, 3);

    const auto fallback = CaptionRenderer::image(fiveWords(), 0.5, CaptionLook::karaoke, "#12345", video);
    ASSERT_TRUE(fallback);
    EXPECT_GT(countNear(fallback->image, QColor(0xff, 0xd4, 0x00)), 50);
}

// Runaway texts give a bounded picture or none, never gigabytes.
TEST(CaptionImage, RunawayTextsStayBounded) {
    const QRectF video(0, 0, 1920, 1080);
    CaptionSegment s;
    // One word of 100000 letters offers no place to wrap, so the width has to be bounded by other
    // means.
    s.text = std::string(100000, 'W');
    auto one = CaptionRenderer::image(s, 0, CaptionLook::karaoke, std::nullopt, video);
    ASSERT_TRUE(one);
    EXPECT_LT(one->image.width(), 8000);
    s.text.clear();
    for (int i = 0; i < 5000; ++i) s.text += std::string(90, 'M') + " ";
    auto many = CaptionRenderer::image(s, 0, CaptionLook::bold, std::nullopt, video);
    // No picture is an accepted result here, but one that is returned must stay within 16 million
    // pixels, about 64 MB at four bytes each.
    if (many) {
        // One factor is turned into a double first, so the product cannot overflow an int and slip
        // under the limit.
        EXPECT_LE(double(many->image.width()) * many->image.height(), 16e6);
    }
}
