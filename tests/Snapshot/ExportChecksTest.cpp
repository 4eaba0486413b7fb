// The export step's checks: the editor's playback plan against the output
// clock on a movie whose every frame differs, and an export that overruns
// its deadline.
#include "SnapshotTestSupport.h"

#include "Snapshot/ExportChecks.h"
#include "Snapshot/SnapshotHarness.h"
#include "Timeline/TimelineEdit.h"

using namespace vantrel;
using namespace vantrel::test;
namespace H = vantrel::SnapshotHarness;
namespace fs = std::filesystem;

TEST(PreviewCheck, ThePlayersPlanMatchesAndAPlanWithoutTheCutDoesNot) {
    TempDir dir;
    const Session session = barcodeSession(dir);
    const EditorSettings settings = H::exportSettings(session.meta);

    const int64_t before = H::failures();
    LogCapture passing;
    H::checkPreviewComposition(settings, session);
    const std::string ok = passing.finish();
    EXPECT_EQ(H::failures(), before) << ok;
    EXPECT_NE(ok.find("preview composition ok: 6.67s (clock 6.67s), frame diff 0.00 (unmapped "), std::string::npos)
        << ok;

    // A player that ignored the cut would show other frames at the moments
    // after it, and last longer than the clock.
    auto ignoringTheCut = [&](const std::vector<OutputClock::Piece>&, double trackEnd, double sourceDuration,
                              double offset) {
        const auto keep = TimelineEdit::keepRanges(session.meta.duration, settings.trimStart, settings.trimEnd, {});
        return PreviewComposition::build(OutputClock::buildPieces(keep, settings.playbackSpeed, settings.speedRanges),
                                         trackEnd, sourceDuration, offset);
    };
    LogCapture failing;
    H::checkPreviewComposition(settings, session, ignoringTheCut);
    const std::string bad = failing.finish();
    EXPECT_NE(bad.find("FAIL preview composition lasts 7.66"), std::string::npos) << bad;
    EXPECT_NE(bad.find("FAIL preview composition frames don't match the edit (diff "), std::string::npos) << bad;
    EXPECT_NE(bad.find("preview composition ok: "), std::string::npos);
    EXPECT_EQ(H::failures(), before + 2);
}

TEST(PreviewCheck, ARecordingWithSoundMustKeepItsVoice) {
    TempDir dir;
    Session session = barcodeSession(dir);  // the movie has no sound
    session.meta.hasAudio = true;
    const int64_t before = H::failures();
    LogCapture log;
    H::checkPreviewComposition(H::exportSettings(session.meta), session);
    EXPECT_NE(log.finish().find("FAIL preview composition lost the voice"), std::string::npos);
    EXPECT_EQ(H::failures(), before + 1);
}

TEST(ExportDeadline, AnOverrunExportIsCancelledAndLeavesNoFile) {
    TempDir dir, out;
    const Session session = barcodeSession(dir);
    const fs::path to = out / "export-test.mp4";
    const int64_t before = H::failures();
    LogCapture log;
    EXPECT_FALSE(H::exportRecording(H::exportSettings(session.meta), session, std::nullopt, to, 0.001));
    EXPECT_EQ(log.finish(), "[snapshots] FAIL export export-test.mp4 timed out\n");
    EXPECT_EQ(H::failures(), before + 1);
    // Given time, nothing turns up later: the export was stopped, not left running.
    H::hold(3);
    EXPECT_TRUE(fs::is_empty(out.path()));

    // With time enough the same export completes.
    const auto seconds = H::exportRecording(H::exportSettings(session.meta), session, std::nullopt, to);
    ASSERT_TRUE(seconds);
    EXPECT_GT(*seconds, 0);
    EXPECT_TRUE(fs::exists(to));
}
