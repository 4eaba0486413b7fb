/*
 * Checks that font files are registered by the right rules and that font lookups resolve, cache
 * and survive use from several threads. Control starts in main, which creates the Qt application
 * and hands GoogleTest an environment; its SetUp prepares a temporary folder and registers the
 * fonts before the first test runs. The tests then share that registration, the lookup cache and
 * its query counter, so what one test has asked for can change what another sees.
 */
#include "Design/Fonts/FontFaces.h"
#include "Design/Fonts/FontLoader.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontInfo>
#include <QtGui/QGuiApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace vantrel;

namespace {

// Registration is process-wide, so it happens once for all tests here; the
// extra folder shows the VANTREL_FONTS_DIR rules.
struct FontsEnvironment : ::testing::Environment {
    // The folder is removed from disk with this object, which GoogleTest owns and deletes.
    QTemporaryDir extra;
    void SetUp() override {
        ASSERT_TRUE(extra.isValid());
        const QString fonts = FontLoader::bundledFontsFolder();
        // Upper-case extension is registered, .woff ignored, a broken file refused,
        // and a copy of an already registered path... (same path is refused below).
        QFile::copy(fonts + "/GeistMono-Regular.ttf", extra.filePath("Sample-Upper.TTF"));
        QFile::copy(fonts + "/GeistMono-Regular.ttf", extra.filePath("Sample.woff"));
        QFile broken(extra.filePath("Broken.ttf"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a font");
        // Closing writes the buffered text out, so the registration below meets a file with bad
        // content and not an empty one.
        broken.close();
        // Has to be set before the registration below, which takes the extra folder from this
        // variable.
        qputenv("VANTREL_FONTS_DIR", extra.path().toLocal8Bit());
        FontLoader::registerBundledFonts();
    }
};

}  // namespace

TEST(FontLoader, RegistersShippedAndExtraFolderFonts) {
    const QStringList names = FontLoader::registered();
    for (const char* expected : {"Manrope-Regular.ttf", "Manrope-ExtraBold.ttf", "GeistMono-Medium.ttf",
                                 "GeistMono-UltraLight.ttf", "GeistMono-UltraBlack.ttf", "Sample-Upper.TTF"})
        EXPECT_TRUE(names.contains(expected)) << expected;
    EXPECT_FALSE(names.contains("Sample.woff"));
    EXPECT_FALSE(names.contains("Broken.ttf"));

    // The same folder again: every file is already registered and refused.
    const qsizetype before = names.size();
    // Refusal goes by path, not by content: Sample-Upper.TTF is a copy of a shipped file and was
    // still registered. A folder that does not exist adds nothing.
    FontLoader::registerFontsIn(FontLoader::bundledFontsFolder());
    FontLoader::registerFontsIn("/no/such/folder");
    EXPECT_EQ(FontLoader::registered().size(), before);
}

TEST(FontFaces, LookupKeys) {
    struct Case {
        double size;
        QFont::Weight weight;
        const char* key;
    };
    // A whole size is written with one decimal, 13 becoming 13.0, while 9.75 keeps both of its
    // own. Weight 450 lies between the named weights and falls back to Normal, written r.
    const Case cases[] = {
        {13, QFont::Bold, "Manrope|13.0|b"},        {13.0, QFont::Normal, "Manrope|13.0|r"},
        {12.5, QFont::DemiBold, "Manrope|12.5|sb"}, {11, QFont::ExtraLight, "Manrope|11.0|ul"},
        {11, QFont::Thin, "Manrope|11.0|th"},       {11, QFont::Light, "Manrope|11.0|l"},
        {11, QFont::Medium, "Manrope|11.0|m"},      {40, QFont::ExtraBold, "Manrope|40.0|h"},
        {40, QFont::Black, "Manrope|40.0|bl"},      {9.75, QFont::Weight(450), "Manrope|9.75|r"},
    };
    for (const auto& c : cases) EXPECT_EQ(FontFaces::lookupKey("Manrope", c.size, c.weight), c.key);
    EXPECT_EQ(FontFaces::resolvedWeight(QFont::Weight(450)), QFont::Normal);
    EXPECT_EQ(FontFaces::resolvedWeight(QFont::ExtraBold), QFont::ExtraBold);
}

TEST(FontFaces, ShippedFamiliesResolveToThemselves) {
    for (const char* family : {"Manrope", "Geist Mono"}) {
        for (QFont::Weight w :
             {QFont::ExtraLight, QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold, QFont::ExtraBold}) {
            auto f = FontFaces::font(family, 13, w);
            // Ends the whole test when a font is absent, since the next lines dereference the
            // result.
            ASSERT_TRUE(f) << family << " " << w;
            // QFontInfo describes the font that was really matched, whereas QFont would repeat the
            // request, so a silent substitution shows up here.
            EXPECT_EQ(QFontInfo(*f).family(), family);
            EXPECT_EQ(QFontInfo(*f).weight(), w) << family;
            // The size passed in is scaled to points: 13 × 0.75 = 9.75.
            EXPECT_DOUBLE_EQ(f->pointSizeF(), 13 * 0.75);
        }
    }
}

TEST(FontFaces, CachesHitsAndRemembersMissingFamilies) {
    // The counter is shared, so only differences are compared. No other test may ask for Manrope
    // 21 bold first, or this request would be a cache hit and the expected q0 + 1 would not be
    // reached.
    const int q0 = FontFaces::databaseQueries();
    auto a = FontFaces::font("Manrope", 21, QFont::Bold);
    ASSERT_TRUE(a);
    const int q1 = FontFaces::databaseQueries();
    EXPECT_EQ(q1, q0 + 1);
    auto b = FontFaces::font("Manrope", 21.0, QFont::Bold);  // same key
    ASSERT_TRUE(b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(FontFaces::databaseQueries(), q1);

    EXPECT_FALSE(FontFaces::isMissing("No Such Family Vx"));
    EXPECT_FALSE(FontFaces::font("No Such Family Vx", 13, QFont::Normal));
    EXPECT_TRUE(FontFaces::isMissing("No Such Family Vx"));
    // Another size and weight, yet no new query: a missing family is remembered by its name, not
    // by the full key.
    EXPECT_FALSE(FontFaces::font("No Such Family Vx", 14, QFont::Bold));
    EXPECT_EQ(FontFaces::databaseQueries(), q1 + 1);
}

TEST(FontFaces, ManyThreadsAskAtOnce) {
    std::atomic<int> found{0};
    std::vector<std::thread> threads;
    // Eight threads ask 50 times each, 400 in all, for ten different keys: sizes 10 to 14 in two
    // families. The thread number is captured by value because the loop goes on changing it.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                if (FontFaces::font(t % 2 ? "Geist Mono" : "Manrope", 10 + i % 5, QFont::Medium)) ++found;
        });
    // Every thread must have ended before the total is read and before found, which they hold by
    // reference, goes out of scope.
    for (auto& th : threads) th.join();
    EXPECT_EQ(found.load(), 400);
}

int main(int argc, char** argv) {
    // Test discovery runs without the test environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's font database needs this object, so it must exist before SetUp registers anything. It
    // picks its platform while being constructed, which is why the variable is set first.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new FontsEnvironment);
    return RUN_ALL_TESTS();
}
