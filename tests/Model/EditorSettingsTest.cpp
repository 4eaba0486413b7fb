/*
 * Covers the life of a project file: loading it from a folder, repairing or rejecting what cannot
 * be read, and saving it again. load reports one of four outcomes: loaded, repaired, unreadable or
 * missing. Damage costs as little as possible, a key or a list element where the text is valid
 * JSON and the whole document where it is not, and the damaged text is kept as project.json.bak.
 * The tests mostly build the expected settings from the defaults and compare whole values, so an
 * unintended change to another compared field fails as well.
 */
#include "Model/EditorSettings.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace vantrel;
using namespace vantrel::testing;
using Status = EditorSettings::Loaded::Status;

namespace {

// Copies the fixture in under the name that load looks for, so the tests work on a copy and not on
// the fixture itself. copy_file throws if the target already exists, so each call needs a folder
// without a project.json.
EditorSettings::Loaded loadFixture(const TempDir& folder, const std::string& name) {
    std::filesystem::copy_file(fixture("project/" + name), folder / "project.json");
    return EditorSettings::load(folder.path());
}

}  // namespace

TEST(EditorSettings, ProjectFixturesReadKeyByKey) {
    // A case lists only what differs from the defaults; an empty function means that the file must
    // read as plain defaults.
    struct Case {
        const char* file;
        Status status;
        std::function<void(EditorSettings&)> expected;  // changes from the defaults
    };
    const Case cases[] = {
        {"empty.json", Status::loaded, [](EditorSettings&) {}},
        {"wrong-type.json", Status::repaired, [](EditorSettings& s) { s.borderRadius = 20; }},
        {"aspect-trailing-blank.json", Status::repaired, [](EditorSettings& s) { s.exportFormat = ExportFormat::gif; }},
        {"aspect-vertical.json", Status::loaded, [](EditorSettings& s) { s.aspectRatio = AspectRatio::vertical; }},
        // A number beyond a double is unreadable for its own key (or element) only.
        {"huge-number.json", Status::repaired,
         [](EditorSettings& s) {
             s.micVolume = 0.5;
             s.cutPoints = {1.5, 2.5};
         }},
        // One caption without "text" is dropped; the other caption stays.
        {"caption-without-text.json", Status::repaired,
         [](EditorSettings& s) {
             s.captions = {CaptionSegment{"c1", 0, 1.5, "Hello there", std::nullopt}};
             s.trimEnd = 12.5;
         }},
        {"bad-list-elements.json", Status::repaired,
         [](EditorSettings& s) {
             s.zoomMarkers = {ZoomMarker{"z1", 1, 2, 2, 0.5, 0.5}};
             OverlayItem counter;
             counter.id = "o1";
             counter.kind = OverlayKind::counter;
             s.overlays = {counter};
             s.speedRanges = {SpeedRange{"s1", 1, 2, 2}};
             s.removedRanges = {TimeRange{3, 2}};
         }},
        // webcamX alone stays; a crop without height is absent; null is absent;
        // a speed of 0 counts as 1.
        {"partial-optionals.json", Status::repaired, [](EditorSettings& s) { s.webcamX = 0.3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new folder for each case keeps a project.json.bak of one case from being taken for the
        // result of the next.
        TempDir folder;
        auto loaded = loadFixture(folder, c.file);
        // The case's changes go on top of the defaults, so comparing whole settings also shows
        // that the damaged key did not disturb its neighbours.
        EditorSettings expected;
        c.expected(expected);
        EXPECT_EQ(loaded.status, c.status);
        EXPECT_EQ(loaded.settings, expected);
        // Whatever had to be repaired is kept aside untouched; a clean file is not copied.
        EXPECT_EQ(loaded.keptAside, c.status != Status::loaded);
        EXPECT_EQ(std::filesystem::exists(folder / "project.json.bak"), c.status != Status::loaded);
        if (loaded.keptAside) {
            EXPECT_EQ(readText(folder / "project.json.bak"), readText(fixture(std::string("project/") + c.file)));
        }
    }
}

TEST(EditorSettings, DocumentThatIsNotAnObjectFails) {
    // fromJson throws when the top level is not an object; load, given such a file, does not throw
    // but reports unreadable and hands out defaults.
    EXPECT_THROW(EditorSettings::fromJson(Json::parse("[]")), DecodeError);
    EXPECT_THROW(EditorSettings::fromJson(Json("x")), DecodeError);

    TempDir folder;
    auto loaded = loadFixture(folder, "top-level-array.json");
    EXPECT_EQ(loaded.status, Status::unreadable);
    EXPECT_EQ(loaded.settings, EditorSettings());
    EXPECT_TRUE(loaded.keptAside);
}

TEST(EditorSettings, TruncatedProjectIsKeptAsideBeforeTheNextSave) {
    TempDir folder;
    // Taken from the fixture because the save further down replaces project.json in the folder.
    const std::string original = readText(fixture("project/truncated.json"));
    auto loaded = loadFixture(folder, "truncated.json");
    EXPECT_EQ(loaded.status, Status::unreadable);
    EXPECT_EQ(loaded.settings, EditorSettings());
    ASSERT_FALSE(loaded.problems.empty());

    EditorSettings edited;
    edited.padding = 4;
    // This save overwrites the truncated project.json, so the old text survives only because load
    // has already copied it aside. Making that copy any later would lose the user's file.
    ASSERT_TRUE(edited.save(folder.path()));
    EXPECT_EQ(readText(folder / "project.json.bak"), original);
    EXPECT_EQ(EditorSettings::load(folder.path()).settings, edited);
}

TEST(EditorSettings, MissingProjectGivesDefaults) {
    TempDir folder;
    auto loaded = EditorSettings::load(folder.path());
    // A missing file has a status of its own, apart from unreadable: the settings are the defaults
    // in both cases, but here there is no text to keep aside.
    EXPECT_EQ(loaded.status, Status::missing);
    EXPECT_EQ(loaded.settings, EditorSettings());
    EXPECT_FALSE(std::filesystem::exists(folder / "project.json.bak"));
}

TEST(EditorSettings, SavingDefaultsWritesFiftySortedKeysAndReadsBackEqual) {
    TempDir folder;
    ASSERT_TRUE(EditorSettings().save(folder.path()));
    const std::string text = readText(folder / "project.json");
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // rfind with position 0 can match only at the very start, so this checks how the file begins
    // without searching the rest.
    EXPECT_EQ(text.rfind("{\"aspectRatio\":\"auto\",\"autoZoomEnabled\":false,\"backgroundColor\":", 0), 0u);

    Json doc = Json::parse(text);
    // Optional settings without a value are left out, not written as null, so the four names
    // checked below are not among the fifty. A new setting that is written by default changes this
    // number and may shift the last keys.
    ASSERT_EQ(doc.size(), 50u);
    std::vector<std::string> keys;
    for (auto& [k, v] : doc.items()) keys.push_back(k);
    EXPECT_EQ(keys.back(), "zoomMarkers");
    EXPECT_EQ(keys[keys.size() - 2], "zoomAmount");
    EXPECT_EQ(keys[keys.size() - 3], "windowFrame");
    for (const char* optional : {"webcamX", "webcamY", "crop", "captionHighlight"})
        EXPECT_FALSE(doc.contains(optional));
    // Nested objects are sorted too.
    EXPECT_NE(
        text.find("\"overlayStyle\":{\"accent\":\"#0a84ff\",\"enterSeconds\":0.45,\"scale\":1.0,\"theme\":\"dark\"}"),
        std::string::npos);

    // Loading must find nothing to repair in what save wrote; otherwise an untouched project would
    // gain a backup on its next opening.
    auto loaded = EditorSettings::load(folder.path());
    EXPECT_EQ(loaded.status, Status::loaded);
    EXPECT_EQ(loaded.settings, EditorSettings());
}

TEST(EditorSettings, FullValueRoundTrips) {
    EditorSettings s;
    s.backgroundType = BackgroundType::wallpaper;
    s.wallpaperId = WallpaperID::glowCoral;
    // The four optional keys that a default file leaves out all get values from here on, so
    // writing and reading them is covered too.
    s.webcamX = 0.25;
    s.webcamY = 0.75;
    s.crop = CropRect{0.1, 0.2, 0.5, 0.6};
    s.captionHighlight = "#ff0000";
    s.zoomMarkers = {ZoomMarker{"auto-1", 1.25, 2, 2.5, 0.3, 0.7}};
    s.captions = {CaptionSegment{"c", 0, 1, "Hi", std::vector<CaptionWord>{{"Hi", 0, 0.5}}}};
    // Deliberately out of order, so that sorting anywhere between save and load would show.
    s.cutPoints = {3, 1};
    s.removedRanges = {TimeRange{5, 4}};
    OverlayItem o = sample(OverlayKind::callout);
    o.x = 0.4;
    o.itemTimes = std::vector<double>{};
    s.overlays = {o};
    s.overlayStyle.theme = OverlayTheme::glass;
    s.speedRanges = {SpeedRange{"s", 1, 2, 3}};
    s.musicTrack = MusicTrack::nocturne;
    s.aspectRatio = AspectRatio::square;

    TempDir folder;
    ASSERT_TRUE(s.save(folder.path()));
    auto loaded = EditorSettings::load(folder.path());
    EXPECT_EQ(loaded.status, Status::loaded);
    EXPECT_EQ(loaded.settings, s);

    // Shows that equality respects the order of cut points. Without this, the comparison above
    // could pass even if 3, 1 had come back as 1, 3.
    EditorSettings reordered = s;
    reordered.cutPoints = {1, 3};
    EXPECT_NE(reordered, s);
}

TEST(EditorSettings, FailedSavesReportAndKeepTheOldFile) {
    TempDir folder;
    EditorSettings good;
    good.padding = 6;
    // A good file has to be there first, so that the refused saves have something they could
    // damage.
    ASSERT_TRUE(good.save(folder.path()));
    const std::string before = readText(folder / "project.json");

    EditorSettings bad;
    // JSON has no way to write NaN or infinity, so save must refuse the settings. This case has
    // the bad number in a plain field, the next one inside a list element.
    bad.musicVolume = std::numeric_limits<double>::quiet_NaN();
    std::string error;
    EXPECT_FALSE(bad.save(folder.path(), &error));
    EXPECT_FALSE(error.empty());
    bad = EditorSettings();
    bad.zoomMarkers = {ZoomMarker{"z", 1, std::numeric_limits<double>::infinity(), 2, 0.5, 0.5}};
    EXPECT_FALSE(bad.save(folder.path()));
    // Compared after both refusals: a save that fails on its values must leave the old text as it
    // was.
    EXPECT_EQ(readText(folder / "project.json"), before);

    // A folder that does not exist, and one below a plain file: nothing is created.
    EXPECT_FALSE(good.save(folder / "missing", &error));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    std::ofstream(folder / "plain") << "x";
    EXPECT_FALSE(good.save(folder / "plain", &error));
    EXPECT_FALSE(error.empty());
}

TEST(EditorSettings, NumbersBeyondADoubleCostTheirKeyAndBrokenTextCostsTheDocument) {
    struct Case {
        std::string text;
        Status status;
        std::function<void(EditorSettings&)> expected;  // changes from the defaults
    };
    // 330 zeros after the point and then a 1 make 1e-331, well below the smallest double of about
    // 4.9e-324.
    const std::string tiny = "0." + std::string(330, '0') + "1";
    const Case cases[] = {
        // Where a text belongs, a number too large is as wrong as any other number.
        {R"({"backgroundColor":1e999,"padding":8})", Status::repaired, [](EditorSettings& s) { s.padding = 8; }},
        {R"({"captionHighlight":-1e999,"padding":8})", Status::repaired, [](EditorSettings& s) { s.padding = 8; }},
        {R"({"overlays":[{"kind":"counter","id":"o1","title":1e999,"items":["a",1e999]}]})", Status::repaired,
         [](EditorSettings& s) {
             // The overlay survives with its id and kind, while title and items are expected at
             // their defaults: the number among the items costs that whole list, not the overlay.
             OverlayItem o;
             o.id = "o1";
             o.kind = OverlayKind::counter;
             s.overlays = {o};
         }},
        // A number too small reads as zero; nothing needs repair.
        {R"({"padding":)" + tiny + "}", Status::loaded, [](EditorSettings& s) { s.padding = 0; }},
        {R"({"musicVolume":4.9e-324})", Status::loaded,
         [](EditorSettings& s) { s.musicVolume = std::numeric_limits<double>::denorm_min(); }},
        // Not JSON, however its numbers look.
        {R"({1e999:1,"padding":8})", Status::unreadable, [](EditorSettings&) {}},
        {R"({"padding":8,"musicVolume":1e999.-+e})", Status::unreadable, [](EditorSettings&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempDir folder;
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before load reads it. Binary mode keeps the bytes exactly as given.
        std::ofstream(folder / "project.json", std::ios::binary) << c.text;
        auto loaded = EditorSettings::load(folder.path());
        EXPECT_EQ(loaded.status, c.status);
        EditorSettings expected;
        c.expected(expected);
        EXPECT_EQ(loaded.settings, expected);
        EXPECT_EQ(std::filesystem::exists(folder / "project.json.bak"), c.status != Status::loaded);

        // What was read saves and reads back the same: no stand-in text is ever written.
        ASSERT_TRUE(loaded.settings.save(folder.path()));
        EXPECT_EQ(readText(folder / "project.json").find("non-finite"), std::string::npos);
        auto again = EditorSettings::load(folder.path());
        // This holds for the repaired and unreadable cases too, because the save has replaced the
        // damaged text with a clean document.
        EXPECT_EQ(again.status, Status::loaded);
        EXPECT_EQ(again.settings, expected);
    }
}

TEST(EditorSettings, TextThatIsNotUtf8SavesWithReplacementCharacters) {
    TempDir folder;
    EditorSettings s;
    OverlayItem o = sample(OverlayKind::titleCard);
    o.title = "caf\xC3";  // cut inside a character
    // Neither byte can occur in UTF-8, and each is replaced separately, so two replacement
    // characters are expected before " ok".
    o.items = {"\xFF\xFE ok"};
    s.overlays = {o};
    s.captionHighlight = "#ff\x80";
    std::string error;
    // Bad text is treated differently from a bad number: save must neither throw nor refuse, and
    // it replaces the broken bytes instead.
    ASSERT_NO_THROW(EXPECT_TRUE(s.save(folder.path(), &error)) << error);
    auto loaded = EditorSettings::load(folder.path());
    EXPECT_EQ(loaded.status, Status::loaded);
    // The status above stays loaded although this is no valid colour, so load accepts the field as
    // any text.
    EXPECT_EQ(loaded.settings.captionHighlight, "#ff\uFFFD");
    ASSERT_EQ(loaded.settings.overlays.size(), 1u);
    EXPECT_EQ(loaded.settings.overlays[0].title, "caf\uFFFD");
    EXPECT_EQ(loaded.settings.overlays[0].items, std::vector<std::string>{"\uFFFD\uFFFD ok"});
}

TEST(EditorSettings, StoredFuzzFindingsReadAsTheyShould) {
    struct Case {
        const char* file;
        Status status;
    };
    const Case cases[] = {
        {"J-parsedoc-accepts-non-json.min", Status::unreadable},
        {"J-project-number-as-key-accepted.json", Status::unreadable},
        {"J-project-malformed-number-accepted.json", Status::unreadable},
        {"J-project-tiny-decimal-repaired.json", Status::loaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir folder;
        std::filesystem::copy_file(
            std::filesystem::path(VANTREL_SOURCE_DIR) / "tests/fuzz/corpus/project-file" / c.file,
            folder / "project.json");
        auto loaded = EditorSettings::load(folder.path());
        EXPECT_EQ(loaded.status, c.status);
        EXPECT_EQ(loaded.keptAside, c.status != Status::loaded);
        // Only the loaded file supplies its own padding, which reads as 0; the unreadable ones
        // must fall back to the default.
        EXPECT_EQ(loaded.settings.padding, c.status == Status::loaded ? 0 : EditorSettings().padding);
    }
}
