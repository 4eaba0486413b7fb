// Opening a recording, the settings with undo and redo, and saving the project.
#include "EditorTestSupport.h"

#include "Editor/Store/ProjectEncoder.h"
#include "Editor/Store/ProjectWriter.h"
#include "EditorEngine/FrameRenderer.h"
#include "Timeline/SmoothedPath.h"

#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vantrel::test {
namespace {

// Gives the raw text, so the kept copy of a broken project can be compared without parsing it.
std::string fileText(const fs::path& file) {
    std::string out;
    readWholeFile(file, out);
    return out;
}

// Reads through the settings' own loader, so a comparison shows what the next opening would get
// from disk.
EditorSettings savedProject(const fs::path& folder) { return EditorSettings::load(folder).settings; }

TEST(EditorOpen, ProjectFileDecidesBetweenStoredAndFreshSettings) {
    {
        SCOPED_TRACE("no project: fresh settings from the take");
        Fixture f;
        auto store = f.open();
        const auto& s = store->settings();
        // The end comes from the sample take's duration of 10 s.
        EXPECT_EQ(s.trimEnd, 10);
        // Stops here when there are no markers, since the loop below would pass without checking
        // anything.
        ASSERT_FALSE(s.zoomMarkers.empty());
        for (const auto& m : s.zoomMarkers) {
            EXPECT_TRUE(m.id.starts_with("auto-"));
            EXPECT_EQ(m.amount, 1.5);
        }
        EXPECT_TRUE(s.autoZoomEnabled);
        EXPECT_TRUE(s.syntheticCursor);
        EXPECT_EQ(s.cursorSmoothing, CursorPresetName::smooth);
        EXPECT_FALSE(s.webcamEnabled);
        EXPECT_FALSE(fs::exists(f.folder / "project.json")) << "fresh settings are not written at opening";
    }
    {
        SCOPED_TRACE("an empty object: the defaults, used as they are");
        Fixture f;
        // A readable file wins even when it names no setting: nothing is filled in from the take,
        // and no copy is set aside.
        f.writeProject("{}");
        auto store = f.open();
        EXPECT_EQ(store->settings(), EditorSettings{});
        EXPECT_FALSE(fs::exists(f.folder / "project.json.bak"));
    }
    {
        SCOPED_TRACE("a truncated file: fresh settings, the original kept aside before any save");
        Fixture f;
        // The text breaks off inside a marker's key, so it cannot be parsed as a whole although
        // its first value is complete.
        const std::string broken = R"({"padding": 12, "zoomMarkers": [{"id": "a", "ti)";
        f.writeProject(broken);
        auto store = f.open();
        EXPECT_EQ(store->settings().trimEnd, 10);
        EXPECT_TRUE(store->settings().autoZoomEnabled);
        // Checked before closing, so the copy must have been made while opening. Closing then puts
        // a valid project in place of the broken one.
        EXPECT_EQ(fileText(f.folder / "project.json.bak"), broken);
        EXPECT_TRUE(store->close());
        EXPECT_EQ(savedProject(f.folder), store->settings());
        EXPECT_EQ(fileText(f.folder / "project.json.bak"), broken) << "the kept copy survives the save";
    }
    {
        SCOPED_TRACE("pointer drawn into the video, a webcam named but missing, no events");
        Fixture f;
        f.meta.cliCursorBaked = true;
        // The metadata's name alone switches the webcam setting on. Whether there is a video, and
        // so whether the tool is offered, depends on the file, which this fixture never writes.
        f.meta.webcam = "webcam.mov";
        f.meta.clickTimestamps.clear();
        f.meta.clickPositions.clear();
        auto store = f.open();
        EXPECT_FALSE(store->settings().syntheticCursor);
        EXPECT_TRUE(store->settings().webcamEnabled);
        EXPECT_FALSE(store->settings().autoZoomEnabled);
        EXPECT_FALSE(store->hasWebcamVideo());
        auto tools = store->availableTools();
        EXPECT_EQ(tools.size(), 10u);
        EXPECT_EQ(std::count(tools.begin(), tools.end(), EditorTool::webcam), 0);
    }
}

// The take's zoom marks in a fresh edit: markers as if placed by hand at each
// mark, aimed where the pointer was, beside the automatic ones and kept when
// automatic zoom is switched off and on. The sample take's pointer moves along
// x (0.2 + 0.05 per tenth of a second, 0.3 down); its clicks at 2 s and 6 s
// give automatic zooms over 1.6–4.1 s and 5.6–8.1 s, which are cut back
// around the marks' zooms.
TEST(EditorOpen, AFreshEditZoomsWhereTheTakeWasMarked) {
    // Expected marker, with time and duration in seconds and x and y as fractions of the picture.
    struct Want {
        std::string id;  // "auto-" for an automatic marker
        double time, duration, amount, x, y;
    };
    const Want auto1{"auto-", 1.6, 2.5, 1.5, 0.25, 0.3}, auto2{"auto-", 5.6, 2.5, 1.5, 0.7, 0.6},
        cut2{"auto-", 5.6, 2.4, 1.5, 0.7, 0.6};
    // A mark's zoom lasts 5 s unless the take ends first: from 9.05 only 0.95 s remain. Its aim is
    // interpolated between pointer samples: at 2.708 the neighbours are 0.55 (2.7 s) and 0.6 (2.8
    // s), giving 0.554. A mark at 8 shortens the second automatic zoom to 5.6–8, or 2.4 s. A mark
    // at 6.5 would leave it 0.9 s, so it is dropped. Marks do not cut each other: those at 6.5 and
    // 6.52 both run to the end.
    struct Case {
        std::string name;
        std::vector<double> marks;
        bool clicks;
        std::vector<Want> want;
        bool automatic;
    } cases[] = {
        {"marks only", {2.708}, false, {{"mark-1", 2.708, 5, 1.3, 0.554, 0.3}}, false},
        {"marks with clicks", {9.05}, true, {auto1, auto2, {"mark-1", 9.05, 0.95, 1.3, 0.225, 0.3}}, true},
        {"a mark before an automatic zoom ends", {8}, true, {auto1, cut2, {"mark-1", 8, 2, 1.3, 0.2, 0.3}}, true},
        // What is left before them is under a second.
        {"marks inside an automatic zoom",
         {6.5, 6.52},
         true,
         {auto1, {"mark-1", 6.5, 3.5, 1.3, 0.45, 0.3}, {"mark-2", 6.52, 3.48, 1.3, 0.46, 0.3}},
         true},
    };
    auto expectMarkers = [](const std::vector<ZoomMarker>& got, const std::vector<Want>& want) {
        // A failed assertion leaves only this lambda, which is enough to keep the loop from
        // indexing past a shorter list.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            if (want[i].id == "auto-") EXPECT_TRUE(got[i].id.starts_with("auto-")) << got[i].id;
            else EXPECT_EQ(got[i].id, want[i].id);
            EXPECT_NEAR(got[i].time, want[i].time, 1e-9);
            EXPECT_NEAR(got[i].duration, want[i].duration, 1e-9);
            EXPECT_EQ(got[i].amount, want[i].amount);
            EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
            EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.meta.zoomTimestamps = c.marks;
        // The two lists describe the same clicks, so they are emptied together.
        if (!c.clicks) {
            f.meta.clickTimestamps.clear();
            f.meta.clickPositions.clear();
        }
        auto store = f.open();
        // A copy, not a reference: the toggles below change the store's own list.
        const auto fresh = store->settings().zoomMarkers;
        expectMarkers(fresh, c.want);
        EXPECT_EQ(store->settings().autoZoomEnabled, c.automatic);
        // Opening writes no project, so this second store works the markers out again from the
        // take instead of loading them.
        EXPECT_EQ(f.open()->settings().zoomMarkers.at(c.want.size() - 1).id, fresh.back().id)
            << "a mark's marker is named the same in every fresh edit";

        // What automatic zoom must leave alone: the markers whose id lacks the automatic prefix.
        std::vector<ZoomMarker> marked;
        std::copy_if(fresh.begin(), fresh.end(), std::back_inserter(marked),
                     [](const ZoomMarker& m) { return !m.id.starts_with("auto-"); });
        if (c.automatic) {
            store->toggleAutoZoom();
            EXPECT_EQ(store->settings().zoomMarkers, marked) << "automatic zoom off keeps the marks' markers";
            // Switching back on must rebuild the same shortened or dropped zooms around the marks,
            // not the full-length ones.
            store->toggleAutoZoom();
            expectMarkers(store->settings().zoomMarkers, c.want);
        } else {
            // Here automatic zoom starts off, so the first call turns it on. With no clicks there
            // is nothing to add, and the second call must not take the mark's marker away.
            store->toggleAutoZoom();
            store->toggleAutoZoom();
            EXPECT_EQ(store->settings().zoomMarkers, marked);
        }
        EXPECT_TRUE(store->close());
        EXPECT_EQ(savedProject(f.folder).zoomMarkers, store->settings().zoomMarkers);
    }
}

// Opening alone writes nothing, so it is `close` that stores the fresh settings, even with no edit
// and no save pending.
TEST(EditorOpen, OpeningAndClosingWithoutAnEditLeavesAProject) {
    Fixture f;
    auto store = f.open();
    EXPECT_TRUE(store->close());
    EXPECT_EQ(savedProject(f.folder), store->settings());
}

TEST(EditorOpen, ToolsLabelsAndTheFormatLabel) {
    EXPECT_FALSE(parse<EditorTool>("Zoom"));
    // `export` is a C++ keyword, hence the underscore in the enumerator; the text form has none.
    EXPECT_EQ(parse<EditorTool>("export"), EditorTool::export_);
    EXPECT_EQ(label(EditorTool::ai), "AI Edit");
    EXPECT_EQ(symbol(EditorTool::overlays), "sparkles.rectangle.stack");

    Fixture f;
    auto store = f.open();
    store->edit([](EditorSettings& s) {
        s.exportResolution = ExportResolution::p4k;
        s.exportFormat = ExportFormat::gif;
    });
    EXPECT_EQ(store->formatLabel(), "4K \u00B7 GIF");
    store->edit([](EditorSettings& s) {
        s.exportResolution = ExportResolution::p720;
        s.exportFormat = ExportFormat::mp4;
    });
    EXPECT_EQ(store->formatLabel(), "720p \u00B7 MP4");
}

TEST(EditorSettingsChanges, TheClockFollowsEveryAssignmentAndSpeedHasAFloor) {
    Fixture f;
    auto store = f.open();
    EXPECT_EQ(store->clock().outputLength(), 10);
    // The revision counts assignments, not differences, so assigning equal settings still raises
    // it by one.
    const auto rev = store->settingsRevision();
    store->setSettings(store->settings());
    EXPECT_EQ(store->settingsRevision(), rev + 1);
    // Cutting out seconds 2 to 4 leaves 8 of the 10. The undo must refresh the clock as well, or
    // it would go on reporting 8.
    store->edit([](EditorSettings& s) { s.removedRanges = {{2, 4}}; });
    EXPECT_EQ(store->clock().outputLength(), 8);
    store->undo();
    EXPECT_EQ(store->clock().outputLength(), 10);

    // NaN is in the list because every ordering comparison with it is false, so a floor can let it
    // through depending on how it is written. The check is on the clock's speed, not on the stored
    // setting.
    for (double speed : {0.0, -2.0, std::nan(""), 0.1}) {
        SCOPED_TRACE(speed);
        store->edit([speed](EditorSettings& s) { s.playbackSpeed = speed; });
        EXPECT_EQ(store->clock().speed, 0.25);
    }
}

TEST(EditorSettingsChanges, EqualChangesAreSilent) {
    Fixture f;
    auto store = f.open();
    QSignalSpy settingsSpy(store.get(), &EditorStore::settingsChanged);
    QSignalSpy toolSpy(store.get(), &EditorStore::toolChanged);
    const auto rev = store->settingsRevision();

    // A setter given the current value stops early: no signal, no revision, no timer and no undo
    // step. A whole assignment of equal settings, further down, is quiet only towards listeners.
    store->setSpeed(store->settings().playbackSpeed);
    EXPECT_EQ(settingsSpy.count(), 0);
    EXPECT_EQ(store->settingsRevision(), rev);
    EXPECT_EQ(f.clock.pendingCount(), 0) << "no save was scheduled";
    EXPECT_FALSE(store->canUndo());

    store->setSettings(store->settings());
    EXPECT_EQ(settingsSpy.count(), 0);
    EXPECT_EQ(store->settingsRevision(), rev + 1);
    EXPECT_EQ(f.clock.pendingCount(), 1) << "an equal assignment still restarts the save";

    store->setTool(store->tool());
    EXPECT_EQ(toolSpy.count(), 0);
    store->setTool(EditorTool::music);
    EXPECT_EQ(toolSpy.count(), 1);
    // A real change does signal, which also shows that the zero counts above did not come from a
    // spy that hears nothing.
    store->setSpeed(2);
    EXPECT_EQ(settingsSpy.count(), 1);
}

TEST(EditorUndo, HistoryHoldsTheLast120Steps) {
    Fixture f;
    auto store = f.open();
    const EditorSettings original = store->settings();
    // The speeds run from 1.01 to 2.21. Each edit stores the state before it, so the 121st pushes
    // out the oldest one, the original settings, and undoing everything ends at 1.01.
    for (int i = 1; i <= 121; ++i) store->setSpeed(1 + i * 0.01);
    EXPECT_EQ(store->undoDepth(), 120);
    int undos = 0;
    while (store->canUndo()) {
        store->undo();
        ++undos;
    }
    EXPECT_EQ(undos, 120);
    EXPECT_DOUBLE_EQ(store->settings().playbackSpeed, 1.01) << "the state before the first edit is gone";
    EXPECT_NE(store->settings(), original);
    EXPECT_EQ(store->redoDepth(), 120);

    store->undo();  // nothing left: nothing happens
    EXPECT_DOUBLE_EQ(store->settings().playbackSpeed, 1.01);

    store->redo();
    EXPECT_DOUBLE_EQ(store->settings().playbackSpeed, 1.02);
    EXPECT_TRUE(store->canRedo());
    // The step stored here is the current 1.02, so the undo below returns to that and not to 2.21.
    store->setSpeed(4);
    EXPECT_FALSE(store->canRedo()) << "a new edit drops what was undone";
    store->undo();
    EXPECT_DOUBLE_EQ(store->settings().playbackSpeed, 1.02);
}

TEST(EditorUndo, GesturesBecomeOneStep) {
    Fixture f;
    auto store = f.open();
    const double before = store->settings().trimStart;
    // The snapshot is taken here, and the setters inside the gesture add no steps of their own.
    // `endGesture` turns the snapshot into one step, so a single undo goes from 3 straight back to
    // the start.
    store->beginGesture();
    store->setTrimStart(1);
    store->beginGesture();  // a second begin keeps the first snapshot
    store->setTrimStart(2);
    store->setTrimStart(3);
    store->endGesture();
    EXPECT_EQ(store->undoDepth(), 1);
    store->endGesture();  // no gesture open: nothing
    EXPECT_EQ(store->undoDepth(), 1);
    store->undo();
    EXPECT_EQ(store->settings().trimStart, before);

    // The undo above emptied the history, so a depth of 0 means this gesture added nothing. What
    // counts is the state at the end compared with the snapshot, not whether a setter ran.
    store->beginGesture();
    store->setTrimStart(2);
    store->setTrimStart(before);
    store->endGesture();
    EXPECT_EQ(store->undoDepth(), 0) << "a gesture that ends where it began adds no step";
}

TEST(EditorUndo, UndoingAMarkerClearsItsSelection) {
    Fixture f;
    auto store = f.open();
    store->toggleAddingZoom();
    // In adding mode a click on the preview places a marker and selects it. The undo removes that
    // marker, so a selection left behind would name one that no longer exists.
    store->previewClick(0.4, 0.4);
    ASSERT_TRUE(store->selectedMarkerID());
    store->undo();
    EXPECT_FALSE(store->selectedMarkerID());
}

TEST(EditorSaving, DebouncedSaveWritesOnceAfterTheLastChange) {
    Fixture f;
    auto store = f.open();
    QSignalSpy saved(store.get(), &EditorStore::projectSaved);
    store->setSpeed(2);
    // Virtual time moves only through `advance`. Settling before the check gives a save started
    // too early the chance to show up, so the missing file means something.
    f.clock.advance(0.399);
    settle(*store);
    EXPECT_FALSE(fs::exists(f.folder / "project.json")) << "not yet at 399 ms";
    f.clock.advance(0.001);
    settle(*store);
    EXPECT_EQ(savedProject(f.folder).playbackSpeed, 2) << "written at 400 ms";
    EXPECT_EQ(saved.count(), 1);

    // A drag of many steps, each within the countdown of the one before.
    store->beginGesture();
    // The drag lasts 4 s, ten times the 0.4 s countdown, but each step restarts it and none
    // completes. The last value is 39 × 0.1 = 3.9. The spy still holds the earlier save, so one
    // more write makes two.
    for (int i = 0; i < 40; ++i) {
        store->setTrimStart(i * 0.1);
        f.clock.advance(0.1);
    }
    store->endGesture();
    f.clock.advance(0.4);
    settle(*store);
    EXPECT_EQ(saved.count(), 2) << "a burst of edits gives one write";
    EXPECT_DOUBLE_EQ(savedProject(f.folder).trimStart, 3.9);
}

TEST(EditorSaving, ClosingRightAfterAnEditWritesIt) {
    Fixture f;
    auto store = f.open();
    store->setSpeed(3);
    // Short of the 0.4 s countdown, so the timer has not fired and `close` has to do the write
    // itself.
    f.clock.advance(0.1);
    EXPECT_TRUE(store->close());
    EXPECT_EQ(savedProject(f.folder).playbackSpeed, 3);

    // A store that goes away with a save pending still writes it.
    store->setSpeed(1.5);
    store.reset();
    EXPECT_EQ(savedProject(f.folder).playbackSpeed, 1.5);
}

TEST(EditorSaving, AFailedSaveIsReportedRetriedAndLosesNothing) {
    // Two ways to make the write fail: no folder to write into, or a non-empty folder where the
    // file belongs.
    for (bool replaceWithFolder : {false, true}) {
        SCOPED_TRACE(replaceWithFolder ? "project.json is a folder" : "the recording folder is gone");
        Fixture f;
        auto store = f.open();
        if (replaceWithFolder) fs::create_directories(f.folder / "project.json" / "x");
        else fs::remove_all(f.folder);

        store->setSpeed(2);
        f.clock.advance(0.4);
        settle(*store);
        ASSERT_TRUE(store->saveError());
        EXPECT_EQ(store->settings().playbackSpeed, 2) << "the edit stays in memory";
        EXPECT_FALSE(store->close()) << "closing is told the edit is not on disk";

        // Removes the obstacle only. The retry comes from the edit that follows, which also shows
        // that a store whose `close` failed can still be used.
        if (replaceWithFolder) fs::remove_all(f.folder / "project.json");
        else fs::create_directories(f.folder);
        store->setSpeed(2.5);
        f.clock.advance(0.4);
        settle(*store);
        EXPECT_FALSE(store->saveError()) << "the next change tries again";
        EXPECT_EQ(savedProject(f.folder).playbackSpeed, 2.5);
    }
}

TEST(EditorSaving, WritesHappenInTheOrderAsked) {
    TempDir dir;
    // Declared before the writer so that they outlive it. The callback locks because it may run on
    // another thread; the inner scope ends the writer before the list is read without the lock.
    std::vector<uint64_t> finished;
    std::mutex m;
    {
        ProjectWriter writer(dir.path(), [&](uint64_t ticket, const ProjectWriter::Outcome&) {
            std::lock_guard lock(m);
            finished.push_back(ticket);
        });
        for (int i = 1; i <= 50; ++i) {
            EditorSettings s;
            // The number marks each write, so the file shows which one came last. How many
            // callbacks arrive is not checked, only that tickets never go backwards and end at 50.
            s.padding = i;
            writer.enqueue(s);
        }
        writer.drain();
        EXPECT_EQ(EditorSettings::load(dir.path()).settings.padding, 50);
    }
    EXPECT_TRUE(std::is_sorted(finished.begin(), finished.end()));
    EXPECT_EQ(finished.back(), 50u);

    // The final flush comes after a debounced write already under way.
    Fixture f;
    auto store = f.open();
    store->setSpeed(2);
    f.clock.advance(0.4);  // handed to the writer
    store->setSpeed(3);
    EXPECT_TRUE(store->flushSave());
    EXPECT_EQ(savedProject(f.folder).playbackSpeed, 3);
    // Gives the older write, with speed 2, time to finish. If it could land after the flush, the
    // second reading would find 2.
    settle(*store);
    EXPECT_EQ(savedProject(f.folder).playbackSpeed, 3);
}

TEST(EditorSaving, QuickEncodingGivesTheSameTextAsTheWholeRecord) {
    EditorSettings s;
    // The quoted `"captions":[]`, like the overlay title below, looks like a key with an empty
    // list. It would mislead an encoder that finds its lists by searching the text.
    s.captions = {{"c1", 1, 2, "say \"captions\":[] here", std::vector<CaptionWord>{{"say", 1, 1.2}}},
                  {"c2", 3, 4, "plain", std::nullopt}};
    s.cutPoints = {1.5, 3.25};
    s.removedRanges = {{1.5, 2}};
    s.speedRanges = {{"user-1", 3, 4, 2}};
    s.zoomMarkers = {{"auto-1", 0.5, 2, 1.5, 0.2, 0.3}};
    s.overlays = {sample(OverlayKind::callout)};
    s.overlays[0].title = "\"zoomMarkers\":[]";
    s.crop = CropRect{0.1, 0.1, 0.5, 0.5};
    s.webcamX = 0.3;
    s.webcamY = 0.7;
    // One encoder serves every call, so text remembered from an earlier call can leak into a later
    // one. The whole record, dumped afresh, is the reference each time.
    ProjectEncoder encoder;
    EXPECT_EQ(encoder.encode(s), Json(s).dump());
    // Each list changed on its own, then all back: the cache never serves stale text.
    const auto original = s;
    s.captions[1].text = "changed";
    EXPECT_EQ(encoder.encode(s), Json(s).dump());
    s.zoomMarkers[0].x = 0.9;
    s.cutPoints.push_back(5);
    EXPECT_EQ(encoder.encode(s), Json(s).dump());
    // A list that becomes empty must lose its remembered text, here together with a change to a
    // plain value.
    s.overlays.clear();
    s.padding = 4;
    EXPECT_EQ(encoder.encode(s), Json(s).dump());
    EXPECT_EQ(encoder.encode(original), Json(original).dump());
    EXPECT_EQ(EditorSettings::fromJson(Json::parse(*encoder.encode(original))), original);

    // JSON has no way to write NaN, so encoding returns no text and fills in the error.
    s.speedRanges[0].speed = std::nan("");
    std::string error;
    EXPECT_FALSE(encoder.encode(s, &error));
    EXPECT_FALSE(error.empty());
}

TEST(EditorCursorPaths, OnlyTheNewestComputationReachesTheRenderer) {
    Fixture f;
    auto store = f.open();
    QSignalSpy ready(store.get(), &EditorStore::pathsReadyChanged);
    const CursorPresetName presets[] = {CursorPresetName::slow, CursorPresetName::snappy, CursorPresetName::smooth};
    // Each edit changes the preset and so outdates the computation before it. The last index gives
    // 29 % 3 = 2, `smooth`, and the renderer must hold exactly that path, in whatever order the
    // computations finish.
    for (int i = 0; i < 30; ++i) store->edit([&](EditorSettings& s) { s.cursorSmoothing = presets[i % 3]; });
    // Still false, since results arrive through posted events and none have been processed yet.
    EXPECT_FALSE(store->pathsReady());
    settle(*store);
    EXPECT_TRUE(store->pathsReady());
    EXPECT_EQ(store->renderer().smoothedPath(), computeSmoothedPath(f.meta.cursorPositions, presets[29 % 3]));
    EXPECT_FALSE(store->renderer().followPath());

    store->edit([](EditorSettings& s) {
        s.cursorFollow = true;
        s.aspectRatio = AspectRatio::vertical;
    });
    settle(*store);
    EXPECT_TRUE(store->renderer().followPath());
    // Comparing the count as well catches readiness that drops and comes back, which the flag
    // alone would hide.
    const auto readyChanges = ready.count();
    store->edit([](EditorSettings& s) { s.backgroundColor = "#000000"; });
    EXPECT_TRUE(store->pathsReady()) << "a colour does not recompute the paths";
    EXPECT_EQ(ready.count(), readyChanges);
}

}  // namespace
}  // namespace vantrel::test
