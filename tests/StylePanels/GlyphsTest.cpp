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

QImage drawn(int side, const std::function<void(QPainter&, const QRectF&)>& paint) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p, QRectF(0, 0, side, side));
    return image;
}

// The pixel under a point given in glyph units (16 to the side).
QColor unitPixel(const QImage& image, double x, double y) {
    const double s = image.width() / 16.0;
    return image.pixelColor(int(x * s), int(y * s));
}

TEST(StylePresets, GroupsHoldSixteenFourAndFourTilesOfReadableLowerCaseColours) {
    std::map<std::string, int> counts;
    for (const BackgroundPreset& p : Presets::backgrounds()) {
        SCOPED_TRACE(p.name);
        ++counts[p.group];
        for (const std::string& c : {p.from, p.to}) {
            EXPECT_TRUE(RGB::fromHex(c));
            EXPECT_EQ(c, QString::fromStdString(c).toLower().toStdString());
        }
    }
    EXPECT_EQ(counts, (std::map<std::string, int>{{"vibrant", 16}, {"light", 4}, {"dark", 4}}));
    std::vector<std::string> groups;
    for (const auto& g : Presets::backgroundGroups()) groups.emplace_back(g.id);
    EXPECT_EQ(groups, (std::vector<std::string>{"vibrant", "light", "dark"}));
    for (std::string_view c : Presets::cursorColors()) EXPECT_TRUE(RGB::fromHex(c)) << c;
}

TEST(StyleGlyphs, CursorStylesScaleWithTheirWidth) {
    const QColor blue(0x3b, 0x82, 0xf6);
    for (int side : {16, 64}) {
        SCOPED_TRACE(side);
        auto glyph = [&](CursorStyle s) {
            return drawn(side, [&](QPainter& p, const QRectF& r) { CursorStyleGlyph::paint(p, r, s, blue); });
        };
        const QImage ring = glyph(CursorStyle::ring), dot = glyph(CursorStyle::dot), arrow = glyph(CursorStyle::arrow);
        // The ring: an outline in the colour around a transparent middle.
        EXPECT_EQ(unitPixel(ring, 8, 8).alpha(), 0);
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
    EXPECT_TRUE(near(dot.pixelColor(32, 14), Qt::white, 30));
    const QImage arrow =
        drawn(64, [&](QPainter& p, const QRectF& r) { CursorStyleGlyph::paint(p, r, CursorStyle::arrow, blue); });
    EXPECT_TRUE(near(arrow.pixelColor(12, 28), Qt::white, 30));
}

TEST(StyleGlyphs, PatternsDrawInTheInkOfWhereTheyAreShown) {
    Theme::shared().apply(Theme::Preset::vezar);
    QWidget studio;
    setStudioChrome(&studio, true);
    auto* glyph = new PatternGlyph(PatternKind::grid, &studio);
    EXPECT_EQ(glyph->drawingColor(), withOpacity(Tokens::studioPalette().ink, 0.7));
    PatternGlyph live(PatternKind::grid);
    EXPECT_EQ(live.drawingColor(), withOpacity(Tokens::live().ink, 0.7));

    const QColor ink = withOpacity(Tokens::live().ink, 0.7);
    const QImage grid =
        drawn(64, [&](QPainter& p, const QRectF& r) { PatternGlyph::paint(p, r, PatternKind::grid, ink); });
    EXPECT_NEAR(grid.pixelColor(24, 40).alphaF(), 0.7, 0.02);  // the line x = 6
    EXPECT_EQ(grid.pixelColor(34, 34).alpha(), 0);             // between the lines
    const QImage none =
        drawn(64, [&](QPainter& p, const QRectF& r) { PatternGlyph::paint(p, r, PatternKind::none, ink); });
    EXPECT_GT(none.pixelColor(32, 32).alpha(), 100);  // the one slanted line
    EXPECT_EQ(none.pixelColor(12, 12).alpha(), 0);
}

TEST(StyleGlyphs, StoredColoursReadAsTheCompositorReadsThem) {
    EXPECT_EQ(storedColor("#zzzzzz"), QColor(0xf1, 0xf5, 0xf9));
    EXPECT_EQ(storedColor("#+fffff", 0x0A0A0A), QColor(0x0f, 0xff, 0xff));
}

TEST(WallpaperThumbsTest, EachIsDrawnOnceAndAFailureIsTriedAgain) {
    WallpaperThumbs::forget();
    int calls = 0;
    WallpaperThumbs::setDrawer([&](WallpaperID id, QSizeF size) {
        ++calls;
        return Backgrounds::wallpaper(id, size);
    });
    const QImage first = WallpaperThumbs::image(WallpaperID::aurora);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(160, 88));
    EXPECT_EQ(WallpaperThumbs::image(WallpaperID::aurora).cacheKey(), first.cacheKey());
    EXPECT_EQ(calls, 1);

    WallpaperThumbs::setDrawer([&](WallpaperID, QSizeF) {
        ++calls;
        return QImage();
    });
    EXPECT_TRUE(WallpaperThumbs::image(WallpaperID::meshOcean).isNull());
    EXPECT_TRUE(WallpaperThumbs::image(WallpaperID::meshOcean).isNull());
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(WallpaperThumbs::image(WallpaperID::aurora).cacheKey(), first.cacheKey());

    // Drawn ahead on a worker, kept when they arrive.
    WallpaperThumbs::setDrawer({});
    WallpaperThumbs::forget();
    WallpaperThumbs::prepare();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    WallpaperThumbs::setDrawer([&](WallpaperID, QSizeF) {
        ++calls;
        return QImage();
    });
    for (WallpaperID id : allCases<WallpaperID>()) EXPECT_FALSE(WallpaperThumbs::image(id).isNull());
    EXPECT_EQ(calls, 3);
    WallpaperThumbs::setDrawer({});
}

TEST(StyleGlyphs, SheetsAt16And64Points) {
    for (int side : {16, 64}) {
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
        p.end();
        EXPECT_TRUE(sheet.save(panelArtifact(QStringLiteral("glyphs-%1.png").arg(side))));
    }
}

}  // namespace
}  // namespace vantrel::test
