/*
 * Checks the metadata document of a recording and the library of recording folders built on it.
 * The VantrelMeta tests work in temporary folders of their own: they copy or write a document,
 * read it, and compare what is saved again. The SessionTest cases create folders below one shared
 * root and then open, list or date them through Session. That root comes from an environment
 * variable, which has to be set before the first call of Session::root, and it is deleted after
 * each of those tests.
 */
#include "Model/Session.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <thread>

using namespace vantrel;
using namespace vantrel::testing;
namespace fs = std::filesystem;

namespace {

// The recordings root is fixed for the life of a process, so every test of
// this binary shares one private root, emptied after each test.
class LibraryEnvironment : public ::testing::Environment {
public:
    // Names the root two levels below the scratch folder without creating it, so tests can also
    // see a library that does not exist yet. mkdtemp writes the final name into the buffer it is
    // given, which is why it gets the string's own writable data.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "vantrel-library-XXXXXX").string();
        base_ = ::mkdtemp(tmpl.data());
        ::setenv("VANTREL_LIBRARY_DIR", (base_ / "nested" / "Recordings").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(base_); }

private:
    fs::path base_;
};

// Initialising this pointer registers the environment before the tests run, so the variable is set
// before a test body asks for the root. GoogleTest takes ownership of the object and deletes it.
[[maybe_unused]] auto* const kLibrary = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

// The stream is a temporary, closed at the end of the statement, so the text is in the file when
// the function returns. Existing content is replaced.
void writeText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// A recording folder below the root with the given document and, when asked,
// the screen video it names.
fs::path makeRecording(const std::string& name, const std::string& metaFixture = "required-only.json",
                       bool withVideo = true) {
    // copy_file throws when its target exists, so a name can be used once per test. The video is
    // an empty file: loading asks for its presence, not for playable content.
    fs::path folder = Session::root() / name;
    fs::create_directories(folder);
    fs::copy_file(fixture("meta/" + metaFixture), folder / "vantrel.meta.json");
    if (withVideo) writeText(folder / "screen.mp4", "");
    return folder;
}

class SessionTest : public ::testing::Test {
protected:
    // Removes the root itself and not just its content. NewFoldersOfOneSecondNeverCollide and
    // MissingRootListsNothing depend on starting without it.
    void TearDown() override { fs::remove_all(Session::root()); }
};

}  // namespace

TEST(VantrelMeta, FixturesDecodeOrAreNotRecordings) {
    struct Case {
        const char* file;
        bool readable;
    };
    const Case cases[] = {
        {"full.json", true},           {"required-only.json", true},       {"optional-names-outside-folder.json", true},
        {"width-as-text.json", false}, {"no-zoom-timestamps.json", false}, {"video-outside-folder.json", false},
        {"huge-duration.json", false}, {"bad-cursor-sample.json", false},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps one document from being found by the next, and
        // copy_file would refuse to overwrite it.
        TempDir folder;
        fs::copy_file(fixture(std::string("meta/") + c.file), folder / "vantrel.meta.json");
        std::string error;
        auto meta = VantrelMeta::read(folder.path(), &error);
        EXPECT_EQ(meta.has_value(), c.readable) << c.file << ": " << error;
        if (!c.readable) {
            EXPECT_FALSE(error.empty()) << c.file;
        }
    }

    TempDir folder;
    fs::copy_file(fixture("meta/required-only.json"), folder / "vantrel.meta.json");
    // The optional is dereferenced unchecked, which relies on the loop above having found this
    // fixture readable.
    auto minimal = *VantrelMeta::read(folder.path());
    EXPECT_FALSE(minimal.keyTimestamps || minimal.scrollTimestamps || minimal.webcam || minimal.webcamOffset ||
                 minimal.mic);
    EXPECT_EQ(minimal.width, 1280);

    // File names that would leave the folder read as absent when optional.
    fs::remove(folder / "vantrel.meta.json");
    fs::copy_file(fixture("meta/optional-names-outside-folder.json"), folder / "vantrel.meta.json");
    auto outside = *VantrelMeta::read(folder.path());
    EXPECT_FALSE(outside.webcam);
    EXPECT_FALSE(outside.mic);

    // A folder that does not exist gives an empty result like a bad document, and the error
    // argument may be left out.
    EXPECT_FALSE(VantrelMeta::read(folder / "missing"));
}

TEST(VantrelMeta, FullDocumentReadsAndWritesBackCompact) {
    TempDir folder;
    fs::copy_file(fixture("meta/full.json"), folder / "vantrel.meta.json");
    auto meta = *VantrelMeta::read(folder.path());
    EXPECT_EQ(meta.duration, 12.345);
    EXPECT_EQ(meta.cursorPositions.size(), 2u);
    EXPECT_EQ(meta.cursorPositions[1].cursorType, "text");
    EXPECT_EQ(meta.clickPositions, (std::vector<ClickPoint>{{0.25, 0.75}}));
    EXPECT_EQ(meta.keyTimestamps, (std::vector<double>{2, 2.1}));
    EXPECT_EQ(meta.webcam, "webcam.mov");
    EXPECT_EQ(meta.webcamOffset, 0.125);
    EXPECT_EQ(meta.mic, "mic.m4a");

    TempDir out;
    ASSERT_TRUE(meta.save(out.path()));
    const std::string text = readText(out / "vantrel.meta.json");
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_NE(text.find("\"width\":1920,"), std::string::npos);  // whole numbers stay whole
    EXPECT_NE(text.find("\"duration\":12.345,"), std::string::npos);
    // Reading the saved copy and comparing whole objects also covers the fields not checked one by
    // one above.
    EXPECT_EQ(*VantrelMeta::read(out.path()), meta);

    VantrelMeta plain;
    ASSERT_TRUE(plain.save(out.path()));
    Json written = Json::parse(readText(out / "vantrel.meta.json"));
    // Twelve is the count of required keys, the ten in the head string of the next test plus video
    // and cursorPositions. Writing null for the five unset optionals would give 17.
    EXPECT_EQ(written.size(), 12u);  // absent optionals are left out, never null
}

TEST(VantrelMeta, NumbersBeyondADoubleAreWrongValuesAndTinyOnesAreZero) {
    // The object is left open on purpose: each case's text adds the last two required keys and the
    // closing brace.
    const std::string head =
        R"({"version":1,"duration":1.5,"width":1280,"height":720,"displaySurface":"monitor","cliCursorBaked":false,)"
        R"("hasAudio":false,"clickTimestamps":[],"clickPositions":[],"zoomTimestamps":[],)";
    // This is 1e-331, less than the smallest positive double of about 4.9e-324, so it reads as 0.
    // The y value in the last case is that smallest double and must survive unrounded.
    const std::string tiny = "0." + std::string(330, '0') + "1";
    struct Case {
        std::string rest;
        bool readable;
    };
    // In the second case an optional-looking key still spoils the document: cursorType may be
    // absent, as the third case shows, but a number too big for a double counts as a wrong value
    // and not as a missing one.
    const Case cases[] = {
        {R"("video":1e999,"cursorPositions":[]})", false},
        {R"("video":"screen.mp4","cursorPositions":[{"time":0,"x":0.5,"y":0.5,"cursorType":1e999}]})", false},
        {R"("video":"screen.mp4","cursorPositions":[{"time":0,"x":)" + tiny + R"(,"y":4.9e-324}]})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        TempDir folder;
        writeText(folder / "vantrel.meta.json", head + c.rest);
        auto meta = VantrelMeta::read(folder.path());
        ASSERT_EQ(meta.has_value(), c.readable);
        if (meta) {
            // at() throws on an empty list, so a lost sample fails the test instead of reading
            // past the end.
            EXPECT_EQ(meta->cursorPositions.at(0).x, 0);
            EXPECT_EQ(meta->cursorPositions.at(0).y, std::numeric_limits<double>::denorm_min());
        }
    }
}

TEST(VantrelMeta, StoredFuzzFindingWithATinyNumberIsARecording) {
    TempDir folder;
    fs::copy_file(
        fs::path(VANTREL_SOURCE_DIR) / "tests/fuzz/corpus/metadata/J-meta-tiny-decimal-rejects-recording.json",
        folder / "vantrel.meta.json");
    std::string error;
    auto meta = VantrelMeta::read(folder.path(), &error);
    ASSERT_TRUE(meta) << error;
    EXPECT_EQ(meta->cursorPositions.at(0).x, 0);
}

TEST(VantrelMeta, FailedWritesReportAndKeepTheOldDocument) {
    TempDir folder;
    VantrelMeta meta;
    ASSERT_TRUE(meta.save(folder.path()));
    const std::string before = readText(folder / "vantrel.meta.json");

    VantrelMeta bad;
    bad.webcam = "webcam.mov";
    // JSON has no form for infinity, so this document cannot be written. The save has to fail
    // before it touches the file, which must keep its earlier bytes.
    bad.webcamOffset = std::numeric_limits<double>::infinity();
    std::string error;
    EXPECT_FALSE(bad.save(folder.path(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readText(folder / "vantrel.meta.json"), before);

    writeText(folder / "plain", "x");
    // The target is a regular file, so no document can be created beneath it, and save reports
    // that by returning false.
    EXPECT_FALSE(meta.save(folder / "plain", &error));
}

TEST_F(SessionTest, NewFoldersOfOneSecondNeverCollide) {
    ASSERT_FALSE(fs::exists(Session::root()));
    // Take the next few seconds' names so that the new folder must step aside.
    auto now = std::time(nullptr);
    fs::create_directories(Session::root());
    // Reserves the names of the current second and the three after it. If now is 12:00:00, the
    // names up to 12:00:03 are taken, so newDirectory finds its plain name in use and adds "-2",
    // as long as it runs within that time.
    for (int s = 0; s < 4; ++s) {
        std::time_t t = now + s;
        // Folder names carry UTC. Local time here would reserve names that newDirectory does not
        // ask for.
        std::tm utc{};
        ::gmtime_r(&t, &utc);
        char name[32];
        std::strftime(name, sizeof name, "%Y%m%d-%H%M%S", &utc);
        fs::create_directory(Session::root() / name);
    }
    fs::path first = Session::newDirectory();
    fs::path second = Session::newDirectory();
    EXPECT_TRUE(std::regex_match(first.filename().string(), std::regex(R"(\d{8}-\d{6}-2)"))) << first;
    // The second folder ends in "-3" when it falls in the same second as the first, and in "-2"
    // when the clock has moved on to the next reserved second.
    EXPECT_TRUE(std::regex_match(second.filename().string(), std::regex(R"(\d{8}-\d{6}-[23])"))) << second;
    EXPECT_NE(first, second);
    EXPECT_EQ(first.parent_path(), Session::root());
    EXPECT_TRUE(fs::is_directory(first) && fs::is_directory(second));
}

TEST_F(SessionTest, LoadOpensARecordingFromItsFolderOrAnyFileInIt) {
    fs::path folder = makeRecording("20260101-120000");
    for (const fs::path& from : {folder, folder / "vantrel.meta.json", folder / "screen.mp4"}) {
        auto session = Session::load(from);
        ASSERT_TRUE(session) << from;
        EXPECT_EQ(session->directory, folder);
        EXPECT_EQ(session->id(), folder.string());
    }
    // The root holds recordings but no document of its own, so it does not open as one.
    EXPECT_FALSE(Session::load(Session::root()));

    // A missing video refuses the folder here, though the list still shows it.
    fs::path noVideo = makeRecording("20260101-120001", "required-only.json", false);
    EXPECT_FALSE(Session::load(noVideo));
    // A video name that leaves the folder is no recording anywhere, even when
    // the file it names exists.
    fs::path outside = makeRecording("20260101-120002", "video-outside-folder.json");
    writeText(Session::root() / "x.mp4", "");
    EXPECT_FALSE(Session::load(outside));

    auto listed = Session::listRecent(500);
    // Collected in a set because this test is about which folders are listed, not their order.
    std::set<std::string> ids;
    for (const Session& s : listed) ids.insert(s.id());
    EXPECT_EQ(ids, (std::set<std::string>{folder.string(), noVideo.string()}));
}

TEST_F(SessionTest, OneFolderHasOneIdHoweverItIsNamed) {
    fs::path folder = makeRecording("20260101-120000");
    const std::string listed = Session::listRecent(500).at(0).id();
    EXPECT_EQ(listed, folder.string());

    const fs::path before = fs::current_path();
    // The last three names are relative, so they resolve against the root only while it is the
    // current folder. The old folder is put back afterwards because it belongs to the whole
    // process.
    fs::current_path(Session::root());
    // The spellings cover trailing slashes, "." and ".." steps and relative paths. All must come
    // down to the one path the list uses, or the same recording would have two ids.
    const fs::path names[] = {folder.string() + "/", folder / ".",       folder / ".." / folder.filename() / "",
                              "20260101-120000",     "20260101-120000/", "./20260101-120000/vantrel.meta.json"};
    for (const fs::path& name : names) {
        SCOPED_TRACE(name);
        auto session = Session::load(name);
        ASSERT_TRUE(session);
        EXPECT_EQ(session->id(), listed);
        EXPECT_EQ(session->directory, folder);
    }
    fs::current_path(before);
}

TEST_F(SessionTest, ListsTheNewestFirstUpToTheLimit) {
    // Six batches made one after another, so each batch is newer than the last
    // whatever the file system's timestamp granularity.
    for (int batch = 0; batch < 6; ++batch) {
        // These names hold no start time, so the folders are dated by their creation. The pause
        // after each batch keeps the batches apart; within a batch dates may tie.
        for (int i = 0; i < 100; ++i)
            makeRecording("b" + std::to_string(batch) + "-" + std::to_string(i), "required-only.json", false);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    // Made after the last batch, so a hidden or broken folder that got listed would count among
    // the newest and displace the "b5" expected at the front.
    makeRecording(".hidden");
    makeRecording("broken", "width-as-text.json");
    writeText(Session::root() / "stray.json", "{}");

    auto recent = Session::listRecent(500);
    // 600 readable folders exist, so a limit of 500 must drop exactly the 100 of batch 0. Cutting
    // the list before sorting it could drop others.
    ASSERT_EQ(recent.size(), 500u);
    EXPECT_EQ(recent.front().directory.filename().string().substr(0, 2), "b5");
    for (size_t i = 0; i < recent.size(); ++i) {
        std::string name = recent[i].directory.filename().string();
        EXPECT_NE(name.substr(0, 2), "b0") << name;  // the 100 oldest are left out
        if (i > 0) {
            // Equal dates are allowed, since folders of one batch can share a timestamp.
            EXPECT_GE(recent[i - 1].date, recent[i].date);
        }
    }
    EXPECT_TRUE(Session::listRecent(0).empty());
    EXPECT_EQ(Session::listRecent(3).size(), 3u);
}

TEST_F(SessionTest, ARecordingIsDatedByTheStartItsFolderNameRecordsWhereverItIsRead) {
    // A take's folder is named by its start in UTC; a second take of the same
    // second has "-2" after it. Other names fall back to the folder's creation date.
    struct Case {
        // 1704110400 is 2024-01-01 12:00:00 UTC, and the "-2" suffix does not change it. The
        // refused names are near misses: month 13, seven digits of time, and a dash with no number
        // after it.
        const char* name;
        std::optional<std::time_t> stamp;
    } cases[] = {
        {"20240101-120000", 1704110400},
        {"20240101-120000-2", 1704110400},
        {"20261012-094100", 1791798060},
        {"20241301-120000", std::nullopt},
        {"20240101-1200000", std::nullopt},
        {"20240101-120000-", std::nullopt},
        {"take", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = makeRecording(c.name);
        // creationDate can come back empty, so the expectation is optional too. In that case
        // recordedDate must also be empty, and the exact date checks below are skipped.
        const auto expected = c.stamp ? std::optional(Session::Clock::from_time_t(*c.stamp)) : creationDate(folder);
        EXPECT_EQ(Session::recordedDate(folder), expected);
        ASSERT_TRUE(Session::load(folder));
        if (expected) EXPECT_EQ(Session::load(folder)->date, *expected);
        // Folders of earlier cases are still there, as the root is emptied only after the test, so
        // the entry is picked out by its directory.
        for (const Session& listed : Session::listRecent(500))
            if (listed.directory == folder && expected) EXPECT_EQ(listed.date, *expected);
    }
}

TEST_F(SessionTest, MissingRootListsNothing) { EXPECT_TRUE(Session::listRecent(500).empty()); }

TEST_F(SessionTest, VoiceComesFromTheMicrophoneFileOnlyWhileItExists) {
    fs::path folder = makeRecording("20260101-130000", "full.json");
    writeText(folder / "mic.m4a", "");
    auto session = *Session::load(folder);
    EXPECT_EQ(session.micURL(), folder / "mic.m4a");
    EXPECT_EQ(session.voiceURL(), folder / "mic.m4a");
    // The session object stays the same while the file goes, so micURL must look at the disk on
    // each call and not remember its first answer. The voice then comes from the screen recording.
    fs::remove(folder / "mic.m4a");
    EXPECT_FALSE(session.micURL());
    EXPECT_EQ(session.voiceURL(), folder / "screen.mp4");
}

TEST(SessionRoot, FollowsTheLibraryVariable) {
    // The test needs HOME to be set, since the path is built directly from its value.
    const fs::path home = std::getenv("HOME");
    EXPECT_EQ(Session::resolveRoot("~/Takes"), home / "Takes");
    // Path comparison sees a trailing slash as an extra empty element, so this also checks that an
    // absolute root is passed through unchanged.
    EXPECT_EQ(Session::resolveRoot("/srv/takes/"), fs::path("/srv/takes/"));
    EXPECT_EQ(Session::resolveRoot("rel/takes"), fs::current_path() / "rel/takes");
    EXPECT_EQ(Session::root(), Session::resolveRoot(std::getenv("VANTREL_LIBRARY_DIR")));

    // Unset or empty: "Vantrel" in the user's videos folder.
    TempDir config;
    // Written before the variable points here, so the lookup below finds the file. $HOME inside it
    // must be expanded for the result to match.
    writeText(config / "user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    // Afterwards old serves only to tell whether the variable was set.
    std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    EXPECT_EQ(Session::resolveRoot(""), home / "Filme" / "Vantrel");
    EXPECT_EQ(Session::resolveRoot(nullptr), home / "Filme" / "Vantrel");
    if (old) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
}
