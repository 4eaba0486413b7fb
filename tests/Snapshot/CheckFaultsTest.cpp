// Each check of the snapshot run fed the fault it is there to catch: a
// preview frame from the wrong moment of the synthetic recording, transcript
// edits that leave no undo step, a cache that keeps nothing or everything, a
// credit charge off the formula, a joined take whose picture ends early, a
// screen movie that never finishes, and an export that would mix the
// microphone file in or stretch without end.
#include "SnapshotTestSupport.h"
#include "StoreFixture.h"

#include "Cloud/VantrelAccount.h"
#include "Editor/Services/AIEditorService.h"
#include "Editor/Store/EditorStore.h"
#include "Export/Exporter.h"
#include "Platform/Base/VantrelError.h"
#include "Platform/Core/Scheduler.h"
#include "Platform/Core/SettingsStore.h"
#include "Platform/Secrets/Keychain.h"
#include "Snapshot/AISnapshots.h"
#include "Snapshot/ExportChecks.h"
#include "Snapshot/RecordingCheck.h"
#include "Snapshot/SnapshotHarness.h"
#include "Snapshot/SnapshotSteps.h"
#include "Timeline/TimelineEdit.h"

#include <chrono>
#include <cmath>
#include <thread>

using namespace vantrel;
using namespace vantrel::test;
namespace H = vantrel::SnapshotHarness;

// The synthetic screen changes little between moments; a player that ignored
// the cut must still be caught on it.
TEST(CheckFaults, PreviewFramesFromTheWrongMomentOfTheSyntheticRecordingFail) {
    const Session& session = syntheticSession();
    const EditorSettings settings = H::exportSettings(session.meta);

    const int64_t before = H::failures();
    LogCapture passing;
    H::checkPreviewComposition(settings, session);
    const std::string ok = passing.finish();
    EXPECT_EQ(H::failures(), before) << ok;

    // The right length, but the frames of the edit without its cut.
    auto wrongFrames = [&](const std::vector<OutputClock::Piece>& pieces, double trackEnd, double sourceDuration,
                           double offset) {
        const auto keep = TimelineEdit::keepRanges(session.meta.duration, settings.trimStart, settings.trimEnd, {});
        auto plan =
            PreviewComposition::build(OutputClock::buildPieces(keep, settings.playbackSpeed, settings.speedRanges),
                                      trackEnd, sourceDuration, offset);
        if (plan) plan->duration = PreviewComposition::build(pieces, trackEnd, sourceDuration, offset)->duration;
        return plan;
    };
    LogCapture failing;
    H::checkPreviewComposition(settings, session, wrongFrames);
    const std::string bad = failing.finish();
    EXPECT_NE(bad.find("FAIL preview composition frames don't match the edit"), std::string::npos) << bad;
    EXPECT_EQ(bad.find("FAIL preview composition lasts"), std::string::npos) << bad;
    EXPECT_EQ(H::failures(), before + 1) << bad;
}

// After the canned plan the store can undo anyway; transcript edits that left
// no step of their own must still be caught.
TEST(CheckFaults, TranscriptEditsThatLeaveNoUndoStepFail) {
    for (const bool dropSteps : {false, true}) {
        SCOPED_TRACE(dropSteps ? "steps dropped" : "steps kept");
        StoreFixture f;
        auto store = f.open();
        ASSERT_TRUE(AISnapshots::applyCanned(*store));
        ASSERT_TRUE(store->canUndo());
        bool busy = false;
        if (dropSteps)
            // Each edit's step is taken back off the history while the edit stays.
            QObject::connect(store.get(), &EditorStore::settingsChanged, [&] {
                if (busy) return;
                busy = true;
                const EditorSettings edited = store->settings();
                store->undo();
                store->setSettings(edited);
                busy = false;
            });
        const auto failures = AISnapshots::checkTranscript(*store);
        if (dropSteps)
            EXPECT_EQ(
                failures,
                (std::vector<std::string>{"transcript edits skipped the undo history (undo depth 1 → 1, want 3)"}));
        else EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    }
}

TEST(CheckFaults, ACacheThatKeepsNothingOrEverythingFails) {
    struct Case {
        int limit;
        const char* failure;  // nullptr: passes
    };
    const Case cases[] = {
        {0, "[snapshots] FAIL wallpaper cache holds 0 entries after 40 sizes (want 12)\n"},
        {100, "[snapshots] FAIL wallpaper cache holds 40 entries after 40 sizes (want 12)\n"},
        {12, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        ImageCache cache(c.limit, 384 * kMiB);
        auto draw = [&](QSizeF size) {
            const std::string key = std::to_string(size.width()) + "x" + std::to_string(size.height());
            cache.getOrDraw(key, [&] { return blankImage(int(size.width()), int(size.height())); });
        };
        const int64_t before = H::failures();
        LogCapture log;
        H::checkCacheBounds(cache, draw, 12);
        const std::string text = log.finish();
        EXPECT_NE(text.find(" wallpapers cached after 40 sizes\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("FAIL") == std::string::npos, c.failure == nullptr) << text;
        if (c.failure) EXPECT_NE(text.find(c.failure), std::string::npos) << text;
        EXPECT_EQ(H::failures(), before + (c.failure ? 1 : 0));
    }
    // The shared wallpaper cache itself.
    const int64_t before = H::failures();
    LogCapture log;
    H::checkCacheBounds();
    EXPECT_EQ(log.finish(), "[snapshots] cache: 12 wallpapers cached after 40 sizes\n");
    EXPECT_EQ(H::failures(), before);
}

TEST(CheckFaults, ACreditChargeOffTheFormulaFails) {
    auto keychain = Keychain::inMemory();
    VantrelAccount account({keychain.get(), &SettingsStore::shared(), &Scheduler::system(), {}, [](const QUrl&) {}});
    ASSERT_EQ(account.secondsPerCredit(), 300);
    EXPECT_TRUE(AISnapshots::checkCredits(300, [&](double s) { return account.creditsFor(s); }).empty());
    // Rounded down instead of up: 301 s would cost one credit.
    const auto floored = [](double s) { return std::max<int64_t>(1, int64_t(std::floor(s / 300))); };
    EXPECT_EQ(AISnapshots::checkCredits(300, floored),
              std::vector<std::string>{"ai credits for 301.0s = 1 (formula 2), want 2"});
    // Another rate gives other figures than the ones the run was written for.
    EXPECT_EQ(AISnapshots::checkCredits(60, [](double s) { return int64_t(std::ceil(std::max(s, 1.0) / 60)); }).size(),
              3u);
}

// A 12 s movie whose file claims more: the picture stops short of the end.
TEST(CheckFaults, AJoinedTakeWhosePictureEndsEarlyFails) {
    TempDir dir;
    const Session session = barcodeSession(dir);
    const auto video = session.directory / session.meta.video;
    EXPECT_TRUE(H::pictureReachesEnd(video, 12.0));
    EXPECT_TRUE(H::pictureReachesEnd(video, 12.3));
    EXPECT_FALSE(H::pictureReachesEnd(video, 12.8));
    EXPECT_FALSE(H::pictureReachesEnd(dir / "missing.mov", 12.0));
}

TEST(CheckFaults, AScreenMovieThatNeverFinishesHasItsOwnCode) {
    using namespace std::chrono_literals;
    try {
        SyntheticRecording::detail::finishWithin(
            [] {
                std::this_thread::sleep_for(2s);
                return std::optional<MediaError>{};
            },
            0.1);
        ADD_FAILURE() << "no time-out";
    } catch (const VantrelError& e) {
        EXPECT_EQ(e.code(), 94);
        EXPECT_EQ(e.message(), "finishWriting timed out (status 1)");
    }
    // In time, the writer's own outcome comes back.
    EXPECT_FALSE(SyntheticRecording::detail::finishWithin([] { return std::optional<MediaError>{}; }, 30));
    const auto error = SyntheticRecording::detail::finishWithin(
        [] {
            return std::optional<MediaError>(MediaError{MediaError::Kind::writeFailed, "disk full"});
        },
        30);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "disk full");
}

// The snapshot export leaves the microphone file out and never plays slower
// than a quarter.
TEST(CheckFaults, TheSnapshotExportHasNoMicrophoneAndTheSpeedFloor) {
    TempDir dir;
    Session session = barcodeSession(dir);
    std::ofstream(dir.file("mic.m4a")) << "a microphone file";
    session.meta.mic = "mic.m4a";
    ASSERT_TRUE(session.micURL());
    EditorSettings settings;
    settings.trimEnd = 12;
    for (const double speed : {0.1, std::nan("")}) {
        settings.playbackSpeed = speed;
        const auto exporter = Exporter::make(session, settings);
        EXPECT_FALSE(exporter->micURL);
        EXPECT_NEAR(exporter->clock.outputLength(), 48, 1e-6);
    }
    settings.playbackSpeed = 2;
    EXPECT_NEAR(Exporter::make(session, settings)->clock.outputLength(), 6, 1e-6);
}
