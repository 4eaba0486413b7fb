// The take's phase machine in virtual time, with the scripted capture program:
// the countdown, the start and its time-out, failures, pauses, stop, discard,
// and the metadata document that makes a folder a recording.
#include "LockSeams.h"
#include "StoreFixture.h"
#include "TornMovie.h"

#include "Model/VantrelMeta.h"
#include "Recorder/CaptureMessages.h"
#include "Platform/Base/AtomicFile.h"
#include "Recording/TakeJournal.h"
#include "Recording/TakeLock.h"
#include "Support/RunCommand.h"

#include <QtCore/QTimer>

#include <fstream>

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& file) {
    std::string text;
    readWholeFile(file, text);
    return text;
}

TEST_F(StoreTest, CountdownThenTakeThenSavedWithOnFinishedAfterIdle) {
    make();
    fake.script(takeScript("2.5"));
    store->start(false);
    EXPECT_EQ(phases, std::vector<Phase>{Phase::countingDown(3)});
    clock.advanceTo(100.999);
    EXPECT_EQ(phases.size(), 1u);
    clock.advanceTo(101);
    EXPECT_EQ(phases.back(), Phase::countingDown(2));
    store->togglePause();  // nothing to pause yet
    clock.advanceTo(102);
    EXPECT_EQ(phases.back(), Phase::countingDown(1));
    EXPECT_FALSE(fake.started());
    clock.advanceTo(103);
    EXPECT_EQ(phases.back(), Phase::waitingForStart());
    ASSERT_TRUE(waitFor(Kind::recording));
    stopAndWait();
    const std::vector<Phase> expected = {
        Phase::countingDown(3), Phase::countingDown(2), Phase::countingDown(1), Phase::waitingForStart(),
        Phase::recording(),     Phase::finishing(),     Phase::idle()};
    EXPECT_EQ(phases, expected);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(phaseAtFinish, std::vector<Kind>{Kind::idle});
    EXPECT_EQ(finished[0].directory, takeDir());
    EXPECT_EQ(finished[0].meta.duration, 2.5);
    EXPECT_TRUE(hasMeta());
    EXPECT_EQ(fake.commands(), std::vector<std::string>{"stop"});
}

TEST_F(StoreTest, CancellingTheCountdownStopsThePreparedRecordersAndLaterStepsDoNothing) {
    devices->withCamera = devices->withMic = true;
    make();
    store->setCamera(true);
    fake.script(takeScript("2"));
    store->start(false);
    clock.advance(1);
    ASSERT_EQ(store->phase(), Phase::countingDown(2));
    store->toggle();
    EXPECT_EQ(store->phase(), Phase::idle());
    EXPECT_EQ(devices->camera->stops.size(), 1u);
    EXPECT_EQ(devices->mic->stops.size(), 1u);
    clock.advance(5);
    EXPECT_EQ(store->phase(), Phase::idle());
    EXPECT_FALSE(fake.started());
    EXPECT_FALSE(fs::exists(library()));
}

TEST_F(StoreTest, NoDisplayOrADisplayGoneDuringTheCountdownFailsTheTake) {
    struct Case {
        const char* name;
        std::vector<DisplayInfo> atStart, atBegin;
    } cases[] = {
        {"none at start", {}, {}},
        {"unplugged during countdown", {testDisplay(0)}, {}},
        {"replaced by another", {testDisplay(0)}, {testDisplay(0, 77)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        phases.clear();
        displays = c.atStart;
        make();
        fake.script(takeScript("2"));
        store->start(false);
        displays = c.atBegin;
        clock.advance(3);
        EXPECT_EQ(store->phase(), Phase::failed(Failure::other("No display to record.")));
        EXPECT_FALSE(fake.started());
        EXPECT_FALSE(fs::exists(library()));
    }
}

TEST_F(StoreTest, TheCaptureProgramsEndMapsToTheRightFailure) {
    struct Case {
        std::string script;
        Failure failure;
    } cases[] = {
        {"out {\"t\":\"error\",\"msg\":\"NEEDS_SCREEN_PERMISSION\"}\nexit 3\n", Failure::needsScreenPermission()},
        {"out {\"t\":\"error\",\"msg\":\"no displays / screen recording permission\"}\nexit 1\n",
         Failure::needsScreenPermission()},
        {"out {\"t\":\"error\",\"msg\":\"startCapture: boom\"}\nexit 1\n",
         Failure::other("The screen capture couldn't start: boom.")},
        {"out {\"t\":\"error\",\"msg\":\"addRecordingOutput: Permission denied\"}\nexit 1\n",
         Failure::other(CaptureMessages::sentence("addRecordingOutput: Permission denied"))},
        {"exit 2\n", Failure::other("The capture program stopped unexpectedly (exit status 2).")},
        {"out {\"t\":\"started\",\"t0\":1}\nout {\"t\":\"error\",\"msg\":\"no displays / screen recording "
         "permission\"}\nexit 1\n",
         Failure::other("Vantrel found no display to record. Check that the X display is running, then record again.")},
        {"out {\"t\":\"started\",\"t0\":1}\nsignal 11\n",
         Failure::other("The capture program stopped unexpectedly (exit status 11).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        recording(c.script);
        ASSERT_TRUE(waitFor(Kind::failed));
        EXPECT_EQ(store->phase(), Phase::failed(c.failure));
        EXPECT_EQ(store->recorder(), nullptr);
    }
}

TEST_F(StoreTest, NoStartWithinThirtySecondsTerminatesAndAsksForPermission) {
    make();
    store->setCountdown(false);
    fake.script("out {\"t\":\"ready\"}\nwait never\n");
    store->start(false);
    ASSERT_TRUE(pumpUntil([&] { return fake.started(); }));
    ASSERT_EQ(store->phase(), Phase::waitingForStart());
    // Stop while waiting: the command goes out, the phase stays.
    store->toggle();
    ASSERT_TRUE(pumpUntil([&] { return fake.commands() == std::vector<std::string>{"stop"}; }));
    EXPECT_EQ(store->phase(), Phase::waitingForStart());
    clock.advanceTo(129.9);
    EXPECT_EQ(store->phase(), Phase::waitingForStart());
    clock.advanceTo(130);
    EXPECT_EQ(store->phase(), Phase::failed(Failure::needsScreenPermission()));
    // The terminated program's end changes nothing.
    pumpFor(0.3);
    EXPECT_EQ(store->phase(), Phase::failed(Failure::needsScreenPermission()));
}

TEST_F(StoreTest, TakesShorterThanHalfASecondAreNotKeptButTheirMediaStay) {
    for (auto [duration, kept] : {std::pair{"0.4", false}, {"0.5", true}, {"0.499", false}}) {
        SCOPED_TRACE(duration);
        finished.clear();
        recording(takeScript(duration));
        stopAndWait();
        EXPECT_EQ(store->phase(), kept ? Phase::idle() : Phase::failed(Failure::tooShort()));
        EXPECT_EQ(hasMeta(), kept);
        EXPECT_EQ(finished.size(), kept ? 1u : 0u);
        EXPECT_TRUE(fs::exists(takeDir() / "screen.mp4"));
        // Concluded either way: nothing for a later launch to finish.
        EXPECT_FALSE(fs::exists(takeDir() / TakeJournal::fileName));
    }
}

TEST_F(StoreTest, TheJournalHoldsTheTakesLinesUntilItsDocumentIsWritten) {
    recording(takeScript("2.5", "out {\"t\":\"c\",\"time\":0.3,\"x\":0.5,\"y\":0.6}\n"));
    ASSERT_TRUE(pumpUntil([&] { return store->clickCount() == 1; }));
    std::string error;
    const auto journal = TakeJournal::read(takeDir(), &error);
    ASSERT_TRUE(journal) << error;
    EXPECT_EQ(journal->hostT0, 50);
    EXPECT_EQ(journal->collected.clickTimestamps, std::vector<double>{0.3});
    EXPECT_EQ(journal->app, ProcessIdentity::self());
    ASSERT_TRUE(journal->recorder);
    EXPECT_TRUE(journal->recorder->isRunning());
    stopAndWait();
    EXPECT_TRUE(hasMeta());
    EXPECT_FALSE(fs::exists(takeDir() / TakeJournal::fileName));

    // A paused part the capture program could not join stays beside the
    // movie, and the journal with it, so that the next launch tries again.
    recording(takeScript("2.5"));
    const fs::path folder = takeDir();
    std::ofstream(folder / "screen.mp4.part2.mp4") << "a part";
    stopAndWait();
    EXPECT_TRUE(hasMeta());
    EXPECT_TRUE(fs::exists(folder / "screen.mp4.part2.mp4"));
    EXPECT_TRUE(fs::exists(folder / TakeJournal::fileName));
}

TEST_F(StoreTest, ACaptureProgramThatEndsMidTakeLeavesARecordingOfWhatItWrote) {
    const std::string movie = dir.file("movie.mp4");
    run("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 1.5 -pix_fmt yuv420p " + movie);
    const std::string started = "out {\"t\":\"started\",\"t0\":50}\n";
    const std::string move = "out {\"t\":\"m\",\"time\":0.2,\"x\":0.1,\"y\":0.2}\n";
    const std::string events = move + "out {\"t\":\"c\",\"time\":0.3,\"x\":0.5,\"y\":0.6}\n";
    const std::string kept = "The recording ended early. Its first 00:01 were kept: ";
    struct Case {
        const char* name;
        std::string script;
        bool sideRecorders;
        std::string failure;
        std::optional<std::string> warning;  // none: the movie does not read
        bool clicked = true;
    } cases[] = {
        {"killed", started + "copy " + movie + "\n" + events + "signal 9\n", false,
         "The capture program stopped unexpectedly (exit status 9).", kept + "screen and every click."},
        {"failing as it finishes, with camera and microphone",
         started + "copy " + movie + "\n" + events +
             "wait stop\nout {\"t\":\"stopping\"}\nout {\"t\":\"error\",\"msg\":\"finishing timed out\"}\nexit 4\n",
         true, "The capture program failed: finishing timed out.",
         kept + "screen, webcam, microphone and every click."},
        {"killed before its movie could be read", started + "touch\n" + events + "signal 9\n", false,
         "The capture program stopped unexpectedly (exit status 9).", std::nullopt},
        {"killed in a take without a click", started + "copy " + movie + "\n" + move + "signal 9\n", false,
         "The capture program stopped unexpectedly (exit status 9).", kept + "screen.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        finished.clear();
        devices->withCamera = devices->withMic = c.sideRecorders;
        make();
        store->setCountdown(false);
        store->setCamera(c.sideRecorders);
        store->setMic(c.sideRecorders);
        fake.script(c.script);
        store->start(false);
        ASSERT_TRUE(pumpUntil([&] { return store->clickCount() == 1 || store->phase().is(Kind::failed); }));
        if (c.sideRecorders) {
            store->toggle();
            // The camera and microphone files are finished as at a stop.
            ASSERT_TRUE(
                pumpUntil([&] { return devices->camera->stops.size() == 2 && devices->mic->stops.size() == 2; }));
            devices->camera->completeStops();
            devices->mic->completeStops();
        }
        ASSERT_TRUE(waitFor(Kind::failed));
        EXPECT_EQ(store->phase(), Phase::failed(Failure::other(c.failure)));
        EXPECT_TRUE(finished.empty());
        const fs::path folder = takeDir();
        if (!c.warning) {
            // Nothing written, nothing removed; the folder is named.
            EXPECT_FALSE(hasMeta());
            EXPECT_TRUE(fs::exists(folder / "screen.mp4"));
            EXPECT_TRUE(fs::exists(folder / TakeJournal::fileName));
            ASSERT_TRUE(store->warning());
            EXPECT_EQ(store->warning()->rfind("The recording ended early and its movie can't be read.", 0), 0u);
            EXPECT_NE(store->warning()->find(folder.string()), std::string::npos);
            continue;
        }
        EXPECT_EQ(store->warning(), c.warning);
        const auto meta = VantrelMeta::read(folder);
        ASSERT_TRUE(meta);
        EXPECT_NEAR(meta->duration, 1.5, 0.05);  // the movie's length, not a reported one
        EXPECT_EQ(meta->width, 64);
        EXPECT_EQ(meta->height, 48);
        EXPECT_EQ(meta->clickTimestamps, c.clicked ? std::vector<double>{0.3} : std::vector<double>{});
        EXPECT_EQ(meta->cursorPositions, (std::vector<CursorSample>{{0.2, 0.1, 0.2, std::nullopt}}));
        EXPECT_EQ(meta->webcam.has_value(), c.sideRecorders);
        EXPECT_EQ(meta->mic.has_value(), c.sideRecorders);
        EXPECT_FALSE(fs::exists(folder / TakeJournal::fileName));
    }
}

// A discard while the parts of a dead capture program are joined: the join is
// stopped, and only once it has ended does the folder go and the next take
// start, so nothing the join writes is left behind.
TEST_F(StoreTest, ADiscardDuringAJoinDeletesTheFolderOnlyOnceTheJoinHasEnded) {
    const std::string movie = dir.file("movie.mp4");
    run("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 1.5 -pix_fmt yuv420p " + movie);
    // A joiner that says it began, then writes into the folder until it is stopped.
    const fs::path joiner = dir.file("joiner.sh"), began = dir.file("began");
    writeFileAtomically(joiner,
                        "#!/bin/sh\nif [ \"$1\" = --join ]; then\n  : > '" + began.string() +
                            "'\n  while :; do echo joined > \"$2.joined.mp4\"; done\nfi\nexec '" VANTREL_FAKE_RECORDER
                            "' \"$@\"\n");
    fs::permissions(joiner, fs::perms::owner_all);
    ::setenv("VANTREL_RECORDER", joiner.c_str(), 1);
    bool paused = true;
    newDirectory = [&] {
        const fs::path folder = library() / ("take-" + std::to_string(++folders));
        fs::create_directories(folder);
        if (paused) writeFileAtomically(folder / "screen.mp4.part1.mp4", "the part after the pause");
        return folder;
    };
    recording("out {\"t\":\"ready\"}\nout {\"t\":\"started\",\"t0\":50}\ncopy " + movie +
              "\nout {\"t\":\"p\",\"time\":0.5}\nsignal 9\n");
    const fs::path folder = takeDir();
    ASSERT_TRUE(pumpUntil([&] { return fs::exists(began); }));
    EXPECT_EQ(store->phase(), Phase::finishing());

    paused = false;
    fake.script(takeScript("2"));
    store->discard(true);
    EXPECT_EQ(store->phase(), Phase::idle());
    ASSERT_TRUE(pumpUntil([&] { return !fs::exists(folder); })) << "the join went on writing into the folder";
    ASSERT_TRUE(waitFor(Kind::recording));
    pumpFor(0.3);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_NE(takeDir(), folder);
    stopAndWait();
    EXPECT_EQ(store->phase(), Phase::idle());
    EXPECT_EQ(finished.size(), 1u);
}

// The torn end of a take that ended early is cut beside the main thread, which
// keeps running while the cut waits on the disk, the take reading finishing.
// A quit in the middle of the cut leaves the movie as it was, and the journal
// with it, for the next launch to finish.
TEST_F(StoreTest, ATornMovieIsCutBesideTheMainThreadAndAQuitLeavesItForTheNextLaunch) {
    const TornMovie torn(dir);
    const std::string tornBytes = slurp(torn.file);
    const std::string died = "The capture program stopped unexpectedly (exit status 9).";
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "a quit during the cut" : "the cut to its end");
        HeldReads reads;
        recording("out {\"t\":\"ready\"}\nout {\"t\":\"started\",\"t0\":50}\ncopy " + torn.file.string() +
                  "\nsignal 9\n");
        const fs::path folder = takeDir();
        ASSERT_TRUE(pumpUntil([] { return HeldReads::waiting.load(); }));
        EXPECT_EQ(store->phase(), Phase::finishing());
        // The main thread's own timers fire while the cut's read is held.
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(5);
        ASSERT_TRUE(pumpUntil([&] { return ticks >= 5; }));
        EXPECT_EQ(store->phase(), Phase::finishing());
        EXPECT_TRUE(HeldReads::waiting);

        if (quit) {
            QTimer::singleShot(0, [] { HeldReads::held = false; });
            store->finishBeforeQuit(20);
        } else {
            HeldReads::held = false;
        }
        ASSERT_TRUE(waitFor(Kind::failed));
        EXPECT_EQ(store->phase(), Phase::failed(Failure::other(died)));
        EXPECT_EQ(HeldReads::onMainThread, 0);
        EXPECT_GT(HeldReads::elsewhere, 0);
        if (quit) {
            EXPECT_EQ(slurp(folder / "screen.mp4"), tornBytes);
            EXPECT_FALSE(hasMeta());
            EXPECT_TRUE(fs::exists(folder / TakeJournal::fileName));
            EXPECT_EQ(store->warning(), "The recording ended early. Its files are kept in " + folder.string() +
                                            ", and Vantrel finishes it at the next launch.");
            continue;
        }
        EXPECT_EQ(fs::file_size(folder / "screen.mp4"), uintmax_t(torn.wholeBytes));
        EXPECT_EQ(store->warning(), "The recording ended early. Its first 00:02 were kept: screen.");
        const auto meta = VantrelMeta::read(folder);
        ASSERT_TRUE(meta);
        EXPECT_NEAR(meta->duration, 2.0, 0.05);
        EXPECT_FALSE(fs::exists(folder / TakeJournal::fileName));
    }
}

// A take thrown away while its torn end is still being cut, then a second take
// thrown away: each discard takes its own folder, the second at once (and its
// new take starts at once), the first once its cut has ended.
TEST_F(StoreTest, EachDiscardDeletesItsOwnTakeHoweverItOverlapsTheFinishOfAnEarlierOne) {
    const TornMovie torn(dir);
    HeldReads reads;
    recording("out {\"t\":\"ready\"}\nout {\"t\":\"started\",\"t0\":50}\ncopy " + torn.file.string() + "\nsignal 9\n");
    const fs::path first = takeDir();
    ASSERT_TRUE(pumpUntil([] { return HeldReads::waiting.load(); }));
    store->discard(false);
    EXPECT_EQ(store->phase(), Phase::idle());
    pumpFor(0.2);
    EXPECT_TRUE(fs::exists(first)) << "the folder went while its cut was reading it";

    fake.script(takeScript("20"));
    store->start(false);
    ASSERT_TRUE(waitFor(Kind::recording));
    const fs::path second = takeDir();
    ASSERT_NE(second, first);
    store->discard(true);
    ASSERT_TRUE(pumpUntil([&] { return !fs::exists(second); })) << "the second take's folder was left behind";
    ASSERT_TRUE(waitFor(Kind::recording)) << "the next take waited for the first take's cut";
    const fs::path third = takeDir();
    EXPECT_NE(third, second);
    EXPECT_TRUE(HeldReads::waiting) << "the first take's cut is still held";
    EXPECT_TRUE(fs::exists(first));

    HeldReads::held = false;
    ASSERT_TRUE(pumpUntil([&] { return !fs::exists(first); }));
    pumpFor(0.2);
    EXPECT_EQ(store->phase(), Phase::recording());
    EXPECT_EQ(takeDir(), third);
    stopAndWait();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].directory, third);
}

// A capture program that dies in a paused take leaves parts to join. Where the
// file system cannot lock they are joined without the lock; while another
// holds the lock, a stop or a quit ends the wait and leaves them to the next
// launch. Either way the take ends and the store is ready for the next one.
TEST_F(StoreTest, ACaptureProgramThatDiesInAPausedTakeLeavesTheStoreReadyWhateverTheLock) {
    const std::string movie = dir.file("movie.mp4");
    run("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 1.5 -pix_fmt yuv420p " + movie);
    // The capture program, whose joiner writes down each join and joins by
    // taking the part away.
    const fs::path joiner = dir.file("joiner.sh"), joins = dir.file("joins.txt");
    writeFileAtomically(joiner, "#!/bin/sh\nif [ \"$1\" = --join ]; then\n  echo \"$2\" >> '" + joins.string() +
                                    "'\n  rm -f \"$2.part1.mp4\"\n  exit 0\nfi\nexec '" VANTREL_FAKE_RECORDER
                                    "' \"$@\"\n");
    fs::permissions(joiner, fs::perms::owner_all);
    ::setenv("VANTREL_RECORDER", joiner.c_str(), 1);

    enum class End { joined, stop, quit };
    struct Case {
        const char* name;
        TakeLock::LockFunction lock;
        bool heldElsewhere;
        End end;
    } cases[] = {
        {"a file system that cannot lock", refusingLock, false, End::joined},
        {"a lock held elsewhere, then a stop", nullptr, true, End::stop},
        {"a lock held elsewhere, then a quit", nullptr, true, End::quit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LockFunctionScope scope(c.lock);
        std::optional<TakeLock> elsewhere;
        bool paused = true;
        newDirectory = [&] {
            const fs::path folder = library() / ("take-" + std::to_string(++folders));
            fs::create_directories(folder);
            if (!paused) return folder;
            writeFileAtomically(folder / "screen.mp4.part1.mp4", "the part after the pause");
            if (c.heldElsewhere) elsewhere = TakeLock::tryTake(folder);
            return folder;
        };
        recording("out {\"t\":\"ready\"}\nout {\"t\":\"started\",\"t0\":50}\ncopy " + movie +
                  "\nout {\"t\":\"p\",\"time\":0.5}\nsignal 9\n");
        const fs::path folder = takeDir();
        if (c.end != End::joined) {
            ASSERT_TRUE(elsewhere);
            ASSERT_TRUE(waitFor(Kind::finishing));
            pumpFor(0.3);
            EXPECT_EQ(store->phase(), Phase::finishing());  // waiting for the lock
            if (c.end == End::stop) store->toggle();
            else store->finishBeforeQuit(20);
        }
        ASSERT_TRUE(waitFor(Kind::failed));
        EXPECT_EQ(store->phase(),
                  Phase::failed(Failure::other(CaptureMessages::sentence("recorder exited with code 9"))));
        EXPECT_TRUE(hasMeta());
        ASSERT_TRUE(store->warning());
        if (c.end == End::joined) {
            EXPECT_EQ(slurp(joins), folder.string() + "/screen.mp4\n");
            EXPECT_FALSE(fs::exists(folder / "screen.mp4.part1.mp4"));
            EXPECT_FALSE(fs::exists(folder / TakeJournal::fileName));
        } else {
            // Nothing joined: the part and the journal stay for the next launch.
            EXPECT_FALSE(fs::exists(joins));
            EXPECT_NE(
                store->warning()->find("1 of 2 parts are still in the folder; Vantrel joins them at the next launch."),
                std::string::npos)
                << *store->warning();
            EXPECT_TRUE(fs::exists(folder / "screen.mp4.part1.mp4"));
            EXPECT_TRUE(fs::exists(folder / TakeJournal::fileName));
        }
        elsewhere.reset();
        fs::remove(joins);

        // Ready for the next take.
        paused = false;
        fake.script(takeScript("2"));
        store->start(false);
        ASSERT_TRUE(waitFor(Kind::recording));
        stopAndWait();
        EXPECT_EQ(store->phase(), Phase::idle());
    }
}

TEST_F(StoreTest, AFailureAfterTheTakeWasSavedIsIgnored) {
    recording(
        "out {\"t\":\"started\",\"t0\":1}\nwait stop\nout {\"t\":\"stopping\"}\n"
        "out {\"t\":\"stopped\",\"duration\":3,\"width\":2,\"height\":2}\n"
        "out {\"t\":\"error\",\"msg\":\"late\"}\nexit 1\n");
    stopAndWait();
    pumpFor(0.3);
    EXPECT_EQ(store->phase(), Phase::idle());
    EXPECT_EQ(finished.size(), 1u);
    for (const Phase& p : phases) EXPECT_FALSE(p.is(Kind::failed));
}

TEST_F(StoreTest, DiscardRemovesTheFolderOnceTheWebcamIsClosedThenRestarts) {
    devices->withCamera = devices->withMic = true;
    make();
    store->setCamera(true);
    fake.script(takeScript("4"));
    store->start(false);
    clock.advance(3);
    ASSERT_TRUE(waitFor(Kind::recording));
    const fs::path folder = takeDir();
    EXPECT_TRUE(fs::exists(folder / "webcam.mov"));
    store->discard(true);
    EXPECT_EQ(store->phase(), Phase::idle());
    EXPECT_EQ(store->recorder(), nullptr);
    EXPECT_EQ(devices->mic->stops.size(), 1u);
    EXPECT_TRUE(fs::exists(folder));  // the webcam file is still being closed
    devices->camera->completeStops();
    EXPECT_FALSE(fs::exists(folder));
    // A new, normal take with its countdown.
    EXPECT_EQ(store->phase(), Phase::countingDown(3));
    EXPECT_FALSE(store->isTest());
    store->cancelCountdown();
    pumpFor(0.2);
    for (const Phase& p : phases) EXPECT_FALSE(p.is(Kind::failed));
}

TEST_F(StoreTest, ADiscardAfterStoppedCancelsTheFinishWithoutWritingOrFailing) {
    devices->withCamera = true;
    make();
    store->setCountdown(false);
    store->setCamera(true);
    fake.script(takeScript("3"));
    store->start(false);
    ASSERT_TRUE(waitFor(Kind::recording));
    store->toggle();
    // "stopped" came; the finish waits for the webcam file.
    ASSERT_TRUE(pumpUntil([&] { return store->recorder() == nullptr; }));
    EXPECT_EQ(store->phase(), Phase::finishing());
    const fs::path folder = takeDir();
    store->discard(false);
    devices->camera->completeStops();
    pumpFor(0.2);
    EXPECT_EQ(store->phase(), Phase::idle());
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(finished.empty());
    for (const Phase& p : phases) EXPECT_FALSE(p.is(Kind::failed));
}

TEST_F(StoreTest, TheMetadataDocumentHoldsWhatWasRecorded) {
    devices->withCamera = devices->withMic = true;
    make();
    store->setCountdown(false);
    store->setCamera(true);
    store->setSystemAudio(false);
    fake.script(takeScript("2.5",
                           "out {\"t\":\"m\",\"time\":0.1,\"x\":0.1,\"y\":0.2,\"cursor\":\"text\"}\n"
                           "out {\"t\":\"m\",\"time\":0.2,\"x\":0.3,\"y\":0.4}\n"
                           "out {\"t\":\"c\",\"time\":0.3,\"x\":0.5,\"y\":0.6,\"cursor\":\"arrow\"}\n"
                           "out {\"t\":\"z\",\"time\":0.4}\nout {\"t\":\"k\",\"time\":0.5}\n"
                           "out {\"t\":\"s\",\"time\":0.6}\n"
                           "out {\"t\":\"warn\",\"msg\":\"Grant it to your terminal, your terminal.\"}\n"));
    store->start(false);
    ASSERT_TRUE(waitFor(Kind::recording));
    devices->lastCamera.lock()->firstHost = 49.5;
    ASSERT_TRUE(pumpUntil([&] { return store->warning().has_value(); }));
    EXPECT_EQ(*store->warning(), "Grant it to Vantrel, Vantrel.");
    EXPECT_EQ(store->clickCount(), 1);
    EXPECT_EQ(store->zoomMarks(), 1);
    EXPECT_EQ(devices->lastMic.lock()->hostT0, 50);
    // The microphone goes to its own file, so the capture program is not asked for it.
    auto log = fake.log();
    ASSERT_GE(log.size(), 10u);
    EXPECT_EQ(log[4], "arg 0");
    store->toggle();
    ASSERT_TRUE(waitFor(Kind::finishing));
    ASSERT_TRUE(pumpUntil([&] { return devices->camera->stops.size() == 2 && devices->mic->stops.size() == 2; }));
    devices->camera->completeStops();
    devices->mic->completeStops();
    ASSERT_TRUE(waitFor(Kind::idle));

    const nlohmann::json expected = nlohmann::json::parse(R"({
        "version":1,"video":"screen.mp4","duration":2.5,"width":1280,"height":720,"displaySurface":"monitor",
        "cliCursorBaked":false,"hasAudio":true,
        "cursorPositions":[{"time":0.1,"x":0.1,"y":0.2,"cursorType":"text"},{"time":0.2,"x":0.3,"y":0.4}],
        "clickTimestamps":[0.3],"clickPositions":[{"x":0.5,"y":0.6}],"zoomTimestamps":[0.4],
        "keyTimestamps":[0.5],"scrollTimestamps":[0.6],"webcam":"webcam.mov","webcamOffset":0.5,"mic":"mic.m4a"})");
    EXPECT_EQ(metaJson(), expected);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].meta, VantrelMeta::fromJson(expected));
}

TEST_F(StoreTest, OptionalFieldsAreLeftOutAndTheWebcamFallsBackToTheHostDates) {
    // Neither camera nor microphone file: no webcam and no mic.
    recording(takeScript("1"));
    store->setMic(false);
    stopAndWait();
    nlohmann::json j = metaJson();
    EXPECT_FALSE(j.contains("webcam"));
    EXPECT_FALSE(j.contains("webcamOffset"));
    EXPECT_FALSE(j.contains("mic"));
    EXPECT_EQ(j["keyTimestamps"], nlohmann::json::array());
    EXPECT_EQ(j["scrollTimestamps"], nlohmann::json::array());

    // No host start time from the capture program: the offset comes from the
    // two start times the store and the camera noted.
    devices->withCamera = true;
    make();
    store->setCountdown(false);
    store->setCamera(true);
    fake.script("out {\"t\":\"started\"}\nserve 1\n");
    store->start(false);
    ASSERT_TRUE(waitFor(Kind::recording));
    devices->lastCamera.lock()->started = clock.now() - 0.25;
    store->toggle();
    ASSERT_TRUE(pumpUntil([&] { return devices->camera->stops.size() == 2; }));
    devices->camera->completeStops();
    ASSERT_TRUE(waitFor(Kind::idle));
    j = metaJson();
    EXPECT_EQ(j["webcam"], "webcam.mov");
    EXPECT_DOUBLE_EQ(j["webcamOffset"].get<double>(), 0.25);

    // A camera that wrote no file: no webcam, the take still saved.
    make();
    store->setCountdown(false);
    store->setCamera(true);
    devices->camera->writeFile = false;
    fake.script(takeScript("1"));
    store->start(false);
    ASSERT_TRUE(waitFor(Kind::recording));
    store->toggle();
    ASSERT_TRUE(pumpUntil([&] { return devices->camera->stops.size() == 2; }));
    devices->camera->completeStops();
    ASSERT_TRUE(waitFor(Kind::idle));
    EXPECT_FALSE(metaJson().contains("webcam"));
    // ...and the user is told, rather than finding the webcam missing later.
    EXPECT_EQ(store->warning(), "The webcam could not be recorded.");

    // The same for a microphone recorded beside the screen.
    make();
    store->setCountdown(false);
    store->setCamera(false);
    store->setMic(true);
    devices->withMic = true;
    devices->mic->writeFile = false;
    fake.script(takeScript("1"));
    store->start(false);
    ASSERT_TRUE(waitFor(Kind::recording));
    // A device lost during the take becomes the take's warning at once.
    ASSERT_TRUE(devices->lastMic.lock());
    devices->lastMic.lock()->onDeviceLost("The microphone stopped during the take");
    EXPECT_EQ(store->warning(), "The microphone stopped during the take");
    store->toggle();
    ASSERT_TRUE(pumpUntil([&] { return devices->mic->stops.size() == 2; }));
    devices->mic->completeStops();
    ASSERT_TRUE(waitFor(Kind::idle));
    EXPECT_FALSE(metaJson().contains("mic"));
    // Both are kept, in the order they came.
    EXPECT_EQ(store->warnings(), (std::vector<RecorderStore::Warning>{{"The microphone stopped during the take", {}},
                                                                      {"The microphone could not be recorded.", {}}}));
}

TEST_F(StoreTest, SoundAndSizeComeFromTheRecordedMovieNotFromLaterOptions) {
    // Options on when the take starts, turned off before it ends: the empty
    // movie tells nothing, so the options the take started with count.
    recording(takeScript("1"));
    store->setSystemAudio(false);
    store->setMic(false);
    stopAndWait();
    EXPECT_EQ(metaJson()["hasAudio"], true);

    // A movie without sound, taken with sound on: no sound.
    const std::string silent = dir.file("silent.mp4"), loud = dir.file("loud.mp4");
    run("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 1 -pix_fmt yuv420p " + silent);
    run("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine -t 1 -pix_fmt yuv420p "
        "-shortest " +
        loud);
    settings->setValue("systemAudio", true);
    settings->setValue("mic", true);
    recording("out {\"t\":\"started\",\"t0\":5}\ncopy " + silent + "\nserve 1\n");
    stopAndWait();
    EXPECT_EQ(metaJson()["hasAudio"], false);
    EXPECT_EQ(metaJson()["width"], 64);
    EXPECT_EQ(metaJson()["height"], 48);

    // A movie with sound, taken with both sources off (set before the start).
    settings->setValue("systemAudio", false);
    settings->setValue("mic", false);
    fake.resetLog();
    recording("out {\"t\":\"started\",\"t0\":5}\ncopy " + loud + "\nserve 1\n");
    stopAndWait();
    EXPECT_EQ(metaJson()["hasAudio"], true);
    EXPECT_EQ(fake.log()[4], "arg 0");
    EXPECT_EQ(fake.log()[9], "arg 0");
}

TEST_F(StoreTest, AMetadataDocumentThatCannotBeWrittenKeepsTheMediaAndNamesTheFolder) {
    recording(takeScript("2"));
    const fs::path folder = takeDir();
    fs::create_directories(folder / "vantrel.meta.json");  // in the way of the document
    stopAndWait();
    ASSERT_TRUE(store->phase().is(Kind::failed));
    const std::string message = store->phase().failure.message;
    EXPECT_EQ(message.rfind("Couldn't write the recording's metadata: ", 0), 0u) << message;
    EXPECT_NE(message.find(folder.string()), std::string::npos) << message;
    EXPECT_TRUE(fs::exists(folder / "screen.mp4"));
    EXPECT_TRUE(finished.empty());
}

TEST_F(StoreTest, AFolderOrProgramThatCannotBeMadeFailsWithNothingLeftBehind) {
    // The library's place is taken by a plain file.
    std::ofstream(dir.file("blocker")) << "x";
    newDirectory = [this] {
        fs::create_directories(dir / "blocker" / "take");
        return dir / "blocker" / "take";
    };
    recording(takeScript("2"));
    ASSERT_TRUE(store->phase().is(Kind::failed));
    EXPECT_EQ(store->phase().failure.message.rfind("Couldn't create the recording folder", 0), 0u)
        << store->phase().failure.message;
    EXPECT_FALSE(fake.started());

    // No capture program.
    newDirectory = nullptr;
    ::setenv("VANTREL_RECORDER", dir.file("missing").c_str(), 1);
    recording(takeScript("2"));
    EXPECT_EQ(store->phase(), Phase::failed(Failure::other(RecorderProcess::missingProgramMessage)));
    EXPECT_TRUE(fs::is_empty(library()));
}

TEST_F(StoreTest, QuittingDuringATakeStopsAndSavesIt) {
    recording(takeScript("2"));
    store->finishBeforeQuit(20);
    EXPECT_EQ(store->phase(), Phase::idle());
    EXPECT_TRUE(hasMeta());

    // A program that never finishes: the wait gives up.
    recording("out {\"t\":\"started\",\"t0\":1}\nwait never\n");
    store->finishBeforeQuit(0.3);
    EXPECT_EQ(store->phase(), Phase::recording());
}

TEST_F(StoreTest, ElapsedTimeLeavesPausesOutAndSideRecordersFollowConfirmedPauses) {
    devices->withMic = true;
    recording(takeScript("20"));
    // The ticker runs every 0.2 s, so the value may lag by one tick.
    clock.advance(10);
    EXPECT_NEAR(store->elapsed(), 10, 0.21);
    store->togglePause();
    EXPECT_FALSE(store->isPaused());  // only the capture program's answer counts
    ASSERT_TRUE(pumpUntil([&] { return store->isPaused(); }));
    clock.advance(4);
    EXPECT_NEAR(store->elapsed(), 10, 0.21);
    store->togglePause();
    ASSERT_TRUE(pumpUntil([&] { return !store->isPaused(); }));
    clock.advance(6);
    EXPECT_NEAR(store->elapsed(), 16, 0.21);
    EXPECT_EQ(devices->mic->pauses, (std::vector<bool>{true, false}));
    store->toggle();
    ASSERT_TRUE(pumpUntil([&] { return devices->mic->stops.size() == 2; }));
    devices->mic->completeStops();
    ASSERT_TRUE(waitFor(Kind::idle));
    EXPECT_EQ(fake.commands(), (std::vector<std::string>{"pause", "resume", "stop"}));
}

// A busy machine may hear of the start late: the clock still counts from the
// take's first picture, unless its stamp cannot be a delay (from the future,
// or from so long ago that it was some other clock's).
TEST_F(StoreTest, ElapsedTimeCountsFromTheFirstPictureHoweverLateTheStartIsHeard) {
    const struct Case {
        double late;     // host seconds from the first picture to the start being heard
        double counted;  // of which the clock counts
    } cases[] = {{0.8, 0.8}, {0, 0}, {-0.5, 0}, {50, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.late);
        const std::string t0 = std::to_string(clock.now() - c.late);
        recording("out {\"t\":\"ready\"}\nout {\"t\":\"started\",\"t0\":" + t0 + "}\ntouch\nserve 20\n");
        ASSERT_EQ(store->phase(), Phase::recording());
        clock.advance(2);
        EXPECT_NEAR(store->elapsed(), 2 + c.counted, 0.21);
        store->toggle();
        ASSERT_TRUE(waitFor(Kind::idle));
    }
}

TEST_F(StoreTest, ATestTakeStopsItselfFifteenSecondsAfterTheStartEvenWhenPaused) {
    recording(takeScript("15"), /*test=*/true);
    EXPECT_TRUE(store->isTest());
    clock.advance(5);
    store->togglePause();
    ASSERT_TRUE(pumpUntil([&] { return store->isPaused(); }));
    clock.advanceTo(114.9);
    pumpFor(0.1);
    EXPECT_EQ(fake.commands(), std::vector<std::string>{"pause"});
    clock.advanceTo(115);
    ASSERT_TRUE(pumpUntil([&] { return store->phase().is(Kind::idle); }));
    EXPECT_EQ(fake.commands(), (std::vector<std::string>{"pause", "stop"}));
    EXPECT_NEAR(store->elapsed(), 5, 0.21);
}

}  // namespace
