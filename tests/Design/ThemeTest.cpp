/*
 * Checks how colours turn into text and back, how a theme combines a preset with a custom accent,
 * and which token set a widget gets. The ThemeFixture tests each build their own Theme over a
 * temporary settings file and count the posts that reach the shared notification centre. The
 * Tokens test on live colours has to work on the shared Theme and the shared settings instead, so
 * it puts both back at its end. Expected colours are compared as upper-case hex text, which keeps
 * failures readable.
 */
#include "Design/ColorText.h"
#include "Design/Theme.h"
#include "Design/Tokens.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Core/SettingsStore.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QWidget>
#include "QtPrint.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

// An absent text becomes "nil", so a colour that cannot be written shows up as a plain mismatch
// instead of an exception.
QString hex(const QColor& c) { return hexString(c).value_or("nil"); }

// A theme over a fresh settings file, counting the announcements it posts.
struct ThemeFixture : ::testing::Test {
    // Declared before store so that it is destroyed after it: the settings file's folder outlives
    // the store that uses it.
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    QObject context;
    int posts = 0;
    void SetUp() override {
        store = std::make_unique<SettingsStore>(dir.filePath("settings.ini"));
        // Registered before a test builds its Theme, so a post made by the constructor would be
        // counted as well; the tests that expect 0 posts rely on this.
        NotificationCenter::shared().observe(Notifications::themeChanged, &context, [this] { ++posts; });
    }
};

}  // namespace

TEST(ColorText, ParsesHexTexts) {
    struct Case {
        const char* text;
        const char* expected;
    };  // expected nullptr: no colour
    // Blanks around the text and one leading # are dropped, then exactly six characters must
    // remain. A single sign may be one of them: "+FFFFF" reads as 0FFFFF and "-00000" as 0, while
    // "-00001" is negative and refused. The full-width digit is written as two literals because a
    // hex escape would otherwise swallow the digits 23456 that follow it.
    const Case cases[] = {
        {"#FF7A1A", "#FF7A1A"},
        {"  #ff7a1a \n", "#FF7A1A"},
        {"0a84ff", "#0A84FF"},
        {"#0a84ff", "#0A84FF"},
        {"+FFFFF", "#0FFFFF"},
        {"#+FFFFF", "#0FFFFF"},
        {"-00000", "#000000"},
        {"-00001", nullptr},
        {"#FFF", nullptr},
        {"#FF7A1A00", nullptr},
        {"##FF7A1A", nullptr},
        {"#FF7A1G", nullptr},
        {"", nullptr},
        {"#", nullptr},
        {"FF 7A1", nullptr},
        {"+-FFFF", nullptr},
        {"\xef\xbc\x91"
         "23456",
         nullptr},  // a full-width digit
    };
    for (const auto& c : cases) {
        // Decoding as UTF-8 turns the three bytes of the full-width digit into one character, so
        // that text has the right length and must be refused for its digit.
        const auto colour = colorFromHexString(QString::fromUtf8(c.text));
        if (!c.expected) {
            EXPECT_FALSE(colour) << c.text;
            continue;
        }
        ASSERT_TRUE(colour) << c.text;
        EXPECT_EQ(hex(*colour), c.expected) << c.text;
        EXPECT_EQ(colour->alpha(), 255);
    }
}

TEST(ColorText, FormatsUpperCaseAndClampsOutOfGamutChannels) {
    EXPECT_EQ(hex(QColor(0x0a, 0x84, 0xff)), "#0A84FF");
    // 0.5 × 255 = 127.5 rounds away from zero.
    EXPECT_EQ(hex(QColor::fromRgbF(0.5f, 0, 1)), "#8000FF");
    // Outside the sRGB gamut each channel is clamped, so the text reads back.
    const QColor wide = QColor::fromRgbF(1.2f, -0.1f, 0.5f);
    // Channel by channel, 1.2 becomes FF, -0.1 becomes 00 and 0.5 becomes 80.
    ASSERT_TRUE(hexString(wide));
    EXPECT_EQ(*hexString(wide), "#FF0080");
    EXPECT_TRUE(colorFromHexString(*hexString(wide)));
    EXPECT_FALSE(hexString(QColor()));
}

TEST(ColorText, MixesLinearlyWithAClampedAmount) {
    const QColor a = rgbColor(0x000000), b = rgbColor(0xFFFFFF);
    EXPECT_EQ(hex(mixed(a, b, 0)), "#000000");
    EXPECT_EQ(hex(mixed(a, b, 1)), "#FFFFFF");
    // Amounts outside 0 to 1 act as the nearer end: -1 gives the first colour and 2 the second.
    EXPECT_EQ(hex(mixed(a, b, -1)), "#000000");
    EXPECT_EQ(hex(mixed(a, b, 2)), "#FFFFFF");
    // 12% of the way to black leaves 88% of each channel: 255 gives 224.4 (E0), 122 gives 107.36
    // (6B) and 26 gives 22.88 (17).
    EXPECT_EQ(hex(mixed(rgbColor(0xFF7A1A), rgbColor(0x000000), 0.12)), "#E06B17");
    EXPECT_EQ(mixed(QColor::fromRgbF(1, 0, 0, 0.2f), b, 0).alpha(), 255);  // opacity dropped
    // An invalid second colour leaves the first one whole; treating it as black would halve the
    // channels to #091A2B.
    EXPECT_EQ(hex(mixed(rgbColor(0x123456), QColor(), 0.5)), "#123456");
}

TEST_F(ThemeFixture, FirstLaunchIsVezarAndPostsNothing) {
    Theme theme(*store);
    EXPECT_EQ(theme.preset(), Theme::Preset::vezar);
    EXPECT_TRUE(theme.ready());
    EXPECT_EQ(store->string("themePreset"), QString("vezar"));
    EXPECT_EQ(hex(theme.accent()), "#FF7A1A");
    EXPECT_EQ(hex(theme.record()), "#EF4444");
    EXPECT_EQ(posts, 0);
}

TEST_F(ThemeFixture, StoredPresetIsReadByExactRawValue) {
    // The stored name is matched with its case, so "Violet" falls back to vezar just as an empty
    // name does. Each pass builds a new Theme because the stored preset is read on construction.
    for (auto [raw, expected] :
         {std::pair{"violet", Theme::Preset::violet}, std::pair{"vezarDark", Theme::Preset::vezarDark},
          std::pair{"Violet", Theme::Preset::vezar}, std::pair{"", Theme::Preset::vezar}}) {
        store->setValue("themePreset", raw);
        Theme theme(*store);
        EXPECT_EQ(theme.preset(), expected) << raw;
    }
    EXPECT_EQ(posts, 0);
}

TEST_F(ThemeFixture, PresetPalettesAssignEveryToken) {
    Theme theme(*store);
    using P = Theme::Preset;
    // One token with its expected colour in each preset. The getter is a member pointer, so a
    // single loop can read every token from the theme.
    struct Row {
        const char* token;
        const char* vezar;
        const char* violet;
        const char* dark;
        const QColor& (Theme::*get)() const;
    };
    const Row rows[] = {
        {"ink", "#000000", "#000000", "#F4F4F0", &Theme::ink},
        {"paper", "#F4F4F0", "#F4F4F0", "#111113", &Theme::paper},
        {"card", "#FFFFFF", "#FFFFFF", "#1A1A1D", &Theme::card},
        {"cream", "#FFFDF7", "#FFFDF7", "#222226", &Theme::cream},
        {"muted", "#5C5C5C", "#5C5C5C", "#A1A1A6", &Theme::muted},
        {"shadow", "#000000", "#000000", "#FF7A1A", &Theme::shadow},
        {"onAccent", "#000000", "#000000", "#000000", &Theme::onAccent},
        {"accent", "#FF7A1A", "#8B5CF6", "#FF7A1A", &Theme::accent},
        {"accentDeep", "#F25C05", "#7C3AED", "#F25C05", &Theme::accentDeep},
        {"accentSoft", "#FFE8D5", "#EDE9FE", "#3A2414", &Theme::accentSoft},
        {"lilac", "#FFC59A", "#C4B5FD", "#8A4B1F", &Theme::lilac},
        {"lilacSoft", "#FFF3EA", "#F3EFFF", "#2A1D14", &Theme::lilacSoft},
        {"mint", "#34D399", "#34D399", "#34D399", &Theme::mint},
        {"mintSoft", "#D1FAE5", "#D1FAE5", "#10372A", &Theme::mintSoft},
        {"rose", "#FB7185", "#FB7185", "#FB7185", &Theme::rose},
        {"roseSoft", "#FFE4E6", "#FFE4E6", "#3D1A20", &Theme::roseSoft},
        {"indigo", "#F59E0B", "#6366F1", "#F59E0B", &Theme::indigo},
        {"indigoSoft", "#FEF3C7", "#E0E7FF", "#35290F", &Theme::indigoSoft},
        {"amberSoft", "#FEF3C7", "#FEF3C7", "#35290F", &Theme::amberSoft},
        {"danger", "#E11D48", "#E11D48", "#FB5577", &Theme::danger},
        {"success", "#059669", "#059669", "#34D399", &Theme::success},
        {"record", "#EF4444", "#EF4444", "#EF4444", &Theme::record},
    };
    // The theme starts as vezar, so beginning with vezarDark makes each apply a real change.
    // Ending on vezar shows that no dark or violet colour is left behind.
    for (P preset : {P::vezarDark, P::violet, P::vezar}) {
        theme.apply(preset);
        EXPECT_EQ(store->string("themePreset"), Theme::rawValue(preset));
        // The static palette must agree with the applied theme. That holds here because no accent
        // override is stored, which would change the theme's accent colours.
        const auto palette = Theme::palette(preset);
        for (const Row& r : rows) {
            const char* want = preset == P::vezar ? r.vezar : preset == P::violet ? r.violet : r.dark;
            EXPECT_EQ(hex((theme.*r.get)()), want) << r.token << " in " << Theme::rawValue(preset).toStdString();
        }
        EXPECT_EQ(palette.paper, theme.paper());
        EXPECT_EQ(palette.card, theme.card());
        EXPECT_EQ(palette.ink, theme.ink());
        EXPECT_EQ(palette.accent, theme.accent());
        EXPECT_EQ(palette.shadow, theme.shadow());
    }
    EXPECT_EQ(posts, 3);
}

TEST_F(ThemeFixture, StoredAccentIsReappliedOverEveryPresetBeforeTheSinglePost) {
    store->setValue("accentOverride", "#3366FF");
    Theme theme(*store);
    EXPECT_EQ(hex(theme.accent()), "#3366FF");
    // On a light preset the soft accent is mixed 84% towards white; on the dark one below it goes
    // 78% towards paper.
    EXPECT_EQ(hex(theme.accentSoft()), hex(mixed(rgbColor(0x3366FF), rgbColor(0xFFFFFF), 0.84)));

    QString accentWhenPosted;
    // Reads the theme from inside the post. If the custom accent were put back only after posting,
    // observers would see the dark preset's own #3A2414 here.
    NotificationCenter::shared().observe(Notifications::themeChanged, &context,
                                         [&] { accentWhenPosted = hex(theme.accentSoft()); });
    int changed = 0;
    QObject::connect(&theme, &Theme::changed, [&] { ++changed; });
    theme.apply(Theme::Preset::vezarDark);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(hex(theme.accent()), "#3366FF");
    EXPECT_EQ(hex(theme.shadow()), "#3366FF");
    EXPECT_EQ(hex(theme.paper()), "#111113");
    // Worked through for red: 0.22 × 51 + 0.78 × 17 = 24.48, so 18 in hex; the whole colour comes
    // to #182447.
    const QString soft = hex(mixed(rgbColor(0x3366FF), rgbColor(0x111113), 0.78));
    EXPECT_EQ(hex(theme.accentSoft()), soft);
    EXPECT_EQ(accentWhenPosted, soft);
    EXPECT_EQ(hex(theme.lilac()), hex(mixed(rgbColor(0x3366FF), rgbColor(0x111113), 0.50)));
    EXPECT_EQ(hex(theme.lilacSoft()), hex(mixed(rgbColor(0x3366FF), rgbColor(0x111113), 0.86)));
    // The deep accent is mixed towards black even on the dark preset, unlike the soft and lilac
    // ones, which go towards paper.
    EXPECT_EQ(hex(theme.accentDeep()), hex(mixed(rgbColor(0x3366FF), rgbColor(0x000000), 0.12)));

    // An unreadable stored accent is ignored, not removed.
    store->setValue("accentOverride", "blue");
    theme.apply(Theme::Preset::violet);
    EXPECT_EQ(hex(theme.accent()), "#8B5CF6");
    EXPECT_EQ(hex(theme.accentDeep()), "#7C3AED");
    EXPECT_EQ(store->string("accentOverride"), QString("blue"));
}

TEST_F(ThemeFixture, SetAccentPersistsOnlyWhenAsked) {
    Theme theme(*store);
    int changed = 0;
    QObject::connect(&theme, &Theme::changed, [&] { ++changed; });
    // Trying an accent without keeping it recolours the theme and emits changed, but stores
    // nothing and posts nothing.
    theme.setAccent(rgbColor(0x0A84FF), false);
    EXPECT_FALSE(store->contains("accentOverride"));
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(hex(theme.shadow()), "#000000");  // only the dark preset's shadow follows the accent
    EXPECT_EQ(hex(theme.mint()), "#34D399");

    // Here the two announcements part: the post goes with storing the accent, while the changed
    // signal goes with a real difference in colour.
    theme.setAccent(QColor(0x0a, 0x84, 0xff), true);
    EXPECT_EQ(store->string("accentOverride"), QString("#0A84FF"));
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(changed, 1);  // same colours: nothing changed

    // The caller clears a custom accent by removing it and re-applying the preset.
    store->remove("accentOverride");
    // The override has to be removed first. Applying the preset while it is still stored would
    // bring the custom accent straight back.
    theme.apply(theme.preset());
    EXPECT_EQ(hex(theme.accent()), "#FF7A1A");
    EXPECT_EQ(hex(theme.accentSoft()), "#FFE8D5");
}

TEST(Tokens, LiveFollowsTheThemeAndStudioIsFixed) {
    Theme& theme = Theme::shared();
    theme.apply(Theme::Preset::vezarDark);
    Tokens t = Tokens::live();
    EXPECT_TRUE(t.isDark);
    EXPECT_FALSE(t.studio);
    EXPECT_EQ(hex(t.line), "#F4F4F0");
    EXPECT_EQ(t.well, theme.card());

    theme.apply(Theme::Preset::vezar);
    theme.setAccent(rgbColor(0x22AA55), true);
    // The tokens are fetched again after the theme has changed, not read from the earlier set.
    t = Tokens::live();
    EXPECT_FALSE(t.isDark);
    EXPECT_EQ(hex(t.line), "#000000");
    EXPECT_EQ(t.hover, theme.accentSoft());

    const Tokens& s = Tokens::studioPalette();
    EXPECT_TRUE(s.studio && s.isDark);
    // The studio set keeps its own accent although #22AA55 has just been set on the shared theme.
    EXPECT_EQ(hex(s.accent), "#0D99FF");
    EXPECT_EQ(hex(s.line), "#444444");
    EXPECT_EQ(hex(s.well), "#363636");
    EXPECT_EQ(hex(Tokens::studioSplit()), "#F97316");
    EXPECT_EQ(hex(Tokens::studioTrim()), "#737373");

    // The shared settings and theme outlive this test, so the override goes and the preset is
    // applied again, in that order, to keep the green accent out of later tests.
    SettingsStore::shared().remove("accentOverride");
    theme.apply(Theme::Preset::vezar);
}

TEST(Tokens, StudioChromeIsInheritedDownTheTree) {
    QWidget root;
    auto* middle = new QWidget(&root);
    auto* leaf = new QWidget(middle);
    EXPECT_FALSE(studioChrome(leaf));
    setStudioChrome(&root, true);
    EXPECT_TRUE(studioChrome(leaf));
    // tokensFor must follow the same inherited setting, so a leaf that was never marked itself
    // still gets the studio set.
    EXPECT_TRUE(tokensFor(leaf).studio);
    setStudioChrome(middle, false);  // a nearer ancestor wins
    EXPECT_FALSE(studioChrome(leaf));
    EXPECT_TRUE(studioChrome(&root));
}
