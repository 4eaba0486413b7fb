// The style panels' tables, glyphs, stored colours and wallpaper
// thumbnails: pixel probes at 16 and 64 points, and pictures of the glyph
// sheets.
#include "Design/Theme.h"
#include "Design/Tokens.h"
#include "EditorEngine/Backgrounds.h"
#include "Editor/Inspector/CursorStyleGlyph.h"
#include "Editor/Inspector/PatternGlyph.h"
#include "Editor/Inspector/Presets.h"
#include "Editor/Inspector/StyleFill.h"
#include "Editor/Inspector/WallpaperThumbs.h"
#include "Model/RGB.h"
#include "StylePanels/StylePanelsTestSupport.h"

#include <QtGui/QPainter>

namespace vantrel::test {
namespace {

// Paints glyphs on small transparent images and reads single pixels, so that alpha tells a mark
// from the gap beside it. Points are given in sixteenths of the side, which lets one coordinate
// serve several sizes. Preset tables and stored-colour parsing are compared by value. The
// thumbnail test works on a cache and a replaceable drawer shared by the whole process, so it
// clears the cache before each part and puts the default drawer back at the end.
QImage drawn(int side, const std::function<void(QPainter&, const QRectF&)>& paint) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p, QRectF(0, 0, side, side));
    return image;
}

// The pixel under a point given in glyph units (16 to the side).
QColor unitPixel(const QImage& image, double x, double y) {
    // Pixels per unit: 1 at 16 points and 4 at 64. The unit point (8.2, 3.6) thus falls on pixel
    // (8, 3) or (32, 14), with fractions dropped.
    const double s = image.width() / 16.0;
    return image.pixelColor(int(x * s), int(y * s));
}

TEST(StylePresets, TheBackgroundAndCursorTablesRowByRow) {
    constexpr auto G = BackgroundType::gradient, S = BackgroundType::solid;
    // Order counts, because the tables are compared index by index. Solid entries repeat their
    // colour in both fields and use angle 0.
    const std::vector<BackgroundPreset> want{
        {"Sunset", G, "#ff7e5f", "#feb47b", 135, "vibrant"},  {"Grape", G, "#7f5af0", "#c084fc", 135, "vibrant"},
        {"Sky", G, "#2563eb", "#38bdf8", 135, "vibrant"},     {"Coral", G, "#f43f5e", "#fb7185", 135, "vibrant"},
        {"Emerald", G, "#059669", "#34d399", 135, "vibrant"}, {"Peach", G, "#f97316", "#fbbf24", 135, "vibrant"},
        {"Indigo", G, "#4338ca", "#6366f1", 135, "vibrant"},  {"Rose Gold", G, "#b76e79", "#eacda3", 135, "vibrant"},
        {"Candy", G, "#f472b6", "#a78bfa", 120, "vibrant"},   {"Tropical", G, "#06b6d4", "#22c55e", 140, "vibrant"},
        {"Flame", G, "#ef4444", "#f59e0b", 125, "vibrant"},   {"Neon", G, "#22d3ee", "#e879f9", 160, "vibrant"},
        {"Mango", G, "#fb923c", "#f472b6", 135, "vibrant"},   {"Lagoon", G, "#0ea5e9", "#14b8a6", 150, "vibrant"},
        {"Berry", G, "#db2777", "#7c3aed", 130, "vibrant"},   {"Citrus", G, "#84cc16", "#facc15", 135, "vibrant"},
        {"Cloud", G, "#f8fafc", "#e2e8f0", 135, "light"},     {"Snow", S, "#ffffff", "#ffffff", 0, "light"},
        {"Mint", G, "#f0fdf4", "#dcfce7", 135, "light"},      {"Blush", G, "#fdf2f8", "#fce7f3", 135, "light"},
        {"Midnight", G, "#1a1a2e", "#16213e", 135, "dark"},   {"Slate", G, "#0f172a", "#1e293b", 135, "dark"},
        {"Aurora", G, "#0f172a", "#4c1d95", 135, "dark"},     {"Pure Black", S, "#000000", "#000000", 0, "dark"},
    };
    const auto& got = Presets::backgrounds();
    // Must stop the test on a mismatch: the loop below indexes the real table by the expected
    // length.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(got[i].name, want[i].name);
        EXPECT_EQ(got[i].type, want[i].type);
        EXPECT_EQ(got[i].from, want[i].from);
        EXPECT_EQ(got[i].to, want[i].to);
        EXPECT_EQ(got[i].angle, want[i].angle);
        EXPECT_EQ(got[i].group, want[i].group);
    }
    std::vector<std::pair<std::string, std::string>> groups;
    // Group ids have to equal the last field of the preset rows above; titles are a separate text.
    for (const auto& g : Presets::backgroundGroups()) groups.emplace_back(g.id, g.title);
    EXPECT_EQ(groups, (std::vector<std::pair<std::string, std::string>>{
                          {"vibrant", "Vibrant"}, {"light", "Light"}, {"dark", "Dark"}}));
    const auto& cursor = Presets::cursorColors();
    // The order matters here too, since the cursor panel's dots are addressed by index into the
    // same sequence.
    EXPECT_EQ(std::vector<std::string_view>(cursor.begin(), cursor.end()),
              (std::vector<std::string_view>{"#0a0a0a", "#ffffff", "#3b82f6", "#ef4444", "#22c55e", "#f59e0b",
                                             "#a855f7", "#ec4899"}));
}

TEST(StyleGlyphs, CursorStylesScaleWithTheirWidth) {
    const QColor blue(0x3b, 0x82, 0xf6);
    // Running the same unit points at both sizes shows that the shapes scale; a stroke of fixed
    // pixel size or position would miss some of them.
    for (int side : {16, 64}) {
        SCOPED_TRACE(side);
        auto glyph = [&](CursorStyle s) {
            return drawn(side, [&](QPainter& p, const QRectF& r) { CursorStyleGlyph::paint(p, r, s, blue); });
        };
        const QImage ring = glyph(CursorStyle::ring), dot = glyph(CursorStyle::dot), arrow = glyph(CursorStyle::arrow);
        // The ring: an outline in the colour around a transparent middle.
        EXPECT_EQ(unitPixel(ring, 8, 8).alpha(), 0);
        // The tolerance of 60 leaves room for a pixel that the stroke covers only in part.
        EXPECT_TRUE(near(unitPixel(ring, 8.2, 3.6), blue, 60));
        // The dot: filled.
        EXPECT_TRUE(near(unitPixel(dot, 8, 8), blue));
        // The arrow: filled inside its outline, nothing beside it.
        EXPECT_TRUE(near(unitPixel(arrow, 5, 8), blue));
        EXPECT_EQ(unitPixel(arrow, 13, 4).alpha(), 0);
    }
    // At 64 points the strokes are 4 points a unit: the dot's edge and the
    // arrow's outline are white.
    const QImage dot =
        drawn(64, [&](QPainter& p, const QRectF& r) { CursorStyleGlyph::paint(p, r, CursorStyle::dot, blue); });
    // This is the pixel where the ring showed its colour at 64 points; on the dot the white edge
    // lies there.
    EXPECT_TRUE(near(dot.pixelColor(32, 14), Qt::white, 30));
    const QImage arrow =
        drawn(64, [&](QPainter& p, const QRectF& r) { CursorStyleGlyph::paint(p, r, CursorStyle::arrow, blue); });
    // In units this is (3, 7), on the outline, whereas (5, 8) above was inside the filled arrow.
    EXPECT_TRUE(near(arrow.pixelColor(12, 28), Qt::white, 30));
}

TEST(StyleGlyphs, PatternsDrawInTheInkOfWhereTheyAreShown) {
    Theme::shared().apply(Theme::Preset::vezar);
    QWidget studio;
    setStudioChrome(&studio, true);
    // The glyph takes its ink from the chrome of the widget it sits in, so the parent is marked as
    // studio first. The parent also owns and deletes it.
    auto* glyph = new PatternGlyph(PatternKind::grid, &studio);
    EXPECT_EQ(glyph->drawingColor(), withOpacity(Tokens::studioPalette().ink, 0.7));
    PatternGlyph live(PatternKind::grid);
    EXPECT_EQ(live.drawingColor(), withOpacity(Tokens::live().ink, 0.7));

    // Every pattern at 64 points (4 a unit): the opacity under points in
    // glyph units, on its marks and between them.
    const QColor ink = withOpacity(Tokens::live().ink, 0.7);
    struct Probe {
        double x, y, alpha;
    };
    struct Row {
        PatternKind kind;
        std::vector<Probe> probes;
    };
    // Where two graph lines are painted over each other, 0.7 ink covers 0.7 of the remaining 0.3
    // again: 1 - 0.3 × 0.3 = 0.91. The blobs weaken the ink further, to 0.7 × 0.45 = 0.315 and 0.7
    // × 0.3 = 0.21.
    const Row rows[] = {
        {PatternKind::none, {{8, 8, 0.7}, {3, 3, 0}, {13, 13, 0}}},  // one slanted line
        {PatternKind::dots, {{3, 3, 0.7}, {8, 13, 0.7}, {13, 8, 0.7}, {5.5, 5.5, 0}, {10.5, 3, 0}}},
        {PatternKind::grid, {{6, 10, 0.7}, {11, 3, 0.7}, {3, 6, 0.7}, {8.5, 8.5, 0}, {14, 14, 0}}},
        {PatternKind::graph, {{4, 2, 0.7}, {2, 12, 0.7}, {8, 2, 0.91}, {2, 8, 0.91}, {6, 6, 0}, {10, 14, 0}}},
        {PatternKind::diagonal, {{3.5, 3.5, 0.7}, {6, 6, 0.7}, {10, 10, 0.7}, {2, 2, 0}, {8.5, 8.5, 0}}},
        {PatternKind::waves, {{3, 4, 0.7}, {7, 4, 0.7}, {11, 10, 0.7}, {3, 8, 0}, {8, 14, 0}}},
        {PatternKind::blobs, {{3, 5, 0.7 * 0.45}, {13, 12, 0.7 * 0.3}, {14, 2, 0}, {2, 14, 0}}},
    };
    // A new pattern kind fails here until it has its own row of probes.
    ASSERT_EQ(std::size(rows), allCases<PatternKind>().size());
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(rawValue(row.kind)));
        const QImage image = drawn(64, [&](QPainter& p, const QRectF& r) { PatternGlyph::paint(p, r, row.kind, ink); });
        for (const Probe& probe : row.probes)
            EXPECT_NEAR(unitPixel(image, probe.x, probe.y).alphaF(), probe.alpha, 0.03)
                << "at (" << probe.x << ", " << probe.y << ")";
    }
}

TEST(StyleGlyphs, StoredColoursReadAsTheCompositorReadsThem) {
    EXPECT_EQ(storedColor("#zzzzzz"), QColor(0xf1, 0xf5, 0xf9));
    // A plus sign is accepted as part of the number, so the text reads as 0x0fffff and the
    // fallback passed in is not used. Letters outside hexadecimal, as in the line above, do give
    // the default.
    EXPECT_EQ(storedColor("#+fffff", 0x0A0A0A), QColor(0x0f, 0xff, 0xff));
}

TEST(WallpaperThumbsTest, EachIsDrawnOnceAndAFailureIsTriedAgain) {
    // Thumbnails left by earlier tests in the process would otherwise be returned without calling
    // the counting drawer.
    WallpaperThumbs::forget();
    int calls = 0;
    WallpaperThumbs::setDrawer([&](WallpaperID id, QSizeF size) {
        ++calls;
        return Backgrounds::wallpaper(id, size);
    });
    const QImage first = WallpaperThumbs::image(WallpaperID::aurora);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(160, 88));
    // Equal cache keys mean the same image data was handed out again, which a second drawing of
    // equal pixels would not satisfy.
    EXPECT_EQ(WallpaperThumbs::image(WallpaperID::aurora).cacheKey(), first.cacheKey());
    EXPECT_EQ(calls, 1);

    WallpaperThumbs::setDrawer([&](WallpaperID, QSizeF) {
        ++calls;
        return QImage();
    });
    EXPECT_TRUE(WallpaperThumbs::image(WallpaperID::meshOcean).isNull());
    EXPECT_TRUE(WallpaperThumbs::image(WallpaperID::meshOcean).isNull());
    // One call for aurora and two for the failing thumbnail: a null result is not kept, so each
    // request tries again.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(WallpaperThumbs::image(WallpaperID::aurora).cacheKey(), first.cacheKey());

    // Drawn ahead on a worker, kept when they arrive.
    WallpaperThumbs::setDrawer({});
    // Aurora is still cached from above and has to go, so that each image found later was drawn by
    // prepare().
    WallpaperThumbs::forget();
    WallpaperThumbs::prepare();
    // The order matters: the workers must finish first, and then the event loop delivers their
    // results to this thread.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    // With a drawer that only fails, a non-null image below can come only from the cache, and the
    // unchanged count of 3 confirms it.
    WallpaperThumbs::setDrawer([&](WallpaperID, QSizeF) {
        ++calls;
        return QImage();
    });
    for (WallpaperID id : allCases<WallpaperID>()) EXPECT_FALSE(WallpaperThumbs::image(id).isNull());
    EXPECT_EQ(calls, 3);
    // The drawer captured the local counter by reference, so it must not stay installed after this
    // test returns.
    WallpaperThumbs::setDrawer({});
}

TEST(StyleGlyphs, SheetsAt16And64Points) {
    for (int side : {16, 64}) {
        // Each glyph gets 8 points of margin on either side. The seven columns match the seven
        // pattern kinds, so the sheets measure 224 by 64 and 560 by 160.
        const int cell = side + 16;
        QImage sheet(cell * 7, cell * 2, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        const QColor ink = withOpacity(Tokens::live().ink, 0.7);
        int i = 0;
        for (CursorStyle s : allCases<CursorStyle>())
            CursorStyleGlyph::paint(p, QRectF(8 + cell * i++, 8, side, side), s, QColor(0x3b, 0x82, 0xf6));
        i = 0;
        for (PatternKind k : allCases<PatternKind>())
            PatternGlyph::paint(p, QRectF(8 + cell * i++, 8 + cell, side, side), k, ink);
        // Painting is ended before the image is saved, so all drawing has reached it.
        p.end();
        EXPECT_TRUE(sheet.save(panelArtifact(QStringLiteral("glyphs-%1.png").arg(side))));
    }
}

}  // namespace
}  // namespace vantrel::test
