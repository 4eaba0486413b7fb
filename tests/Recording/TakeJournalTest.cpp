// The journal a take keeps in its folder, and the launch that finishes a take
// cut short from it: broken journals cost only their unreadable lines, a take
// whose processes still run is left alone, and a folder is finished once.
#include "LockSeams.h"
#include "RecordingTestSupport.h"
#include "TornMovie.h"

#include "Model/VantrelMeta.h"
#include "Platform/Base/AtomicFile.h"
#include "Platform/Base/ProcessIdentity.h"
#include "Platform/Media/MicFileWriter.h"
#include "Recording/TakeFinishing.h"
#include "Recording/TakeJournal.h"
#include "Recording/TakeLock.h"
#include "Recording/TakeRecovery.h"
#include "Support/RunCommand.h"

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;
using Outcome = TakeRecovery::Outcome;

namespace {

// The protocol lines of a short take, and what they hold.
const std::string kLinesA =
    "{\"t\":\"started\",\"t0\":40}\n"
    "{\"t\":\"m\",\"time\":0.1,\"x\":0.1,\"y\":0.2,\"cursor\":\"text\"}\n"
    "{\"t\":\"c\",\"time\":0.2,\"x\":0.3,\"y\":0.4}\n"
    "{\"t\":\"z\",\"time\":0.3}\n";
const std::string kLinesB =
    "{\"t\":\"k\",\"time\":0.5}\n"
    "{\"t\":\"s\",\"time\":0.6}\n"
    "{\"t\":\"c\",\"time\":0.7,\"x\":0.5,\"y\":0.6}\n";

std::string slurp(const fs::path& file) {
    std::string text;
    readWholeFile(file, text);
    return text;
}

class Recovery : public ::testing::Test {
protected:
    // A one-second movie without sound, made once for every test here.
    static void SetUpTestSuite() {
        movieDir_ = new TempDir;
        run("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 1 -pix_fmt yuv420p " +
            movie().string());
    }
    static void TearDownTestSuite() {
        delete movieDir_;
        movieDir_ = nullptr;
    }
    static fs::path movie() { return *movieDir_ / "one-second.mp4"; }

    // A take's folder holding the movie (when asked) and a journal of `bytes`.
    fs::path folder(const std::string& name, const std::string& bytes, bool withMovie = true) {
        const fs::path f = root / name;
        fs::create_directories(f);
        if (withMovie) fs::copy_file(movie(), f / "screen.mp4");
        writeFileAtomically(f / TakeJournal::fileName, bytes);
        return f;
    }

    TempDir root;

private:
    static inline TempDir* movieDir_ = nullptr;
};

TEST(TakeJournal, KeepsEveryLineAsItCameAndReadsTheTakeBack) {
    TempDir dir;
    auto journal = TakeJournal::create(dir.path(), "screen.mp4");
    ASSERT_TRUE(journal);
    const ProcessIdentity recorder{77, 1234, "boot"};
    journal->noteRecorder(recorder);
    std::istringstream lines(kLinesA + kLinesB);
    for (std::string line; std::getline(lines, line);) journal->append(line);
    journal->noteWebcam(39.5, 39.75, 40.1);

    std::string error;
    const auto read = TakeJournal::read(dir.path(), &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->video, "screen.mp4");
    EXPECT_EQ(read->app, ProcessIdentity::self());
    EXPECT_TRUE(read->app->isRunning());
    EXPECT_EQ(read->recorder, recorder);
    EXPECT_EQ(read->hostT0, 40);
    EXPECT_EQ(read->webcamFirstHostTime, 39.5);
    EXPECT_EQ(read->webcamStartedAt, 39.75);
    EXPECT_EQ(read->captureStartedAt, 40.1);
    EXPECT_EQ(read->collected.cursorPositions, (std::vector<CursorSample>{{0.1, 0.1, 0.2, "text"}}));
    EXPECT_EQ(read->collected.clickTimestamps, (std::vector<double>{0.2, 0.7}));
    EXPECT_EQ(read->collected.clickPositions, (std::vector<ClickPoint>{{0.3, 0.4}, {0.5, 0.6}}));
    EXPECT_EQ(read->collected.zoomTimestamps, std::vector<double>{0.3});
    EXPECT_EQ(read->collected.keyTimestamps, std::vector<double>{0.5});
    EXPECT_EQ(read->collected.scrollTimestamps, std::vector<double>{0.6});
    EXPECT_EQ(TakeJournal::parse(slurp(journal->file())), *read);

    journal->remove();
    EXPECT_FALSE(fs::exists(journal->file()));
    journal->append("{\"t\":\"k\",\"time\":1}");  // a late line makes nothing
    EXPECT_FALSE(fs::exists(journal->file()));
}

TEST_F(Recovery, ABrokenJournalCostsOnlyItsUnreadableLines) {
    const std::string dead = "{\"journal\":\"take\",\"version\":1,\"video\":\"screen.mp4\"}\n";
    // Well formed, but far longer than any line the capture program writes.
    const std::string megabyteLine =
        "{\"t\":\"c\",\"time\":0.4,\"x\":0.5,\"y\":0.5,\"pad\":\"" + std::string(1 << 20, 'x') + "\"}\n";
    struct Case {
        const char* name;
        std::string journal;
        bool withMovie;
        Outcome outcome;
        std::vector<double> clicks;
    } cases[] = {
        {"whole", dead + kLinesA + kLinesB, true, Outcome::recovered, {0.2, 0.7}},
        {"cut in the middle of its last line",
         dead + kLinesA + "{\"t\":\"c\",\"time\":0.8,\"x\":0.",
         true,
         Outcome::recovered,
         {0.2}},
        {"binary garbage between lines",
         dead + kLinesA + std::string(1, '\0') + "\xff\xfe{\"t\":\"c\"\x01\n\xc3\x28 not json\n" + kLinesB,
         true,
         Outcome::recovered,
         {0.2, 0.7}},
        {"a line of a megabyte", dead + kLinesA + megabyteLine + kLinesB, true, Outcome::recovered, {0.2, 0.7}},
        {"empty", "", true, Outcome::recovered, {}},
        {"no movie", dead + kLinesA, false, Outcome::noMovie, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path f = folder(c.name, c.journal, c.withMovie);
        // Read a piece at a time, it tells what it tells read whole.
        const auto pieces = TakeJournal::read(f);
        ASSERT_TRUE(pieces);
        EXPECT_EQ(*pieces, TakeJournal::parse(c.journal));
        std::string error;
        ASSERT_EQ(TakeRecovery::recoverFolder(f, &error), c.outcome) << error;
        const auto meta = VantrelMeta::read(f);
        if (c.outcome != Outcome::recovered) {
            // Nothing is written and nothing goes.
            EXPECT_FALSE(meta);
            EXPECT_EQ(slurp(f / TakeJournal::fileName), c.journal);
            continue;
        }
        ASSERT_TRUE(meta);
        EXPECT_FALSE(fs::exists(f / TakeJournal::fileName));
        EXPECT_NEAR(meta->duration, 1.0, 0.05);
        EXPECT_EQ(meta->width, 64);
        EXPECT_EQ(meta->height, 48);
        EXPECT_FALSE(meta->hasAudio);
        EXPECT_EQ(meta->clickTimestamps, c.clicks);
        EXPECT_EQ(meta->clickPositions.size(), c.clicks.size());
        EXPECT_EQ(meta->keyTimestamps.has_value(), true);
        EXPECT_FALSE(meta->webcam || meta->mic);
        // Once: a second look changes nothing.
        const std::string written = slurp(f / VantrelMeta::fileName);
        EXPECT_EQ(TakeRecovery::recoverFolder(f), Outcome::notCutShort);
        EXPECT_EQ(slurp(f / VantrelMeta::fileName), written);
    }
}

TEST_F(Recovery, AFinishedWebcamFileJoinsAndAnUnfinishedMicrophoneFileStaysOut) {
    const fs::path f = folder("side", "{\"journal\":\"take\",\"video\":\"screen.mp4\"}\n" + kLinesA +
                                          "{\"journal\":\"webcam\",\"firstHostTime\":39.5,\"startedAt\":39.6}\n");
    fs::copy_file(movie(), f / "webcam.mov");
    writeFileAtomically(f / ".mic.m4a.partial", "mdat without an index");
    writeFileAtomically(f / "mic.m4a", "not a sound file");
    ASSERT_EQ(TakeRecovery::recoverFolder(f), Outcome::recovered);
    const auto meta = VantrelMeta::read(f);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->webcam, "webcam.mov");
    EXPECT_EQ(meta->webcamOffset, 0.5);  // take time 0 at 40, first webcam frame at 39.5
    EXPECT_EQ(meta->mic, std::nullopt);
    EXPECT_TRUE(fs::exists(f / "mic.m4a"));
    EXPECT_TRUE(fs::exists(f / ".mic.m4a.partial"));
}

// A microphone file whose finish fails at recovery too (its name is taken by
// a folder of the user's): the document names it as it was recorded and the
// journal stays, until a later launch finishes it.
TEST_F(Recovery, AMicrophoneFileThatCannotBeFinishedIsNamedAsRecordedUntilALaterLaunchFinishesIt) {
    const fs::path f = folder("blocked", "{\"journal\":\"take\",\"video\":\"screen.mp4\"}\n" + kLinesA);
    fs::create_directories(f / "mic.m4a" / "kept");
    {
        auto writer = MicFileWriter::create(f / "mic.m4a");
        ASSERT_TRUE(writer);
        std::vector<float> second(MicFileWriter::kSampleRate, 0.1f);
        ASSERT_TRUE(writer->write(second.data(), second.size()));
        ASSERT_FALSE(writer->finish());
    }
    ASSERT_EQ(TakeRecovery::recoverFolder(f), Outcome::recovered);
    auto meta = VantrelMeta::read(f);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->mic, ".mic.m4a.partial");
    EXPECT_TRUE(meta->hasAudio);
    EXPECT_TRUE(fs::exists(f / TakeJournal::fileName));
    // Still blocked: nothing changes.
    EXPECT_EQ(TakeRecovery::recoverFolder(f), Outcome::notCutShort);
    EXPECT_EQ(VantrelMeta::read(f), meta);
    EXPECT_TRUE(fs::exists(f / TakeJournal::fileName));

    fs::remove_all(f / "mic.m4a");
    EXPECT_EQ(TakeRecovery::recoverFolder(f), Outcome::notCutShort);
    meta = VantrelMeta::read(f);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->mic, "mic.m4a");
    EXPECT_TRUE(TakeFinishing::readsAsMedia(f / "mic.m4a", true));
    EXPECT_FALSE(fs::exists(f / ".mic.m4a.partial"));
    EXPECT_FALSE(fs::exists(f / TakeJournal::fileName));
}

// A quit in the middle of finishing a microphone file: the copy goes, what
// was recorded stays byte for byte, no document is written, and the journal
// stays, so the next launch recovers the take from the start.
TEST_F(Recovery, AQuitDuringASideFilesFinishLeavesTheTakeForTheNextLaunch) {
    const fs::path f = folder("quit", "{\"journal\":\"take\",\"video\":\"screen.mp4\"}\n" + kLinesA);
    {
        // What a microphone's writer had on the disk when Vantrel died.
        TempDir elsewhere;
        auto writer = MicFileWriter::create(elsewhere / "mic.m4a");
        ASSERT_TRUE(writer);
        std::vector<float> second(MicFileWriter::kSampleRate, 0.1f);
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(writer->write(second.data(), second.size()));
        fs::copy_file(elsewhere / ".mic.m4a.partial", f / ".mic.m4a.partial");
        ASSERT_TRUE(writer->finish());
    }
    const std::string recorded = slurp(f / ".mic.m4a.partial");
    int asked = 0;
    EXPECT_EQ(TakeRecovery::recoverFolder(f, nullptr, nullptr, [&] { return ++asked > 3; }), Outcome::interrupted);
    EXPECT_FALSE(fs::exists(f / VantrelMeta::fileName));
    EXPECT_TRUE(fs::exists(f / TakeJournal::fileName));
    EXPECT_FALSE(fs::exists(f / "mic.m4a"));
    EXPECT_EQ(slurp(f / ".mic.m4a.partial"), recorded);
    for (const auto& e : fs::directory_iterator(f))
        EXPECT_EQ(e.path().filename().string().find(".finishing-"), std::string::npos) << e.path();

    ASSERT_EQ(TakeRecovery::recoverFolder(f), Outcome::recovered);
    const auto meta = VantrelMeta::read(f);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->mic, "mic.m4a");
    EXPECT_TRUE(TakeFinishing::readsAsMedia(f / "mic.m4a", true));
}

TEST_F(Recovery, ATakeWhoseProcessesStillRunIsLeftAloneAndASavedOneOnlyLosesItsJournal) {
    const ProcessIdentity self = ProcessIdentity::self();
    const ProcessIdentity gone{self.pid, self.started + 1, self.boot};  // the same id, another run
    auto header = [](const ProcessIdentity& app) {
        return "{\"journal\":\"take\",\"video\":\"screen.mp4\",\"app\":{\"pid\":" + std::to_string(app.pid) +
               ",\"started\":" + std::to_string(app.started) + ",\"boot\":\"" + app.boot + "\"}}\n";
    };

    // A Vantrel that still runs finishes its own take.
    const fs::path mine = folder("mine", header(self) + kLinesA);
    EXPECT_EQ(TakeRecovery::recoverFolder(mine), Outcome::stillRecording);
    EXPECT_FALSE(fs::exists(mine / VantrelMeta::fileName));

    // Its capture program still runs, so the movie may still grow: left alone
    // until it has ended.
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    const auto recorder = ProcessIdentity::of(child);
    ASSERT_TRUE(recorder);
    const fs::path running =
        folder("running", header(gone) + "{\"journal\":\"recorder\",\"process\":{\"pid\":" + std::to_string(child) +
                              ",\"started\":" + std::to_string(recorder->started) + ",\"boot\":\"" + recorder->boot +
                              "\"}}\n" + kLinesA);
    EXPECT_EQ(TakeRecovery::recoverFolder(running), Outcome::stillRecording);
    ::kill(child, SIGKILL);
    ASSERT_TRUE(pumpUntil([&] { return !recorder->isRunning(); }, 10));  // a zombie has ended too
    EXPECT_EQ(TakeRecovery::recoverFolder(running), Outcome::recovered);
    ::waitpid(child, nullptr, 0);

    // Saved, and ended just before its journal went: only the journal goes.
    const fs::path saved = folder("saved", header(gone) + kLinesA);
    VantrelMeta meta;
    meta.duration = 3;
    ASSERT_TRUE(meta.save(saved));
    const std::string document = slurp(saved / VantrelMeta::fileName);
    EXPECT_EQ(TakeRecovery::recoverFolder(saved), Outcome::notCutShort);
    EXPECT_FALSE(fs::exists(saved / TakeJournal::fileName));
    EXPECT_EQ(slurp(saved / VantrelMeta::fileName), document);

    // Every folder below the root is looked at once; hidden ones are not.
    folder(".hidden", header(gone) + kLinesA);
    const fs::path cut = folder("cut", header(gone) + kLinesA);
    writeFileAtomically(root / "a-file", "");
    EXPECT_EQ(TakeRecovery::recoverAll(root.path()).recovered, std::vector<fs::path>{cut});
    EXPECT_TRUE(TakeRecovery::recoverAll(root.path()).recovered.empty());
    EXPECT_FALSE(fs::exists(root / ".hidden" / VantrelMeta::fileName));
    EXPECT_EQ(TakeRecovery::recoverFolder(mine), Outcome::stillRecording);
}

// A capture program that ended with Vantrel left its movie in the middle of a
// fragment: the launch cuts that fragment off before it makes the document,
// so the recording plays to its end and is as long as what plays. A quit in
// the middle of the cut leaves the movie as it was for the launch after.
TEST_F(Recovery, ATornMovieIsCutBackToItsWholeFragmentsAndAQuitLeavesItAsItWas) {
    const TornMovie torn(root);
    const std::string tornBytes = slurp(torn.file);
    const fs::path f = folder("torn", "{\"journal\":\"take\",\"video\":\"screen.mp4\"}\n" + kLinesA, false);
    fs::copy_file(torn.file, f / "screen.mp4");
    {
        HeldReads reads;
        HeldReads::held = false;
        const auto quitAfterARead = [] { return HeldReads::onMainThread + HeldReads::elsewhere > 0; };
        EXPECT_EQ(TakeRecovery::recoverFolder(f, nullptr, nullptr, quitAfterARead), Outcome::interrupted);
        EXPECT_EQ(slurp(f / "screen.mp4"), tornBytes);
        EXPECT_FALSE(fs::exists(f / VantrelMeta::fileName));
    }
    std::string error;
    ASSERT_EQ(TakeRecovery::recoverFolder(f, &error), Outcome::recovered) << error;
    EXPECT_EQ(fs::file_size(f / "screen.mp4"), uintmax_t(torn.wholeBytes));
    const auto meta = VantrelMeta::read(f);
    ASSERT_TRUE(meta);
    EXPECT_NEAR(meta->duration, 2.0, 0.05);
    EXPECT_EQ(meta->clickTimestamps, std::vector<double>{0.2});
    EXPECT_FALSE(fs::exists(f / TakeJournal::fileName));
}

// A launch where the file system cannot lock, or locks only what is open for
// writing (NFS), recovers every take it finds, one after another.
TEST_F(Recovery, EveryTakeIsRecoveredWhereTheFileSystemCannotLock) {
    const std::string dead = "{\"journal\":\"take\",\"video\":\"screen.mp4\"}\n" + kLinesA;
    struct Case {
        const char* name;
        TakeLock::LockFunction lock;
    } cases[] = {{"nfs", nfsLock}, {"no locks", refusingLock}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LockFunctionScope scope(c.lock);
        TempDir library;
        std::vector<fs::path> takes;
        for (const char* name : {"a", "b", "c"}) {
            takes.push_back(library / name);
            fs::create_directories(takes.back());
            fs::copy_file(movie(), takes.back() / "screen.mp4");
            writeFileAtomically(takes.back() / TakeJournal::fileName, dead);
        }
        auto report = TakeRecovery::recoverAll(library.path());
        std::sort(report.recovered.begin(), report.recovered.end());
        EXPECT_EQ(report.recovered, takes);
        for (const fs::path& take : takes) {
            EXPECT_TRUE(VantrelMeta::read(take));
            // A lock let go leaves no file; a refused one removes none, as
            // another host may hold it.
            if (c.lock == nfsLock) {
                EXPECT_FALSE(fs::exists(take / TakeLock::fileName));
            }
        }
    }
}

// A stand-in for the capture program's joiner that never joins: it writes
// down the size of the movie it was asked to join into and fails as a part
// of another encoding makes it fail.
struct FailingJoiner {
    TempDir dir;
    fs::path script = dir.file("joiner.sh"), log = dir.file("joins.txt");
    std::string before;

    FailingJoiner() {
        write("");
        const char* env = std::getenv("VANTREL_RECORDER");
        before = env ? env : "";
        ::setenv("VANTREL_RECORDER", script.c_str(), 1);
    }
    ~FailingJoiner() {
        if (before.empty()) ::unsetenv("VANTREL_RECORDER");
        else ::setenv("VANTREL_RECORDER", before.c_str(), 1);
    }
    // A new version of the capture program.
    void write(const std::string& version) {
        writeFileAtomically(script, "#!/bin/sh\n# " + version +
                                        "\n"
                                        "wc -c < \"$2\" >> '" +
                                        log.string() +
                                        "'\n"
                                        "echo 'join: screen.mp4.part1.mp4: its encoding differs from the first part' "
                                        ">&2\n"
                                        "exit 1\n");
        fs::permissions(script, fs::perms::owner_all);
    }
    // The sizes of the movies it was asked to join into, one per join.
    std::vector<std::string> joins() const {
        std::vector<std::string> sizes;
        std::istringstream in(fs::exists(log) ? slurp(log) : "");
        for (std::string line; std::getline(in, line);) sizes.push_back(line);
        return sizes;
    }
};

// Parts that cannot be joined are tried a few times, then only once they or
// the capture program change; the recording says how many parts it holds at
// every launch, the launch only when that is news.
TEST_F(Recovery, AJoinThatFailsForGoodIsTriedABoundedNumberOfTimesThenOnChangesOnly) {
    FailingJoiner joiner;
    const fs::path f = folder("paused", "{\"journal\":\"take\",\"video\":\"screen.mp4\"}\n" + kLinesA);
    writeFileAtomically(f / "screen.mp4.part1.mp4", "a part of another encoding");
    const std::string note = "1 of 2 parts could be joined; the rest are in the folder";

    auto launch = [&] { return TakeRecovery::recoverAll(root.path()); };
    const std::vector<fs::path> none, paused{f};
    for (int n = 1; n <= TakeFinishing::maxJoinTries + 1; ++n) {
        SCOPED_TRACE("launch " + std::to_string(n));
        const auto report = launch();
        EXPECT_EQ(report.recovered, n == 1 ? paused : none);
        ASSERT_EQ(report.notes.size(), 1u);
        EXPECT_EQ(report.notes[0], std::make_pair(f, note));
        // Told by the first launch only.
        EXPECT_EQ(report.toldBefore, n == 1 ? none : paused);
        EXPECT_EQ(joiner.joins().size(), size_t(std::min(n, TakeFinishing::maxJoinTries)));
    }
    // Each try is in the journal with its reason; the part stays beside the
    // movie, which is the one recorded.
    const auto journal = TakeJournal::read(f);
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal->joins.size(), size_t(TakeFinishing::maxJoinTries));
    for (const auto& attempt : journal->joins) {
        EXPECT_EQ(attempt.parts, 2);
        EXPECT_EQ(attempt.joined, 1);
        EXPECT_EQ(attempt.reason, "join: screen.mp4.part1.mp4: its encoding differs from the first part");
    }
    EXPECT_EQ(fs::file_size(f / "screen.mp4"), fs::file_size(movie()));
    EXPECT_TRUE(fs::exists(f / "screen.mp4.part1.mp4"));
    EXPECT_TRUE(VantrelMeta::read(f));

    // A part that changed is tried again, and so is every part with a new
    // capture program; still no news for the launch.
    writeFileAtomically(f / "screen.mp4.part1.mp4", "the part, copied back from a backup");
    auto report = launch();
    EXPECT_EQ(joiner.joins().size(), size_t(TakeFinishing::maxJoinTries + 1));
    EXPECT_EQ(report.toldBefore, paused);
    launch();
    EXPECT_EQ(joiner.joins().size(), size_t(TakeFinishing::maxJoinTries + 2));
    joiner.write("version 2");
    report = launch();
    EXPECT_EQ(joiner.joins().size(), size_t(TakeFinishing::maxJoinTries + 3));
    ASSERT_EQ(report.notes.size(), 1u);
    EXPECT_EQ(report.notes[0].second, note);
}

// A first part an earlier join could not read, set aside as ".part0.mp4", is
// counted and put back in front for the next try; when it still cannot be
// joined, every file is as it was.
TEST_F(Recovery, AFirstPartSetAsideIsCountedAndTriedAgain) {
    FailingJoiner joiner;
    const fs::path f = folder("aside", "{\"journal\":\"take\",\"video\":\"screen.mp4\"}\n" + kLinesA +
                                           "{\"journal\":\"parts\",\"count\":3}\n");
    const std::string first = "a first part that did not read";
    writeFileAtomically(f / "screen.mp4.part0.mp4", first);

    TakeRecovery::Note note;
    ASSERT_EQ(TakeRecovery::recoverFolder(f, nullptr, &note), Outcome::recovered);
    EXPECT_EQ(note.text, "2 of 3 parts could be joined; the rest are in the folder");
    // The joiner was asked to join with the first part in the movie's place.
    EXPECT_EQ(joiner.joins(), std::vector<std::string>{std::to_string(first.size())});
    EXPECT_EQ(slurp(f / "screen.mp4.part0.mp4"), first);
    EXPECT_EQ(slurp(f / "screen.mp4"), slurp(movie()));
    EXPECT_FALSE(fs::exists(f / "screen.mp4.part1.mp4"));
    const auto meta = VantrelMeta::read(f);
    ASSERT_TRUE(meta);
    EXPECT_NEAR(meta->duration, 1.0, 0.05);
    EXPECT_TRUE(fs::exists(f / TakeJournal::fileName));

    // A shift cut short by a crash (the movie renamed, the first part not yet
    // in its place) is completed by the next try, then undone as above.
    fs::rename(f / "screen.mp4", f / "screen.mp4.part1.mp4");
    EXPECT_EQ(TakeRecovery::recoverFolder(f, nullptr, &note), Outcome::notCutShort);
    EXPECT_EQ(joiner.joins().size(), 2u);
    EXPECT_EQ(slurp(f / "screen.mp4.part0.mp4"), first);
    EXPECT_EQ(slurp(f / "screen.mp4"), slurp(movie()));
    EXPECT_FALSE(fs::exists(f / "screen.mp4.part1.mp4"));
}

// How many parts a paused take had is noted once, on a line of its own even
// after a line the crash cut off, and read back.
TEST_F(Recovery, ThePartsOfAPausedTakeAreCountedInItsJournal) {
    const fs::path f = folder(
        "parts", "{\"journal\":\"take\",\"video\":\"screen.mp4\"}\n" + kLinesA + "{\"t\":\"c\",\"time\":0.8,\"x\":0.");
    ASSERT_TRUE(TakeJournal::noteParts(f, 3));
    const auto journal = TakeJournal::read(f);
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->parts, 3);
    EXPECT_EQ(journal->collected.clickTimestamps, std::vector<double>{0.2});
    EXPECT_FALSE(TakeJournal::noteParts(root / "none", 2));
}

// What Vantrel's own steps leave when they are cut short goes at launch;
// files that only look like them, and files a running step uses, stay.
TEST_F(Recovery, LeftoversOfVantrelsOwnStepsGoAndLookalikesStay) {
    // A saved take whose document names its webcam file, which reads.
    auto saved = [&](const std::string& name, bool webcamReads) {
        const fs::path f = root / name;
        fs::create_directories(f);
        fs::copy_file(movie(), f / "screen.mp4");
        if (webcamReads) fs::copy_file(movie(), f / "webcam.mov");
        else writeFileAtomically(f / "webcam.mov", "not a movie");
        VantrelMeta meta;
        meta.video = "screen.mp4";
        meta.duration = 1;
        meta.webcam = "webcam.mov";
        EXPECT_TRUE(meta.save(f));
        return f;
    };
    struct Case {
        const char* file;
        bool removed;
    } cases[] = {
        {"screen.mp4.joining.mp4", true},        // a joiner stopped midway
        {".webcam.mov.finishing-a1B2c3", true},  // a finish's copy
        {".mic.m4a.finishing-Zz9Yy8", true},
        {".webcam.mov.partial", true},       // recorded, finished, and still there
        {".mic.m4a.partial", false},         // the document names no microphone file
        {"holiday.mp4.joining.mp4", false},  // not this take's movie
        {"screen.mp4.joining.mov", false},
        {".webcam.mov.finishing-draft-1", false},  // not a name a finish gives
        {"webcam.mov.finishing-abcdef", false},
        {".notes.txt.finishing-abcdef", false},
        {".webcam.mov.partial.bak", false},
        {"screen.mp4.part1.mp4", false},  // a part not yet joined
    };
    const fs::path take = saved("take", true);
    for (const Case& c : cases) writeFileAtomically(take / c.file, "bytes");
    const auto removed = TakeRecovery::removeLeftovers(take);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(fs::exists(take / c.file), !c.removed);
        EXPECT_EQ(std::count(removed.begin(), removed.end(), c.file), c.removed ? 1 : 0);
    }
    EXPECT_TRUE(fs::exists(take / "webcam.mov"));
    EXPECT_TRUE(fs::exists(take / "screen.mp4"));
    EXPECT_TRUE(VantrelMeta::read(take));

    // The recorded file stays while the finished one does not read.
    const fs::path unread = saved("unread", false);
    writeFileAtomically(unread / ".webcam.mov.partial", "bytes");
    EXPECT_TRUE(TakeRecovery::removeLeftovers(unread).empty());
    EXPECT_TRUE(fs::exists(unread / ".webcam.mov.partial"));

    // Nothing goes from a take another process works on: held by a joiner
    // (here, this test), or recorded by a Vantrel that still runs.
    const fs::path held = saved("held", true);
    writeFileAtomically(held / "screen.mp4.joining.mp4", "bytes");
    {
        const auto lock = TakeLock::tryTake(held);
        ASSERT_TRUE(lock);
        EXPECT_FALSE(TakeLock::tryTake(held));
        EXPECT_TRUE(TakeRecovery::removeLeftovers(held).empty());
        EXPECT_TRUE(fs::exists(held / "screen.mp4.joining.mp4"));
    }
    EXPECT_EQ(TakeRecovery::removeLeftovers(held), std::vector<std::string>{"screen.mp4.joining.mp4"});
    const ProcessIdentity self = ProcessIdentity::self();
    const fs::path running = folder(
        "running", "{\"journal\":\"take\",\"video\":\"screen.mp4\",\"app\":{\"pid\":" + std::to_string(self.pid) +
                       ",\"started\":" + std::to_string(self.started) + ",\"boot\":\"" + self.boot + "\"}}\n");
    writeFileAtomically(running / ".webcam.mov.finishing-a1B2c3", "bytes");
    EXPECT_TRUE(TakeRecovery::removeLeftovers(running).empty());

    // A folder that holds no take is not looked into.
    fs::create_directories(root / "mine");
    writeFileAtomically(root / "mine" / "screen.mp4.joining.mp4", "bytes");
    EXPECT_TRUE(TakeRecovery::removeLeftovers(root / "mine").empty());
    EXPECT_TRUE(fs::exists(root / "mine" / "screen.mp4.joining.mp4"));
}

}  // namespace
