/*
 * Checks that one heavily edited recording comes out right, first as the editor's playback plan,
 * then as a real MP4 and a GIF. runExports builds the settings once and derives all three from
 * them, so they share the same cuts and speeds. Lengths are judged against pieces computed
 * straight from those settings, and preview frames against the source movie. Exports complete on
 * another thread and report back through the main thread's event loop, so the waiting has to
 * happen there. Problems are reported through fail, and a failed MP4 does not keep the GIF from
 * being tried.
 */
#include "Snapshot/ExportChecks.h"

#include "Audio/AudioPlan.h"
#include "EditorEngine/FrameRenderer.h"
#include "Export/Exporter.h"
#include "Model/OverlayItem.h"
#include "Model/Uuid.h"
#include "Platform/Media/FrameGrabber.h"
#include "Platform/Media/MovieFacts.h"
#include "Snapshot/SnapshotCapture.h"
#include "Snapshot/SnapshotHarness.h"
#include "Snapshot/SnapshotSteps.h"
#include "Snapshot/SnapshotText.h"
#include "Timeline/AutoZoom.h"
#include "Timeline/PointerPaths.h"
#include "Timeline/TimelineEdit.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <chrono>
#include <cmath>
#include <memory>

namespace vantrel::SnapshotHarness {

namespace fs = std::filesystem;
using SnapshotText::format;
using SnapshotText::number;

namespace {

// Monotonic, so a change of the wall clock during an export cannot distort the elapsed time; only
// the difference between two readings means anything.
double seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Frames are asked for on the 1/600 s grid every movie time of the run uses.
double onGrid(double t) { return std::round(t * 600) / 600; }

// Speeds below 0.25 are raised to it, so a zero or negative setting does not reach buildPieces.
// checkPreviewComposition repeats this clamp and these keep ranges for its OutputClock; if only
// one of the two changes, plan and clock describe different edits.
std::vector<OutputClock::Piece> piecesOf(const EditorSettings& s, double duration) {
    const auto keep = TimelineEdit::keepRanges(duration, s.trimStart, s.trimEnd, s.removedRanges);
    return OutputClock::buildPieces(keep, std::max(s.playbackSpeed, 0.25), s.speedRanges);
}

// Relies on the pieces being in output order, so that the end of the last is the end of the edit.
// A last piece starting at 4 s and lasting 2 s gives 6.
double lengthOf(const std::vector<OutputClock::Piece>& pieces) {
    return pieces.empty() ? 0 : pieces.back().outStart + pieces.back().outLen;
}

// The picture as 32 x 18 premultiplied RGBA bytes.
std::vector<uint8_t> pixels(const QImage& image) {
    // A null image comes back as 2304 zero bytes rather than an empty vector, so any two results
    // have the same length and can be compared byte by byte.
    std::vector<uint8_t> bytes(32 * 18 * 4, 0);
    if (image.isNull()) return bytes;
    // Dropping the aspect ratio gives pictures of different sizes one common layout, and smooth
    // scaling averages out fine compression noise.
    const QImage small = image.scaled(32, 18, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // One row is 32 pixels of 4 bytes, 128 in all. Fetching each row by constScanLine keeps the
    // copy independent of the image's row stride.
    for (int y = 0; y < 18; ++y) std::memcpy(bytes.data() + y * 128, small.constScanLine(y), 128);
    return bytes;
}

// Mean absolute difference per byte.
double diff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.empty()) return 0;
    double sum = 0;
    // Bytes beyond the shorter vector add nothing, while the mean is still taken over a's length.
    // Between two results of pixels(), a single byte off by 230 gives 230 / 2304, about 0.1.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

std::string sizeText(double w, double h) { return "(" + number(w) + ", " + number(h) + ")"; }

}  // namespace

EditorSettings exportSettings(const VantrelMeta& meta) {
    EditorSettings s;
    s.backgroundType = BackgroundType::gradient;
    s.gradientFrom = "#ff7e5f";
    s.gradientTo = "#feb47b";
    s.padding = 8;
    s.zoomMarkers = generateAutoZoomMarkers(
        meta.clickTimestamps, meta.clickPositions, meta.keyTimestamps.value_or(std::vector<double>{}),
        meta.scrollTimestamps.value_or(std::vector<double>{}), meta.cursorPositions, meta.duration, 1.5);
    s.cursorSmoothing = CursorPresetName::smooth;
    s.exportResolution = ExportResolution::p720;
    s.trimEnd = meta.duration;
    s.syntheticCursor = true;
    s.clickSoundsEnabled = true;
    s.playbackSpeed = 1.5;
    s.musicTrack = MusicTrack::popSpark;
    // The cut points are the two ends of the removed range, so move them together. The sample
    // times in checkPreviewComposition are placed around this cut and the speed range below and
    // have to follow.
    s.cutPoints = {5.0, 6.5};
    s.removedRanges = {TimeRange{5.0, 6.5}};
    s.captions = {CaptionSegment{
        "c1", 1.0, 3.0, "Open the deploy page",
        std::vector<CaptionWord>{{"Open", 1.0, 1.4}, {"the", 1.4, 1.6}, {"deploy", 1.6, 2.2}, {"page", 2.2, 2.8}}}};
    s.captionLook = CaptionLook::karaoke;
    OverlayItem checklist;
    checklist.id = newUuidString();
    checklist.kind = OverlayKind::checklist;
    checklist.title = "Before you ship";
    checklist.items = {"Write the README", "Add a demo GIF", "Tag a release"};
    checklist.startTime = 0.5;
    checklist.endTime = 4.5;
    s.overlays = {checklist};
    // Covers the first half of the caption, which runs from 1.0 to 3.0, so its words play across a
    // change of speed.
    s.speedRanges = {SpeedRange{"t", 1.0, 2.0, 2.0}};
    s.transitionSounds = true;
    return s;
}

void checkPreviewComposition(const EditorSettings& settings, const Session& session, const PlanMaker& makePlan) {
    const VantrelMeta& meta = session.meta;
    const auto pieces = piecesOf(settings, meta.duration);
    const OutputClock clock{
        TimelineEdit::keepRanges(meta.duration, settings.trimStart, settings.trimEnd, settings.removedRanges),
        std::max(settings.playbackSpeed, 0.25), pieces};
    const fs::path video = session.directory / meta.video;
    auto grabber = FrameGrabber::open(video.string());
    std::optional<PreviewComposition::Plan> plan;
    if (grabber) {
        const VideoInfo& info = grabber.value()->videoInfo();
        // The track's end is a file time, not a length: a track that starts at 0.2 s and lasts 10
        // s ends at 10.2 s.
        plan = makePlan(pieces, info.startTime + info.duration, meta.duration, 0);
    }
    // Reached both when the movie did not open and when the maker returned nothing. Past this
    // point the grabber is known to hold a value, because a plan is only made after a successful
    // open.
    if (!plan) {
        fail("preview composition: not built");
        return;
    }
    const double seconds = plan->duration;
    const double clockEnd = lengthOf(pieces);
    if (std::abs(seconds - clockEnd) > 0.03)
        fail("preview composition lasts " + number(seconds) + "s, output clock " + number(clockEnd) + "s");

    // The player's pictures carry no sound; the voice is the sound plan's.
    if (meta.hasAudio) {
        bool voice = false;
        try {
            const AudioBuild sound = buildAudio(video, session.micURL(), meta, settings, clock);
            if (sound.plan)
                for (const auto& track : sound.plan->tracks())
                    voice = voice || track.kind == AudioPlan::TrackKind::voice ||
                            track.kind == AudioPlan::TrackKind::recording;
        } catch (const std::exception& e) {
            // Only logged here, because voice is still false and the check below then counts the
            // failure.
            log(std::string("preview sound plan: ") + e.what());
        }
        if (!voice) fail("preview composition lost the voice");
    }

    FrameGrabber& source = *grabber.value();
    auto frameAt = [&](double t) -> std::optional<QImage> {
        auto f = source.frameAt(onGrid(t));
        if (!f || f->image.isNull()) return std::nullopt;
        return f->image;
    };
    // The synthetic screen changes little from one moment to the next, so no
    // fixed threshold tells a wrong frame from compression noise. Each sample
    // is judged against a frame known to be wrong instead: the one at the
    // output time taken as a source time, as a player that ignored the edit
    // would show. The player's frame must lie nearer the right frame than
    // half the distance to that wrong one.
    double maxDiff = 0, maxUnmapped = 0;
    bool nearerWrong = false;
    // With exportSettings these fall inside the speed range (1.5), just before the cut (4.8), just
    // after it (6.6) and further on (7.5).
    for (double t : {1.5, 4.8, 6.6, 7.5}) {
        // A source time without an output time leaves fileTime empty, so a, b and c stay empty in
        // turn and *out is not read. Keep that chain of conditions when changing the lookups.
        const auto out = clock.outputForSource(t);
        const auto fileTime = out ? plan->fileTime(*out) : std::nullopt;
        std::optional<QImage> a, b, c;
        if (fileTime) a = frameAt(*fileTime);
        if (a) b = frameAt(t);
        if (b) c = frameAt(*out);
        if (!a || !b || !c) {
            fail("preview composition: no frame at source " + number(t) + "s");
            continue;
        }
        const auto pa = pixels(*a), pb = pixels(*b), pc = pixels(*c);
        const double off = diff(pa, pb);
        maxDiff = std::max(maxDiff, off);
        maxUnmapped = std::max(maxUnmapped, diff(pa, pc));
        // The 0.05 floor matters when the right and wrong frames are identical: half their
        // distance is then 0, and even a perfect match would be flagged. With a distance of 0.4, a
        // player frame 0.3 off is flagged and one 0.1 off is not.
        nearerWrong = nearerWrong || (off > 0.05 && off >= 0.5 * diff(pb, pc));
    }
    log(format("preview composition ok: %.2fs (clock %.2fs), frame diff %.2f (unmapped %.2f)", seconds, clockEnd,
               maxDiff, maxUnmapped));
    if (maxDiff > 4 || nearerWrong)
        fail("preview composition frames don't match the edit (diff " + number(maxDiff) + ")");
}

std::optional<double> exportRecording(const EditorSettings& settings, const Session& session,
                                      const std::optional<SmoothedPath>& smoothed, const fs::path& to,
                                      double deadline) {
    const std::string name = to.filename().string();
    // The same settings drive the exporter and the caller's expectations; only the cursor path is
    // passed in ready-made.
    auto exporter = Exporter::make(session, settings, PointerPaths{smoothed, std::nullopt});
    // The completion comes on the export's thread; only the main thread
    // touches the outcome.
    auto outcome = std::make_shared<std::optional<std::optional<VantrelError>>>();
    QObject* mainThread = QCoreApplication::instance();
    const double started = seconds();
    // The outcome is captured as a shared pointer by value, so a completion arriving after this
    // function has given up still writes to live memory. The outer optional says whether the
    // export ended, the inner one whether it ended with an error.
    exporter->run(to, nullptr, [outcome, mainThread](std::optional<VantrelError> error) {
        QMetaObject::invokeMethod(
            mainThread, [outcome, error] { *outcome = error; }, Qt::QueuedConnection);
    });
    waitUntil([&] { return outcome->has_value(); }, deadline);
    if (!outcome->has_value()) {
        // Left running, it would go on writing into the next export and past
        // the end of the run: stop it and give it a moment to clean up.
        exporter->cancelled = true;
        // The export counts as timed out even if it completes during these 10 seconds.
        waitUntil([&] { return outcome->has_value(); }, 10);
        fail("export " + name + " timed out");
        return std::nullopt;
    }
    if (const auto& error = **outcome) {
        fail("export " + name + ": " + error->message());
        return std::nullopt;
    }
    return seconds() - started;
}

void runExports(const Session& session) {
    const VantrelMeta& meta = session.meta;
    const EditorSettings settings = exportSettings(meta);
    const SmoothedPath smoothed = computeSmoothedPath(meta.cursorPositions, CursorPresetName::smooth);
    // The canvas size is worked out by the renderer from these same settings, so the size check
    // follows changes to padding or resolution.
    const CanvasDims dims = FrameRenderer(meta, settings).dims(Exporter::baseSize(settings.exportResolution));
    const double expected = lengthOf(piecesOf(settings, meta.duration));

    checkPreviewComposition(settings, session);

    const fs::path mp4 = outDir() / "export-test.mp4";
    if (const auto elapsed = exportRecording(settings, session, smoothed, mp4)) {
        const auto read = readMovieFacts(mp4);
        // An unreadable movie falls back to default facts and still goes through the checks below,
        // instead of ending the step.
        const MovieFacts facts = read ? read.value() : MovieFacts{};
        log(format("export mp4 ok in %.1fs: %.2fs (expected %.2fs) %dx%d (expected %dx%d) audio tracks %d fps %.1f",
                   *elapsed, facts.duration, expected, facts.width, facts.height, int(dims.canvasW), int(dims.canvasH),
                   facts.audioStreams, facts.fps));
        if (std::abs(facts.duration - expected) > 0.25)
            fail("export duration " + number(facts.duration) + " vs " + number(expected));
        if (facts.width != int(dims.canvasW) || facts.height != int(dims.canvasH))
            fail("export size " + sizeText(facts.width, facts.height) + " vs " +
                 sizeText(std::trunc(dims.canvasW), std::trunc(dims.canvasH)));
        if (facts.audioStreams != 1)
            fail("export has " + std::to_string(facts.audioStreams) + " audio tracks (want 1: voice + clicks + music)");
        std::optional<VideoFrame> frame;
        if (auto grabber = FrameGrabber::open(mp4.string())) frame = grabber.value()->frameAt(onGrid(1.5));
        if (frame && !frame->image.isNull()) writePNG(frame->image, "export-test-frame-1.5s");
        else fail("export frame at 1.5s unreadable");
    }

    // The GIF keeps every timing setting of the MP4 and differs only in its format and in having
    // no music.
    EditorSettings gifSettings = settings;
    gifSettings.exportFormat = ExportFormat::gif;
    gifSettings.musicTrack = MusicTrack::none;
    const fs::path gif = outDir() / "export-test.gif";
    if (const auto elapsed = exportRecording(gifSettings, session, smoothed, gif)) {
        // The flag is passed where videoPackets is needed, as Perf::videoFrameCount does too.
        const auto read = readMovieFacts(gif, true);
        if (!read) {
            fail("gif unreadable");
            return;
        }
        const MovieFacts& facts = read.value();
        std::error_code ec;
        const auto bytes = fs::file_size(gif, ec);
        // A file size that cannot be read is logged as 0 KB and is no failure by itself.
        const long long kb = ec ? 0 : static_cast<long long>(bytes / 1024);
        log(format("export gif ok in %.1fs: %lld frames %dx%d %lld KB", *elapsed,
                   static_cast<long long>(facts.videoPackets), facts.width, facts.height, kb));
        if (facts.videoPackets <= 9) fail("gif has " + std::to_string(facts.videoPackets) + " frames");
        // The longer side may be at most 960 pixels; a zero width means no picture was found.
        if (facts.width == 0 || std::max(facts.width, facts.height) >= 961)
            fail("gif size " + std::to_string(facts.width) + "x" + std::to_string(facts.height));
    }
}

}  // namespace vantrel::SnapshotHarness
