// One edit on a large project: a step of a zoom-marker drag on a three-hour
// recording with 1,000 clips, 500 markers, 2,000 captions and 10,000
// transcript words. Timed: the operation with the store's change reaction and
// the debounced save firing (main thread), plus the save's serialisation of
// the whole edit (what the writer does before it touches the disk). The
// writer's whole run, with the write to disk, is shown apart. Last line:
// editor_edit_ms=<median>.
#include "Editor/Store/EditorStore.h"
#include "Support/BigProject.h"
#include "Editor/Store/ProjectEncoder.h"
#include "Platform/Core/Scheduler.h"
#include "Platform/Core/SettingsStore.h"
#include "Support/Timing.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace vantrel;
using namespace vantrel::bench;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    const VantrelMeta meta = bench::bigMeta();
    if (!bench::bigEdit().save(folder)) return 1;

    VirtualScheduler clock;
    SettingsStore prefs(dir.filePath("prefs.ini"));
    EditorServices services;
    services.scheduler = &clock;
    services.settingsStore = &prefs;
    EditorStore store(Session{folder, meta, {}}, services);
    store.setTranscriptWords(bench::bigTranscript());

    const ZoomMarker initial = store.settings().zoomMarkers[250];
    // The writer's serialisation, timed here on the main thread with an encoder
    // of its own (which has seen the edit before, as the writer has).
    ProjectEncoder encoder;
    encoder.encode(store.settings());
    std::vector<double> edits, serialise, writes;
    store.beginGesture();
    for (int i = 0; i < 60; ++i) {
        const auto t0 = Clock::now();
        store.dragMarker(initial.id, EditorStore::MarkerDrag::move, initial, (i % 10) * 0.05);
        clock.advance(EditorStore::saveDelay);  // the debounced save fires: copy and hand over
        const auto t1 = Clock::now();
        store.waitForSaves();  // the writer's own run (encoding and writing), on the same core
        const auto t2 = Clock::now();
        const auto text = encoder.encode(store.settings());
        const auto t3 = Clock::now();
        if (!text || text->empty()) return 1;
        edits.push_back(ms(t1 - t0));
        writes.push_back(ms(t2 - t1));
        serialise.push_back(ms(t3 - t2));
    }
    store.endGesture();

    std::vector<double> total;
    for (size_t i = 0; i < edits.size(); ++i) total.push_back(edits[i] + serialise[i]);
    std::printf("project_json_bytes=%zu\n", Json(store.settings()).dump().size());
    std::printf("edit_and_reaction_ms=%.3f (median of %zu)\n", median(edits), edits.size());
    std::printf("save_serialisation_ms=%.3f\n", median(serialise));
    std::printf("writer_run_ms=%.3f (encoding and the atomic write to disk, off the main thread)\n", median(writes));
    std::printf("editor_edit_ms=%.3f\n", median(total));
    return 0;
}
