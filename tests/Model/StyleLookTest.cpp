/*
 * Checks saved style looks: named copies of an editor's style fields, kept as one JSON list under
 * a single settings key. Every test gets its own settings file. Looks go in through saveAll and
 * come back through loadAll, while storeText and storedJson reach the raw text beneath, so a test
 * can plant unreadable entries and see what remains of them. Saving merges by id into the stored
 * list, and entries that cannot be read are hidden from loading but kept.
 */
#include "Model/StyleLook.h"
#include "Platform/Core/SettingsStore.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

class StyleLookTest : public ::testing::Test {
protected:
    // Declared before the store because the store's file path is built from it. Members are
    // destroyed in reverse order, so the store is gone before its folder is removed.
    TempDir folder;
    SettingsStore store{QString::fromStdString((folder / "settings.ini").string())};

    // Writes the text as it is, without the checks and merging of saveAll, which is how a test
    // gets damaged data into the store.
    void storeText(const std::string& text) { store.setValue(StyleLook::settingsKey, QByteArray::fromStdString(text)); }
    Json storedJson() { return Json::parse(store.data(StyleLook::settingsKey).value().toStdString()); }
};

}  // namespace

TEST_F(StyleLookTest, LookCopiesOnlyTheStyleFields) {
    EditorSettings s;
    s.padding = 8;
    s.musicTrack = MusicTrack::figaro;
    s.zoomMarkers = {ZoomMarker{"z", 1, 2, 2, 0.5, 0.5}};
    StyleLook a("Mine", s), b("Mine", s);
    EXPECT_EQ(a.padding, 8);
    EXPECT_EQ(a.name, "Mine");
    EXPECT_NE(a.id, b.id);
    b.id = a.id;
    EXPECT_EQ(a, b);

    EditorSettings other;
    // This marker and caption look lie outside the look's fields, so applyTo must leave them as
    // they are.
    other.zoomMarkers = {ZoomMarker{"mine", 3, 1, 3, 0.2, 0.2}};
    other.captionLook = CaptionLook::karaoke;
    a.applyTo(other);
    EXPECT_EQ(other.padding, 8);
    EXPECT_EQ(other.musicTrack, MusicTrack::figaro);
    EXPECT_EQ(other.zoomMarkers[0].id, "mine");
    EXPECT_EQ(other.captionLook, CaptionLook::karaoke);
    // The look's 19 fields went across: a look of the result is the same look.
    StyleLook again("Mine", other);
    again.id = a.id;
    EXPECT_EQ(again, a);
}

TEST_F(StyleLookTest, SavedLooksLoadBackInOrder) {
    EXPECT_TRUE(StyleLook::loadAll(store).empty());
    ASSERT_TRUE(StyleLook::saveAll({}, store));
    // Saving no looks on a fresh store writes an empty array, not null or a missing key.
    EXPECT_EQ(storedJson(), Json::array());
    EXPECT_TRUE(StyleLook::loadAll(store).empty());

    EditorSettings s;
    StyleLook first("First", s);
    // Changes the settings after the first look was made. That look must keep the old values, or
    // the comparison below would fail.
    s.aspectRatio = AspectRatio::vertical;
    s.wallpaperId = WallpaperID::glowCoral;
    StyleLook second("Second", s);
    ASSERT_TRUE(StyleLook::saveAll({first, second}, store));
    EXPECT_EQ(StyleLook::loadAll(store), (std::vector<StyleLook>{first, second}));
    Json stored = storedJson();
    ASSERT_EQ(stored.size(), 2u);
    // The 19 style fields plus id and name.
    EXPECT_EQ(stored[1].size(), 21u);
    EXPECT_EQ(stored[1]["aspectRatio"], "9:16");

    // A reopened store sees the same list.
    SettingsStore reopened(QString::fromStdString((folder / "settings.ini").string()));
    EXPECT_EQ(StyleLook::loadAll(reopened).size(), 2u);
}

TEST_F(StyleLookTest, UnreadableLooksAreHiddenButNeverErased) {
    const std::string original = readText(fixture("looks/mixed.json"));
    storeText(original);
    auto looks = StyleLook::loadAll(store);
    ASSERT_EQ(looks.size(), 1u);  // an unknown music track and a missing volume hide two
    EXPECT_EQ(looks[0].id, "A1");
    EXPECT_EQ(looks[0].musicTrack, MusicTrack::beach);

    looks[0].name = "Ocean blue";
    StyleLook added("New", EditorSettings());
    // The stored list has three entries and loading showed one. Saving replaces A1 in its place,
    // leaves the two unreadable entries at 1 and 2, and appends the new look at 3.
    ASSERT_TRUE(StyleLook::saveAll({looks[0], added}, store));
    Json stored = storedJson();
    Json before = Json::parse(original);
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0]["name"], "Ocean blue");  // changed in place, by id
    EXPECT_EQ(stored[1], before[1]);
    EXPECT_EQ(stored[2], before[2]);
    EXPECT_EQ(stored[3]["id"], added.id);

    // A look is deleted by id through this call, because one merely left out of a saveAll list
    // stays stored.
    StyleLook::remove("A1", store);
    stored = storedJson();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0], before[1]);
    EXPECT_EQ(StyleLook::loadAll(store), (std::vector<StyleLook>{added}));
}

TEST_F(StyleLookTest, TwoWindowsKeepEachOthersLooks) {
    // Both windows opened with an empty list; each then saves a look of its own.
    StyleLook fromA("A", EditorSettings());
    StyleLook fromB("B", EditorSettings());
    ASSERT_TRUE(StyleLook::saveAll({fromA}, store));
    // This list does not contain fromA, yet the look must survive: saving adds and updates, so a
    // window with an outdated list cannot delete another's work.
    ASSERT_TRUE(StyleLook::saveAll({fromB}, store));
    EXPECT_EQ(StyleLook::loadAll(store), (std::vector<StyleLook>{fromA, fromB}));
}

TEST_F(StyleLookTest, BadDataAndBadNumbersLoseNothing) {
    storeText("[{\"id\":");  // cut short
    EXPECT_TRUE(StyleLook::loadAll(store).empty());
    StyleLook look("Kept", EditorSettings());
    ASSERT_TRUE(StyleLook::saveAll({look}, store));
    // The unparsable text is kept byte for byte under a second key before the new list takes its
    // place, so it can still be recovered.
    EXPECT_EQ(store.data("vantrel-style-presets-damaged"), QByteArray("[{\"id\":"));
    EXPECT_EQ(StyleLook::loadAll(store), (std::vector<StyleLook>{look}));

    StyleLook broken("Broken", EditorSettings());
    // Infinity cannot be written as JSON, so the whole save is refused and the stored list stays
    // as it was.
    broken.musicVolume = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(StyleLook::saveAll({broken}, store));
    EXPECT_EQ(StyleLook::loadAll(store), (std::vector<StyleLook>{look}));
}

TEST_F(StyleLookTest, NumberBeyondADoubleIsNoNameAndBrokenTextSaves) {
    EditorSettings s;
    Json good = StyleLook("Good", s);
    Json huge = good;
    // The copy needs its own id, or the two entries would stand for the same look.
    huge["id"] = "H";
    std::string text = Json::array({good, huge}).dump();
    // Edited as text because the number is too big for a double to hold. rfind hits the second
    // look, and 13 is the length of "name":"Good" with its quotes and colon.
    text.replace(text.rfind("\"name\":\"Good\""), 13, "\"name\":1e999");
    storeText(text);
    auto looks = StyleLook::loadAll(store);
    ASSERT_EQ(looks.size(), 1u);  // the look without a name is hidden, not renamed
    EXPECT_EQ(looks[0].name, "Good");

    // 0xC3 opens a two-byte UTF-8 sequence that is cut off here, and 0xFF does not occur in UTF-8.
    // Saving must put U+FFFD in their place instead of throwing.
    StyleLook broken("Caf\xC3", s);
    broken.cursorColor = "#\xFF";
    ASSERT_NO_THROW(EXPECT_TRUE(StyleLook::saveAll({broken}, store)));
    looks = StyleLook::loadAll(store);
    // The good look was not in the saved list but stays, so two load, and the hidden one makes
    // three stored.
    ASSERT_EQ(looks.size(), 2u);
    EXPECT_EQ(looks[1].name, "Caf\uFFFD");
    EXPECT_EQ(looks[1].cursorColor, "#\uFFFD");
    // The hidden look is still stored.
    EXPECT_EQ(storedJson().size(), 3u);
}
