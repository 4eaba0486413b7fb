/*
 * Checks the calculations and lookup tables behind the design controls by calling them directly
 * and comparing the results with fixed numbers or palette colours; no widget is built. Several
 * tests are tables: a local struct describes a row and one loop sends the rows through the
 * function under test. The colour rules run against two palettes, the live tokens and the studio
 * palette, because the same arguments give different results in each. The symbol test renders
 * images and inspects their pixels instead of comparing them with a stored picture.
 */
#include "Design/ColorPanelBridge.h"
#include "Design/ColorText.h"
#include "Design/KeyCap.h"
#include "Design/Shapes.h"
#include "Design/Springs.h"
#include "Design/Textures.h"
#include "Design/VBtn.h"
#include "Design/VOption.h"
#include "Design/VSlider.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtGui/QPainter>
#include "QtPrint.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {
// An absent result becomes the text nil, so a missing colour shows up as a readable mismatch
// instead of an access to an empty optional.
QString hex(const QColor& c) { return hexString(c).value_or("nil"); }
// Colours are compared as eight-digit text, alpha first, because QColor's own equality also looks
// at the colour spec and at 16-bit channels. Two colours that differ only there count as equal
// here.
QString hexa(const QColor& c) { return c.name(QColor::HexArgb).toUpper(); }
}  // namespace

TEST(SliderMath, DragPositionsSnapFromTheLowerBoundAndClamp) {
    // Slider 218 wide, thumb 18: travel 200, so x = 9 + 200 × fraction.
    const double w = 218, t = 18;
    // The inverse of the mapping under test: the thumb's centre runs from at(0) = 9 to at(1) =
    // 209.
    auto at = [&](double fraction) { return 9 + 200 * fraction; };
    struct Case {
        double lower, upper;
        std::optional<double> step;
        double x;
        double expected;
    };
    // Steps are counted from the lower bound, not from zero, and the result is clamped afterwards.
    // For 10 to 20 by 3, fraction 0.46 lies 4.6 past the bound, or 1.53 steps, which rounds to 2
    // and gives 16. For 0 to 1 by 0.4 the end is 2.5 steps, rounded to 3, and 1.2 is clamped to 1.
    // By 0.3 the end is 3.33 steps, so the last reachable value is 0.9 and not the upper bound. A
    // zero, negative or absent step leaves the value unsnapped.
    const Case cases[] = {
        {0, 1, 0.01, at(0.123), 0.12}, {0, 1, 0.01, at(0.125), 0.13},  // halves away from zero
        {0, 1, 0.4, at(1), 1.0},       {0, 1, 0.3, at(1), 0.9},       {10, 20, 3, at(1), 19},
        {10, 20, 3, at(0.14), 10},     {10, 20, 3, at(0.16), 13},     {10, 20, 3, at(0.46), 16},
        {0, 1, 0, at(0.123), 0.123},   {0, 1, -1, at(0.123), 0.123},  {0, 1, std::nullopt, at(0.5), 0.5},
        {0, 1, 0.01, -50, 0},          {0, 1, 0.01, 1000, 1},         {0, 1, 0.01, at(0), 0},
        {5, 5, 0.1, at(0.7), 5},  // equal bounds: always the lower bound
    };
    for (const auto& c : cases)
        EXPECT_NEAR(SliderMath::valueAt(c.x, w, t, c.lower, c.upper, c.step), c.expected, 1e-9)
            << c.lower << "..." << c.upper << " step " << c.step.value_or(-99) << " x " << c.x;
    // A slider narrower than its thumb still gives a value in range.
    const double v = SliderMath::valueAt(3, 10, 18, 0, 1, std::nullopt);
    // The travel here is 10 - 18 = -8, so only the range is required, not a particular value.
    EXPECT_TRUE(v >= 0 && v <= 1);
    EXPECT_EQ(SliderMath::fraction(-3, 0, 1), 0);
    EXPECT_EQ(SliderMath::fraction(7, 0, 1), 1);
    // NaN fails every ordered comparison, so a plain pair of bound checks could let it through; it
    // has to come out as the lower end.
    EXPECT_EQ(SliderMath::fraction(std::nan(""), 0, 1), 0);
}

TEST(Textures, DotGridAndHatchLines) {
    auto dots = TextureMath::dotCentres(44, 22, 22);
    // Ends the test on a wrong count, because the next lines index into the list.
    ASSERT_EQ(dots.size(), 2u);
    // Centres start half a step in from the top left: 22 / 2 = 11, then 11 + 22 = 33.
    EXPECT_EQ(dots[0], QPointF(11, 11));
    EXPECT_EQ(dots[1], QPointF(33, 11));
    // The first row would be centred at y = 11, which is not below the height of 11, so there is
    // no dot at all.
    EXPECT_TRUE(TextureMath::dotCentres(44, 11, 22).empty());
    EXPECT_TRUE(TextureMath::dotCentres(0, 0, 22).empty());
    // Columns at 9, 27, 45, 63, 81 and 99 fit in 100, and rows at 9 and 27 fit in 40.
    EXPECT_EQ(TextureMath::dotCentres(100, 40, 18).size(), 6u * 2u);

    auto lines = TextureMath::hatchStarts(100, 20, 7);
    // The first start lies one height to the left, at -20. The step of 7 is measured across the
    // slanted lines, so along x it becomes 7 × √2, about 9.8995. The fifteenth start is -20 + 14 ×
    // 9.8995, about 118.6; the next, 128.5, would pass 100 + 20.
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_DOUBLE_EQ(lines[0], -20);
    EXPECT_NEAR(lines[1], -10.1005, 1e-3);
    EXPECT_NEAR(lines[2], -0.2010, 1e-3);
    EXPECT_LT(lines.back(), 120);
    EXPECT_TRUE(TextureMath::hatchStarts(0, 0, 7).empty());
    // A step that is not positive draws nothing instead of never finishing.
    for (double bad : {0.0, -3.0, std::nan("")}) {
        EXPECT_TRUE(TextureMath::dotCentres(100, 100, bad).empty()) << bad;
        EXPECT_TRUE(TextureMath::hatchStarts(100, 100, bad).empty()) << bad;
    }
}

TEST(Buttons, VariantColourTables) {
    // The rows below hold pointers to this copy, so it has to stay alive until the loop has ended.
    const Tokens live = Tokens::live();  // vezar
    const Tokens& st = Tokens::studioPalette();
    const QString clear = "#00000000";
    struct Row {
        VButtonVariant v;
        bool lit;
        const Tokens* t;
        QColor fg, bg, border;
    };
    // In the live rows everything but an unlit ghost has an ink border; in the studio rows nothing
    // has a border, and the lit state shows in the background or foreground alone.
    const Row rows[] = {
        {VButtonVariant::white, false, &live, live.ink, live.card, live.ink},
        {VButtonVariant::white, true, &live, live.ink, live.card, live.ink},
        {VButtonVariant::ink, false, &live, live.card, live.ink, live.ink},
        {VButtonVariant::ink, true, &live, live.onAccent, live.accent, live.ink},
        {VButtonVariant::accent, false, &live, live.onAccent, live.accent, live.ink},
        {VButtonVariant::soft, false, &live, live.ink, live.accentSoft, live.ink},
        {VButtonVariant::soft, true, &live, live.onAccent, live.accent, live.ink},
        {VButtonVariant::rose, true, &live, live.onAccent, live.rose, live.ink},
        {VButtonVariant::ghost, false, &live, live.ink, QColor(0, 0, 0, 0), QColor(0, 0, 0, 0)},
        {VButtonVariant::ghost, true, &live, live.ink, live.card, live.ink},
        {VButtonVariant::white, false, &st, withOpacity(st.ink, 0.85), st.well, QColor(0, 0, 0, 0)},
        {VButtonVariant::white, true, &st, st.ink, st.hover, QColor(0, 0, 0, 0)},
        {VButtonVariant::ink, false, &st, st.onAccent, st.accent, QColor(0, 0, 0, 0)},
        {VButtonVariant::ink, true, &st, st.onAccent, st.accentDeep, QColor(0, 0, 0, 0)},
        {VButtonVariant::accent, true, &st, st.onAccent, st.accentDeep, QColor(0, 0, 0, 0)},
        {VButtonVariant::soft, false, &st, st.accent, st.accentSoft, QColor(0, 0, 0, 0)},
        {VButtonVariant::soft, true, &st, st.accent, st.lilac, QColor(0, 0, 0, 0)},
        {VButtonVariant::rose, false, &st, st.danger, st.roseSoft, QColor(0, 0, 0, 0)},
        {VButtonVariant::rose, true, &st, st.danger, mixed(st.roseSoft, st.danger, 0.1), QColor(0, 0, 0, 0)},
        {VButtonVariant::ghost, false, &st, withOpacity(st.ink, 0.85), QColor(0, 0, 0, 0), QColor(0, 0, 0, 0)},
        {VButtonVariant::ghost, true, &st, st.ink, st.hover, QColor(0, 0, 0, 0)},
    };
    for (const Row& r : rows) {
        const VButtonColors c = buttonColors(r.v, *r.t, r.lit);
        // Names the failing row by variant number, state and palette, since all rows fail at the
        // same source line.
        const std::string where =
            std::to_string(int(r.v)) + (r.lit ? " lit" : " rest") + (r.t->studio ? " studio" : " live");
        EXPECT_EQ(hexa(c.foreground), hexa(r.fg)) << where;
        EXPECT_EQ(hexa(c.background), hexa(r.bg)) << where;
        // Zero alpha means no border whatever the red, green and blue are, so both sides are first
        // reduced to one common text.
        EXPECT_EQ(c.border.alpha() == 0 ? clear : hexa(c.border), r.border.alpha() == 0 ? clear : hexa(r.border))
            << where;
    }
    // The lit studio rose row takes its expected background from mixed() itself, so a wrong blend
    // would go unnoticed there. This fixed value pins the result.
    EXPECT_EQ(hex(mixed(st.roseSoft, st.danger, 0.1)), "#563A3A");
}

TEST(Buttons, SizeTable) {
    struct Row {
        VButtonSize s;
        bool studio;
        double h, pad, iw, ih, font;
    };
    // Studio gives the three smaller sizes the same height of 32 and font of 12.5, and only their
    // padding differs: 10, 12.8 and 14. The icon-only frame need not be square, for example 40 by
    // 36 for the live sm size.
    const Row rows[] = {
        {VButtonSize::xs, false, 32, 10, 32, 32, 13},   {VButtonSize::sm, false, 36, 12.8, 40, 36, 14},
        {VButtonSize::md, false, 44, 17.6, 40, 44, 15}, {VButtonSize::lg, false, 52, 24, 44, 52, 16},
        {VButtonSize::xs, true, 32, 10, 32, 32, 12.5},  {VButtonSize::sm, true, 32, 12.8, 32, 32, 12.5},
        {VButtonSize::md, true, 32, 14, 32, 32, 12.5},  {VButtonSize::lg, true, 40, 14, 32, 40, 14},
    };
    for (const Row& r : rows) {
        const VButtonMetrics m = buttonMetrics(r.s, r.studio);
        // Height, padding and font size are compared exactly, so the function must yield the same
        // doubles as the literals in the table, not merely close ones.
        EXPECT_EQ(m.height, r.h);
        EXPECT_EQ(m.padding, r.pad);
        EXPECT_EQ(m.iconOnlyFrame, QSizeF(r.iw, r.ih));
        EXPECT_EQ(m.fontSize, r.font);
        EXPECT_EQ(m.weight, r.studio ? QFont::DemiBold : QFont::Bold);
    }
}

// The three flags passed below are on, hovered and enabled, in that order, followed by the
// optional offFill.
TEST(OptionTiles, ColourRules) {
    const Tokens live = Tokens::live();
    const Tokens& st = Tokens::studioPalette();
    const QColor mint = live.mintSoft;
    // offFill only changes an off, unhovered live tile.
    EXPECT_EQ(optionTileColors(live, false, false, true, mint).fill, mint);
    EXPECT_EQ(optionTileColors(live, false, false, true, std::nullopt).fill, live.card);
    EXPECT_EQ(optionTileColors(live, true, false, true, mint).fill, live.accent);
    EXPECT_EQ(optionTileColors(live, false, true, true, mint).fill, live.hover);
    EXPECT_EQ(optionTileColors(st, false, false, true, mint).fill, st.well);
    EXPECT_EQ(optionTileColors(st, true, false, true, mint).fill, st.accentSoft);
    // A disabled tile under the pointer keeps its unhovered look and dims.
    const auto disabledLive = optionTileColors(live, false, true, false, std::nullopt);
    EXPECT_EQ(disabledLive.fill, live.card);
    EXPECT_EQ(disabledLive.opacity, 0.4);
    const auto disabledStudio = optionTileColors(st, false, true, false, std::nullopt);
    EXPECT_EQ(disabledStudio.fill, st.well);
    // This colour carries a computed alpha, so it is compared as 8-bit text and not with QColor's
    // equality.
    EXPECT_EQ(hexa(disabledStudio.foreground), hexa(withOpacity(st.ink, 0.8)));
    EXPECT_EQ(disabledStudio.opacity, 0.35);
    EXPECT_EQ(optionTileColors(live, true, false, true, std::nullopt).foreground, live.onAccent);
    EXPECT_EQ(hexa(optionTileColors(st, true, false, true, std::nullopt).border), hexa(withOpacity(st.accent, 0.55)));
    // Only alpha is checked: an off studio tile shows no border, whatever its colour channels
    // hold.
    EXPECT_EQ(optionTileColors(st, false, false, true, std::nullopt).border.alpha(), 0);
}

TEST(Shapes, PillAndContinuousCorners) {
    const QRectF r(0, 0, 60, 20);
    // The radius is half the height, 20 / 2 = 10. An inset of 2 takes 4 off the height, so the
    // radius becomes 16 / 2 = 8 and the ends stay round.
    EXPECT_EQ(Pill{}.cornerRadius(r), 10);
    EXPECT_EQ(Pill{}.insetBy(2).cornerRadius(r), 8);
    EXPECT_EQ(Pill{2}.path(r).boundingRect(), QRectF(2, 2, 56, 16));
    // A continuous rounded rectangle fills its rectangle's edges but not its corners.
    const QPainterPath p = continuousRoundedRect(QRectF(0, 0, 40, 40), 6);
    EXPECT_EQ(p.boundingRect(), QRectF(0, 0, 40, 40));
    EXPECT_TRUE(p.contains(QPointF(20, 0.5)));
    EXPECT_TRUE(p.contains(QPointF(0.5, 20)));
    // For scale, a circular corner of radius 6 would have its centre at (6, 6): this point is
    // about 7.8 away and cut off, while (4, 4) below is about 2.8 away and inside.
    EXPECT_FALSE(p.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(p.contains(QPointF(4, 4)));
    // Too small for smooth corners: still a sane closed shape.
    EXPECT_EQ(continuousRoundedRect(QRectF(0, 0, 10, 10), 6).boundingRect(), QRectF(0, 0, 10, 10));
}

TEST(KeyCap, ShowsPlatformModifierWords) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Modifier symbols become words in the order they come, with a plus sign only when something
    // follows, so a lone U+2318 gives Ctrl without a trailing plus. U+2318 and U+2303 both become
    // Ctrl, and other characters such as the arrow pass through. An escape takes exactly four hex
    // digits, so the second case is two symbols followed by the letter E.
    const Case cases[] = {{"\u2318K", "Ctrl+K"},
                          {"\u2318\u21E7E", "Ctrl+Shift+E"},
                          {"\u2325\u2190", "Alt+\u2190"},
                          {"\u2303\u2325Z", "Ctrl+Alt+Z"},
                          {"\u2318", "Ctrl"},
                          {"Esc", "Esc"},
                          {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(KeyCap::platformText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    // An empty cap is still its padding wide.
    EXPECT_EQ(KeyCap::capSize("", false).width(), 8);
}

TEST(ColorPanelBridge, PickedColourToPackedRgb) {
    // Channels are rounded, not cut: 0.5 × 255 = 127.5 becomes 128, which is 0x80. Red sits in the
    // highest of the three bytes.
    EXPECT_EQ(rgbFromColor(QColor::fromRgbF(0.5f, 0, 1)), 0x8000FFu);
    EXPECT_EQ(rgbFromColor(QColor(0x12, 0x34, 0x56)), 0x123456u);
    EXPECT_EQ(rgbFromColor(QColor::fromRgbF(1.02f, 0.5f, -0.01f)), 0xFF8000u);  // extended range clamped
    // A default-constructed QColor is invalid, not black, so it must give a false result.
    EXPECT_FALSE(rgbFromColor(QColor()));
}

TEST(Springs, CurvesStartAtRestAndSettleOnTarget) {
    for (const Motion* m : {&Springs::lift(), &Springs::pop(), &Springs::settle()}) {
        // A curve that did not begin at 0 and end at 1 would make the animated value jump at the
        // start or the end.
        EXPECT_NEAR(m->curve.valueForProgress(0), 0, 1e-9);
        EXPECT_NEAR(m->curve.valueForProgress(1), 1, 1e-9);
        EXPECT_GT(m->durationMs, 0);
    }
    EXPECT_EQ(Springs::lift().durationMs, 140);
    // The lift curve and the underdamped pop overshoot their target a little.
    double maxLift = 0, maxPop = 0;
    // Samples 101 points, both ends included; dividing by 100.0 avoids an integer division that
    // would give 0 for all but the last.
    for (int i = 0; i <= 100; ++i) {
        maxLift = std::max(maxLift, Springs::lift().curve.valueForProgress(i / 100.0));
        maxPop = std::max(maxPop, Springs::pop().curve.valueForProgress(i / 100.0));
    }
    EXPECT_GT(maxLift, 1.0);
    EXPECT_GT(maxPop, 1.0);
    EXPECT_LT(maxPop, 1.1);
    // A spring may still be slightly off when it counts as settled, so the tolerance is 0.002 and
    // not the 1e-9 used for the curves' ends.
    EXPECT_NEAR(Springs::springPosition(0.3, 0.75, Springs::springSettlingTime(0.3, 0.75)), 1, 2e-3);
}

TEST(SymbolIcons, EveryTableEntryDrawsAndUnknownNamesAreRecorded) {
    const QStringList names = SymbolIcons::names();
    EXPECT_GE(names.size(), 80);
    for (const QString& n : names) {
        // Pure red lets the tint be read per channel: drawn pixels have some red, and green must
        // be zero throughout.
        const QImage img = SymbolIcons::image(n, QColor(255, 0, 0), QSize(16, 16));
        int inked = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) inked += qAlpha(img.pixel(x, y)) > 0 && qRed(img.pixel(x, y)) > 0;
        // More than 4 of the 256 pixels must be drawn, which catches an entry that renders blank
        // or nearly so.
        EXPECT_GT(inked, 4) << n.toStdString();
        // Tinted: nothing of another colour.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) EXPECT_EQ(qGreen(img.pixel(x, y)), 0) << n.toStdString();
    }
    EXPECT_TRUE(SymbolIcons::has("record.circle"));
    EXPECT_FALSE(SymbolIcons::has("no.such.symbol"));
    const QImage placeholder = SymbolIcons::image("no.such.symbol", Qt::black, QSize(16, 16));
    // Black was asked for, so full red at the centre shows that the placeholder ignores the
    // requested tint.
    EXPECT_EQ(placeholder.pixelColor(8, 8).red(), 255);  // the loud magenta cross
    // The list is filled by lookups, so this check has to stay after the request for the unknown
    // name.
    EXPECT_TRUE(SymbolIcons::unknownRequested().contains("no.such.symbol"));
}
