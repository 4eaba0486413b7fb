// The application's windows in many states, pictured through one editor store
// on the synthetic recording, with checks that the edits the states need
// really took effect.
#include "Editor/Store/EditorStore.h"
#include "Library/Library.h"
#include "Library/SessionThumbnails.h"
#include "Snapshot/AISnapshots.h"
#include "Snapshot/SnapshotCapture.h"
#include "Snapshot/SnapshotHarness.h"
#include "Snapshot/SnapshotScenes.h"
#include "Snapshot/SnapshotServices.h"
#include "Snapshot/SnapshotSteps.h"
#include "Snapshot/SnapshotText.h"

#include <QtWidgets/QWidget>

#include <sstream>

namespace vantrel::SnapshotHarness {

namespace {

// prepare runs before view, since the widget is built from the state prepare leaves in the stores.
// capture takes over the finished widget.
void draw(const SnapshotScenes::Scene& scene) {
    scene.prepare();
    auto view = scene.view();
    QSize size = scene.size;
    // Grows each side on its own: 600 x 50 with a hint of 640 x 40 becomes 640 x 50.
    if (scene.growToFit) size = size.expandedTo(view->sizeHint());
    capture(std::move(view), size, scene.name);
}

std::string yes(bool v) { return v ? "true" : "false"; }

}  // namespace

// Runs the scene lists on one store, so their order matters: later lists start from the edits and
// view state of earlier ones. Failures are recorded along the way and the remaining scenes still
// run.
void renderWindows(const Session& session) {
    auto store = std::make_unique<EditorStore>(session, editorServices());
    auto ready = [&] { return store->pathsReady() && !store->thumbnails().empty() && !store->waveform().empty(); };
    waitUntil(ready, 30);
    // Asked again because the wait can also end at its 30 s limit.
    const bool isReady = ready();
    log("editor media ready=" + yes(isReady) + " paths=" + yes(store->pathsReady()) + " thumbs=" +
        std::to_string(store->thumbnails().size()) + " waveform=" + std::to_string(store->waveform().size()) +
        " markers=" + std::to_string(store->settings().zoomMarkers.size()));
    if (!isReady) fail("editor media did not load in 30s");

    // The home window shows a poster per recording: make the missing ones now.
    const auto& sessions = Library::shared().sessions();
    int posters = 0;
    // imageNow runs only when no cached poster exists.
    for (const Session& s : sessions)
        if (SessionThumbnails::cached(s) || SessionThumbnails::imageNow(s)) ++posters;
    log("home posters: " + std::to_string(posters) + "/" + std::to_string(sessions.size()));

    // The synthetic button is drawn pressed from 3.4 to 3.7 s, so the scenes start on a frame that
    // shows it.
    store->seek(3.55);
    for (const auto& scene : SnapshotScenes::all(*store)) draw(scene);

    const auto& s = store->settings();
    const auto& pieces = store->clock().pieces;
    // The length after edits is where the last piece ends: one starting at 6 s and 4 s long gives
    // 10 s.
    const double output = pieces.empty() ? 0 : pieces.back().outStart + pieces.back().outLen;
    log("after scenes: cuts=" + std::to_string(s.cutPoints.size()) +
        " removed=" + std::to_string(s.removedRanges.size()) + " captions=" + std::to_string(s.captions.size()) +
        " music=" + std::string(rawValue(s.musicTrack)) + " output=" + SnapshotText::format("%.2f", output) + "s");
    // These checks come after the whole first list, and rely on its scenes leaving one removed
    // range and the caption text below.
    if (s.removedRanges.size() != 1) {
        std::vector<std::string> ranges;
        for (const auto& r : s.removedRanges)
            ranges.push_back("(" + SnapshotText::number(r.start) + ", " + SnapshotText::number(r.end) + ")");
        fail("cut clip not recorded (removedRanges=" + SnapshotText::list(ranges) + ")");
    }
    if (s.captions.empty() || s.captions.front().text != "Pick main, hit Deploy") fail("caption edit not recorded");
    if (!store->canUndo()) fail("edits did not reach the undo history");

    for (const auto& [preset, scene] : SnapshotScenes::themed(*store)) {
        Theme::shared().apply(preset);
        draw(scene);
    }
    // The themed scenes change the shared theme, so it is set back before the Studio scenes.
    Theme::shared().apply(Theme::Preset::vezar);

    for (const auto& scene : SnapshotScenes::studio(*store)) draw(scene);
    store->setShowShortcuts(false);

    // The AI scenes picture the result of this pass, so they are skipped when it fails.
    if (AISnapshots::applyCanned(*store)) {
        // A cut count of -1 in the log means there is no report, or one without an array under
        // "cuts".
        const auto& report = store->aiReport();
        const auto cuts =
            report && report->contains("cuts") && (*report)["cuts"].is_array() ? int((*report)["cuts"].size()) : -1;
        const auto& after = store->settings();
        log("ai store pass: removed=" + std::to_string(after.removedRanges.size()) + " overlays=" +
            std::to_string(after.overlays.size()) + " captions=" + std::to_string(after.captions.size()) +
            " report cuts=" + std::to_string(report ? cuts : -1));
        if (!report) fail("ai pass left no report");
        for (const auto& scene : SnapshotScenes::ai(*store)) draw(scene);
        failAll(AISnapshots::checkTranscript(*store));
    } else {
        fail("ai canned pass on the store failed");
    }

    store->setShowShortcuts(false);
    store->pause();
    store.reset();
}

}  // namespace vantrel::SnapshotHarness
