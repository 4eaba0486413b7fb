// The long jobs of an editor: export, automatic captions, the transcript, and
// playback in virtual time.
#include "EditorTestSupport.h"

#include "Editor/Playback/PreviewAudio.h"
#include "Export/Exporter.h"
#include "Support/BarcodeMovie.h"

#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include <thread>

namespace vantrel::test {
namespace {

// A recording with a real screen video: 128 x 32 at 30 fps, 3 s.
struct MovieFixture : Fixture {
    // The metadata has to agree with the movie: 90 frames at 30 fps make the 3 s given to
    // sampleMeta. A test that changes meta further does so before open(), which hands it to the
    // store.
    MovieFixture() {
        meta = sampleMeta(3);
        meta.width = kBarcodeWidth;
        meta.height = kBarcodeHeight;
        writeBarcodeMovie((folder / "screen.mp4").string(), 90);
    }
};

TEST(EditorExport, RunsOnceReportsProgressAndFinishes) {
    MovieFixture f;
    auto store = f.open();
    store->edit([](EditorSettings& s) { s.exportResolution = ExportResolution::p720; });
    EXPECT_EQ(store->suggestedExportName(), "20240101-120000-vantrel.mp4");

    QSignalSpy progress(store.get(), &EditorStore::exportProgressChanged);
    const auto out = f.dir / "out.mp4";
    // 0.1 lies below the export limit, which splits two values: the exporter's clock runs at 0.25,
    // while its settings and the saved project keep 0.1.
    store->setSpeed(0.1);
    store->exportTo(out);
    ASSERT_TRUE(store->exporting());
    // Kept in a variable to compare with later: a second start must leave this very exporter in
    // place, and the store gives it up once the export ends.
    const auto running = store->exporter();
    EXPECT_EQ(running->clock.speed, 0.25) << "a speed below a quarter is exported at a quarter";
    EXPECT_EQ(EditorSettings::load(f.folder).settings.playbackSpeed, 0.1) << "the project is written first";

    store->exportTo(f.dir / "second.mp4");  // a second start is ignored
    EXPECT_EQ(store->exporter(), running);
    store->setSpeed(2);  // an edit while exporting does not reach the export
    EXPECT_EQ(running->settings.playbackSpeed, 0.1);

    ASSERT_TRUE(waitFor([&] { return !store->exporting(); }, 120));
    // The error is dereferenced only when the check fails, and then there is one to print.
    EXPECT_FALSE(store->exportError()) << *store->exportError();
    EXPECT_EQ(store->exportedURL(), out);
    EXPECT_FALSE(store->exporter());
    // More than one signal means progress was reported along the way and not just at the end.
    EXPECT_GT(progress.count(), 1);
    EXPECT_TRUE(fs::exists(out));
    EXPECT_FALSE(fs::exists(f.dir / "second.mp4"));

    // The suggested name takes its ending from the export format; the resolution set earlier does
    // not appear in it.
    store->edit([](EditorSettings& s) { s.exportFormat = ExportFormat::gif; });
    EXPECT_EQ(store->suggestedExportName(), "20240101-120000-vantrel.gif");
}

TEST(EditorExport, CancelEndsWithTheExportersMessage) {
    MovieFixture f;
    auto store = f.open();
    store->exportTo(f.dir / "old.mp4");
    // Cancelling sets a flag on the running exporter. The store is not told directly; it learns of
    // it when the exporter ends with its message, which arrives like any other error.
    store->exporter()->cancelled = true;
    ASSERT_TRUE(waitFor([&] { return !store->exporting(); }, 120));
    EXPECT_EQ(store->exportError(), "Export cancelled");
    EXPECT_FALSE(store->exportedURL());

    // The next start clears the last result before any progress arrives.
    store->exportTo(f.dir / "new.mp4");
    EXPECT_FALSE(store->exportError());
    EXPECT_EQ(store->exportProgress(), 0);
    // The second export is waited out so that none is still running when the store and the fixture
    // go.
    ASSERT_TRUE(waitFor([&] { return !store->exporting(); }, 120));
}

TEST(EditorExport, RefusesToWriteOverTheRecording) {
    MovieFixture f;
    f.meta.webcam = "webcam.mov";
    auto store = f.open();
    // "./project.json" is the same file written another way, so comparing the names as plain text
    // would not be enough. The webcam file is known from the metadata alone, as set above.
    for (const char* name : {"screen.mp4", "./project.json", "webcam.mov", "vantrel.meta.json"}) {
        SCOPED_TRACE(name);
        store->exportTo(f.folder / name);
        // The refusal comes within the call, before any exporter starts; an export that opened its
        // target first would already have emptied the screen video.
        EXPECT_FALSE(store->exporting());
        EXPECT_TRUE(store->exportError());
    }
    EXPECT_GT(fs::file_size(f.folder / "screen.mp4"), 0u);
}

// Speech engines stand in for the real ones: they answer from a list.
struct StubCaptioner final : CaptionService {
    std::vector<Result> answers;
    std::filesystem::path heard;
    int calls = 0;
    void transcribe(const std::filesystem::path& url, double, std::function<void(const std::string&)> progress,
                    std::function<void(Result)> completion) override {
        heard = url;
        // Picked on the calling thread, so a test can read calls and heard as soon as autoCaption
        // returns. More runs than answers throws.
        auto answer = answers.at(size_t(calls++));
        std::thread([progress, completion, answer] {
            progress("Listening\u2026");
            completion(answer);
        }).detach();
    }
};

TEST(EditorAutoCaptions, SegmentsJoinTheCaptionsAsOneStep) {
    Fixture f;
    f.meta.mic = "mic.m4a";
    // One byte is enough: the stub never opens the file and only records its path.
    ASSERT_TRUE(tryWriteFileAtomically(f.folder / "mic.m4a", "x"));
    auto captioner = std::make_shared<StubCaptioner>();
    // The two lines lie on either side of the caption typed at 3 s, so the joined list is right
    // only if it is sorted by time: n1, typed, n2.
    std::vector<CaptionSegment> lines{{"n1", 1, 2, "hello there", std::vector<CaptionWord>{{"hello", 1, 1.4}}},
                                      {"n2", 5, 6, "bye", std::nullopt}};
    captioner->answers = {lines, VantrelError(70, "Speech recognition isn't available right now."),
                          std::vector<CaptionSegment>{}};
    EditorServices s;
    s.captioner = captioner;
    auto store = f.open(s);
    store->seek(3);
    store->addCaptionAtPlayhead();
    // A copy, since the list it comes from changes when the recognised lines join it.
    const auto typed = store->settings().captions[0];

    store->autoCaption();
    EXPECT_TRUE(store->captioning());
    EXPECT_EQ(store->captionProgress(), "Starting\u2026");
    store->autoCaption();  // a second start while one runs changes nothing
    EXPECT_EQ(captioner->calls, 1);
    EXPECT_EQ(captioner->heard, f.folder / "mic.m4a") << "the microphone file is captioned";
    ASSERT_TRUE(waitFor([&] { return !store->captioning(); }));
    EXPECT_EQ(store->captionProgress(), "");
    const auto& c = store->settings().captions;
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].id, "n1");
    EXPECT_EQ(c[1], typed);
    EXPECT_EQ(c[2].id, "n2");
    // One undo takes out both recognised lines together and leaves the typed one.
    store->undo();
    EXPECT_EQ(store->settings().captions, std::vector<CaptionSegment>{typed});

    store->autoCaption();
    ASSERT_TRUE(waitFor([&] { return !store->captioning(); }));
    // A failure has no field of its own: its text stays in captionProgress after captioning has
    // ended. Finding no speech is told the same way, and neither changes the captions.
    EXPECT_EQ(store->captionProgress(), "Speech recognition isn't available right now.");
    store->autoCaption();
    ASSERT_TRUE(waitFor([&] { return !store->captioning(); }));
    EXPECT_EQ(store->captionProgress(), "No speech found.");
    EXPECT_EQ(store->settings().captions.size(), 1u);
}

struct StubWords final : WordTimings {
    std::vector<Result> answers;
    int calls = 0;
    void words(const Session&, std::function<void(const std::string&)>, std::function<void(Result)> done) override {
        // Answers before words() returns. The test still expects loading to be true right after
        // loadTranscript, so the store must take the result in later, not within the call.
        done(answers.at(size_t(calls++)));
    }
};

TEST(EditorTranscript, LoadingAndItsMessages) {
    Fixture f;
    auto words = std::make_shared<StubWords>();
    words->answers = {std::vector<CaptionWord>{{"hi", 1, 1.5}}, std::vector<CaptionWord>{},
                      VantrelError(70, "Couldn't read the recording's audio.")};
    EditorServices s;
    s.wordTimings = words;
    auto store = f.open(s);
    store->loadTranscript();
    EXPECT_TRUE(store->transcriptLoading());
    ASSERT_TRUE(waitFor([&] { return !store->transcriptLoading(); }));
    EXPECT_EQ(store->transcriptWords().size(), 1u);
    EXPECT_FALSE(store->transcriptError());

    // Put there by hand so that the reload has a stored transcript to delete; otherwise the check
    // below would prove nothing.
    ASSERT_TRUE(tryWriteFileAtomically(f.folder / "transcript.json", "[]"));
    // The selection refers to words by index, so it has to go together with the old list.
    store->selectWord(0, false);
    store->reloadTranscript();
    EXPECT_FALSE(fs::exists(f.folder / "transcript.json"));
    EXPECT_TRUE(store->transcriptWords().empty());
    EXPECT_FALSE(store->transcriptSelection());
    ASSERT_TRUE(waitFor([&] { return !store->transcriptLoading(); }));
    EXPECT_EQ(store->transcriptError(), "No speech found in this recording.");

    store->loadTranscript();
    ASSERT_TRUE(waitFor([&] { return !store->transcriptLoading(); }));
    EXPECT_EQ(store->transcriptError(), "Couldn't read the recording's audio.");

    f.meta.hasAudio = false;
    store = f.open(s);
    store->loadTranscript();
    EXPECT_FALSE(store->transcriptLoading());
    // A recording without audio never reaches the service: the count stays at the three answered
    // calls, and a fourth would throw.
    EXPECT_EQ(words->calls, 3);
}

// Writes the sound calls down in order instead of playing them. The log belongs to the test and
// must outlive the store that owns this object, so the tests declare it first.
struct SoundLog final : PreviewAudio {
    std::vector<std::string>* log;
    explicit SoundLog(std::vector<std::string>* l) : log(l) {}
    void start(const EditorSettings&, const OutputClock&, double at, const std::vector<double>&,
               const std::optional<AudioLevels>&) override {
        // Logged in whole tenths of a second, cut off: a start at 3 s reads "start 30".
        log->push_back("start " + std::to_string(int(at * 10)));
    }
    void stop() override { log->push_back("stop"); }
    // Ticks and auditions are left out on purpose of comparison: a log can then be matched whole
    // against the starts, stops and effects.
    void tick(double, double) override {}
    void audition(MusicTrack, double) override {}
    void stopAudition() override {}
    void playWhoosh() override { log->push_back("whoosh"); }
    void playPop() override { log->push_back("pop"); }
};

TEST(EditorPlayback, PlaysTheEditInVirtualTime) {
    Fixture f;
    std::vector<std::string> log;
    EditorServices s;
    s.makePreviewAudio = [&](Scheduler&) { return std::make_unique<SoundLog>(&log); };
    auto store = f.open(s);
    // Trimmed to 1 to 6 s with 2 to 3 s cut, the edit keeps 1 to 2 and 3 to 6, which is 4 s of
    // output.
    store->edit([](EditorSettings& e) {
        e.trimStart = 1;
        e.trimEnd = 6;
        e.removedRanges = {{2, 3}};
        e.transitionSounds = true;
    });
    store->seek(2.5);  // inside the cut: playing starts at its end
    store->play();
    EXPECT_DOUBLE_EQ(store->currentTime(), 3);
    f.clock.advance(1.0);
    EXPECT_NEAR(store->currentTime(), 4, 0.02);
    // Only 2 s are left from the playhead at 4 s, so 5 s of virtual time runs well past the end;
    // the playhead must rest exactly on 6.
    f.clock.advance(5);
    EXPECT_FALSE(store->isPlaying()) << "playback stops at the end of the edit";
    EXPECT_EQ(store->currentTime(), 6);

    store->play();  // at the end: starts again from the trim start
    EXPECT_EQ(store->currentTime(), 1);
    log.clear();
    // The first second plays 1 to 2, the playhead jumps to 3, and the remaining half second brings
    // it to 3.5. That crosses one cut, hence one whoosh.
    f.clock.advance(1.5);
    EXPECT_NEAR(store->currentTime(), 3.5, 0.02) << "the cut is skipped";
    EXPECT_EQ(std::count(log.begin(), log.end(), "whoosh"), 1);
    store->seek(2.2);  // a seek into the cut while playing lands after it
    EXPECT_EQ(store->currentTime(), 3);
    store->pause();
    // Paused, the playhead may rest inside a cut, so a removed part can still be looked at; the
    // second that passes next must not move it.
    store->seek(2.2);
    EXPECT_EQ(store->currentTime(), 2.2);
    f.clock.advance(1);
    EXPECT_EQ(store->currentTime(), 2.2);
}

TEST(EditorPlayback, PlayingStopsWhereTheOutputEnds) {
    Fixture f;
    auto store = f.open();
    // The last clip is cut: the output ends at 8 s though the edit runs to 10 s.
    store->edit([](EditorSettings& e) { e.removedRanges = {{8, 10}}; });
    store->seek(6);
    store->play();
    // From 6 s only 2 s of output remain, so playback ends at 8 during these 5 s.
    f.clock.advance(5);
    EXPECT_FALSE(store->isPlaying());
    EXPECT_DOUBLE_EQ(store->currentTime(), 8);
    store->play();
    EXPECT_DOUBLE_EQ(store->currentTime(), 0) << "playing at the output's end starts again";
    store->pause();

    // A pause between two ticks leaves the playhead on the time the player shows.
    store->seek(1);
    store->play();
    f.clock.advance(1.005);
    store->pause();
    EXPECT_NEAR(store->currentTime(), 2.005, 1e-9);
    EXPECT_DOUBLE_EQ(store->currentTime(), store->player().currentTime());
}

TEST(EditorPlayback, EditsUnderAPlayingPlayheadGoOnAtTheNextKeptTime) {
    // The playhead at 2 s falls inside this cut, so playing goes on at 4 s and half a second later
    // stands at 4.5.
    const auto cutMiddle = [](EditorSettings& e) { e.removedRanges = {{1.5, 4}}; };
    struct Case {
        const char* name;
        // May be empty, which is why the loop tests it before calling.
        std::function<void(EditorStore&)> before;  // while paused
        std::function<void(EditorStore&)> cut;     // at playhead 2 s, while playing
        double after;                              // the playhead 0.5 s later
        bool playing;
    };
    const std::vector<Case> cases = {
        {"an edit", {}, [&](EditorStore& s) { s.edit(cutMiddle); }, 4.5, true},
        {"Delete on the selected clip",
         [](EditorStore& s) {
             // Splitting at 1.5 and 4 makes three clips, and the middle one, index 1, covers the
             // same span as cutMiddle.
             for (double t : {1.5, 4.0}) {
                 s.seek(t);
                 s.splitAtPlayhead();
             }
         },
         [](EditorStore& s) {
             s.selectSegment(s.segments()[1]);
             s.cutSelectedSegment();
         },
         4.5, true},
        {"redo of a cut",
         [&](EditorStore& s) {
             // Made and undone at once, so the redo during playback brings in a cut that was not
             // there when playing began.
             s.edit(cutMiddle);
             s.undo();
         },
         [](EditorStore& s) { s.redo(); }, 4.5, true},
        {"a cut to the end",
         {},
         [](EditorStore& s) { s.edit([](EditorSettings& e) {
                                  // Nothing is kept after 1.5 s, so there is no later time to go
                                  // on from: the playhead goes back to the end of the output and
                                  // playback stops.
                                  e.removedRanges = {{1.5, 10}};
                              }); },
         1.5,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto store = f.open();
        if (c.before) c.before(*store);
        // Comes after the preparation, which may have moved the playhead; one second of playing
        // from here reaches 2 s.
        store->seek(1);
        store->play();
        f.clock.advance(1);
        c.cut(*store);
        // Every route must end in the same single removed range, or the expected playhead would
        // not be comparable.
        ASSERT_TRUE(store->settings().removedRanges.size() == 1);
        f.clock.advance(0.5);
        EXPECT_NEAR(store->currentTime(), c.after, 0.02);
        EXPECT_EQ(store->isPlaying(), c.playing);
    }
}

// Every clip deleted, one by one: the output is 0 s long, Play starts nothing
// (the playhead stays, no sound), a deletion under the playing playhead stops
// playback where it is, and Export is refused with its reason before any file
// is written, an earlier export's file no longer offered. Undo brings a clip
// back: it plays and exports again.
TEST(EditorPlayback, AnEditWithEveryClipDeletedPlaysAndExportsNothingUntilUndo) {
    MovieFixture f;
    std::vector<std::string> log;
    EditorServices s;
    s.makePreviewAudio = [&](Scheduler&) { return std::make_unique<SoundLog>(&log); };
    auto store = f.open(s);
    // Two splits of the 3 s recording give three clips of 1 s each.
    for (double t : {1.0, 2.0}) {
        store->seek(t);
        store->splitAtPlayhead();
    }
    const fs::path earlier = f.dir / "earlier.mp4";
    // A real export first, so there is a result that the refused one later has to clear.
    store->exportTo(earlier);
    ASSERT_TRUE(waitFor([&] { return !store->exporting(); }, 120));
    ASSERT_EQ(store->exportedURL(), std::optional<fs::path>(earlier)) << store->exportError().value_or("");

    const auto deleteClip = [&](size_t i) {
        store->selectSegment(store->segments()[i]);
        store->deleteSelection();
    };
    deleteClip(0);
    // Deleted clips stay in segments(), so index 2 is still the third clip after clip 0 has gone.
    // The middle clip, 1 to 2 s, is left.
    deleteClip(2);
    EXPECT_FALSE(store->keepsNothing());
    EXPECT_FALSE(store->exportRefusal());
    // The last clip goes while it plays (X, at the playhead): playback stops where it was.
    store->seek(1.2);
    store->play();
    f.clock.advance(0.5);
    ASSERT_TRUE(store->isPlaying());
    const double playedTo = store->currentTime();
    // Emptied here so the log holds just what the deletion causes: one stop and no new start.
    log.clear();
    store->toggleCutAtPlayhead();
    EXPECT_FALSE(store->isPlaying());
    EXPECT_NEAR(store->currentTime(), playedTo, 0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"stop"}));

    EXPECT_TRUE(store->keepsNothing());
    EXPECT_TRUE(store->clock().pieces.empty());
    EXPECT_EQ(store->clock().outputLength(), 0);
    // One time inside each deleted clip, to show that no position lets playback start.
    for (double at : {0.5, 1.5, 2.9}) {
        SCOPED_TRACE(at);
        store->seek(at);
        log.clear();
        store->play();
        // Time passes before the checks, so a start that was merely scheduled would show up too.
        f.clock.advance(0.5);
        EXPECT_FALSE(store->isPlaying());
        EXPECT_EQ(store->currentTime(), at) << "the playhead moved";
        EXPECT_TRUE(log.empty()) << "the preview sounded";
    }

    const fs::path out = f.dir / "nothing.mp4";
    store->exportTo(out);
    EXPECT_FALSE(store->exporting());
    EXPECT_EQ(store->exportError(), std::optional<std::string>(EditorStore::nothingToExport));
    // The refusal can be asked for beforehand, and it is the same text the attempt leaves as its
    // error.
    EXPECT_EQ(store->exportRefusal(), store->exportError());
    EXPECT_FALSE(store->exportedURL()) << "the earlier file is not this attempt's result";
    // Gives any queued work the chance to run before the file is looked for.
    QCoreApplication::processEvents();
    EXPECT_FALSE(fs::exists(out));

    store->undo();
    EXPECT_FALSE(store->keepsNothing());
    EXPECT_FALSE(store->exportRefusal());
    // The undo returns just the clip deleted last, so the output is 1 s long again.
    EXPECT_NEAR(store->clock().outputLength(), 1, 1e-9);
    store->seek(1.2);
    store->play();
    EXPECT_TRUE(store->isPlaying());
    f.clock.advance(0.3);
    EXPECT_NEAR(store->currentTime(), 1.5, 0.02);
    // The same target that was refused before; a successful start has to clear the old error as
    // well.
    store->exportTo(out);
    ASSERT_TRUE(waitFor([&] { return !store->exporting(); }, 120));
    EXPECT_EQ(store->exportError(), std::nullopt);
    EXPECT_EQ(store->exportedURL(), std::optional<fs::path>(out));
    EXPECT_GT(fs::file_size(out), 0u);
}

}  // namespace
}  // namespace vantrel::test
