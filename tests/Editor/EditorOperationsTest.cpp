// The edit operations: clips, trims and speeds, zoom markers, crop and webcam,
// looks and backgrounds, music, captions, overlays and transcript words.
#include "EditorTestSupport.h"

#include "Editor/Playback/PreviewAudio.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// Compares each component on its own, so a failure names the side that is off. The 1e-12 tolerance
// absorbs rounding in rectangles that were recomputed, where the == used elsewhere would be too
// strict.
void expectRect(const CropRect& a, const CropRect& b) {
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
    EXPECT_NEAR(a.width, b.width, 1e-12);
    EXPECT_NEAR(a.height, b.height, 1e-12);
}

// Each test starts with a store freshly opened from its own Fixture. The store is declared after
// the fixture, so it is destroyed first. Unless a test changes f.meta, the recording lasts 10 s,
// which is where the clip, zoom and caption limits in the expectations come from.
struct EditorOps : ::testing::Test {
    Fixture f;
    std::unique_ptr<EditorStore> store;

    void SetUp() override { store = f.open(); }
    // Opens a second store from the same fixture. Tests call it after changing f.meta, so that the
    // new store starts from the changed duration.
    void reopen() { store = f.open(); }
    // Cut points at the given times, clips untouched otherwise.
    void splitAt(std::initializer_list<double> times) {
        // Splitting acts at the playhead, so each time needs a seek first. The playhead is left at
        // the last time given, and each split that takes effect adds its own undo step.
        for (double t : times) {
            store->seek(t);
            store->splitAtPlayhead();
        }
    }
};

// ---- clips --------------------------------------------------------------------------------

TEST_F(EditorOps, SplitOnlyWhereAClipCanBeSplit) {
    store->edit([](EditorSettings& s) {
        s.trimStart = 1;
        s.trimEnd = 9;
        s.removedRanges = {{6, 7}};
    });
    // No check follows directly. The final cutPoints comparison proves that this split added
    // nothing.
    store->splitAtPlayhead();  // at the trim start (the playhead opened there)
    // The rows build on each other. 1.04 and 8.96 lie 0.04 s inside the trims, and 6.5 lies in the
    // removed range. 3 is free and splits, which then makes 3.04 too close to a cut point, while 4
    // is a full second away and splits again.
    struct Row {
        double t;
        bool splits;
    } rows[] = {{1.04, false}, {8.96, false}, {6.5, false}, {3, true}, {3.04, false}, {4, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.t);
        const int before = store->undoDepth();
        store->seek(r.t);
        store->splitAtPlayhead();
        // A refused split must leave the history untouched as well, so the undo depth tells the
        // two outcomes apart.
        EXPECT_EQ(store->undoDepth(), before + (r.splits ? 1 : 0));
    }
    EXPECT_EQ(store->settings().cutPoints, (std::vector<double>{3, 4}));
}

TEST_F(EditorOps, CutRestoreAndTheirUndoSteps) {
    // Gives the clips 0-3, 3-6 and 6-10. Selecting the middle one moves the playhead to its
    // centre, (3 + 6) / 2 = 4.5.
    splitAt({3, 6});
    auto clips = store->segments();
    ASSERT_EQ(clips.size(), 3u);
    store->selectSegment(clips[1]);
    EXPECT_DOUBLE_EQ(store->currentTime(), 4.5);
    store->cutSelectedSegment();
    EXPECT_FALSE(store->selectedSegment());
    // A cut is stored as a removed range with exactly the clip's ends. The clip stays in
    // segments() and is flagged as removed, so it can be selected again and restored.
    EXPECT_EQ(store->settings().removedRanges, (std::vector<TimeRange>{{3, 6}}));
    EXPECT_TRUE(store->segments()[1].removed);

    const int depth = store->undoDepth();
    store->selectSegment(store->segments()[1]);
    store->cutSelectedSegment();  // already cut by exactly its range: drops and re-adds it
    // The settings end up equal to what they were, so no undo step is recorded, yet the selection
    // is cleared as after any other cut here.
    EXPECT_EQ(store->undoDepth(), depth);
    EXPECT_FALSE(store->selectedSegment());

    // Cutting cleared the selection, so the clip has to be picked again before Delete can act on
    // it.
    store->selectSegment(store->segments()[1]);
    store->deleteSelection();  // Delete on a cut clip restores it
    EXPECT_TRUE(store->settings().removedRanges.empty());

    // A removed range that does not match the clip's ends is not restored here.
    store->edit([](EditorSettings& s) { s.removedRanges = {{3.2, 5.5}}; });
    store->selectSegment(store->segments()[1]);
    store->restoreSelectedSegment();
    EXPECT_EQ(store->settings().removedRanges, (std::vector<TimeRange>{{3.2, 5.5}}));
    store->deleteSelection();  // nothing selected: nothing
    EXPECT_EQ(store->settings().removedRanges.size(), 1u);
}

TEST_F(EditorOps, ClipSpeeds) {
    splitAt({3, 6});
    store->selectSegment(store->segments()[1]);
    store->setSelectedSegmentSpeed(2);
    ASSERT_EQ(store->settings().speedRanges.size(), 1u);
    // A copy, because the next speed change replaces the range and its id is compared with this
    // one.
    const auto first = store->settings().speedRanges[0];
    EXPECT_TRUE(first.id.starts_with("user-"));
    EXPECT_EQ(store->selectedSegmentSpeed(), 2);
    EXPECT_TRUE(store->selectedSegment()) << "the selection stays";

    const int depth = store->undoDepth();
    store->setSelectedSegmentSpeed(2);  // same speed: a new range with a new id
    EXPECT_EQ(store->undoDepth(), depth + 1);
    EXPECT_NE(store->settings().speedRanges[0].id, first.id);

    // Speeds of 0.5 and 1 and an empty value all mean no speed-up: the range is dropped instead of
    // being stored with that speed. Setting 3 first makes sure there is a range to drop on each
    // pass.
    for (std::optional<double> slow : {std::optional<double>(0.5), std::optional<double>(1), std::optional<double>()}) {
        store->setSelectedSegmentSpeed(3);
        store->setSelectedSegmentSpeed(slow);
        EXPECT_TRUE(store->settings().speedRanges.empty());
        EXPECT_FALSE(store->selectedSegmentSpeed());
    }

    // A cut clip takes no speed.
    store->cutSelectedSegment();
    // The cut dropped the selection. Without selecting the clip again, the speed call would have
    // no target and the test would pass for the wrong reason.
    store->selectSegment(store->segments()[1]);
    store->setSelectedSegmentSpeed(2);
    EXPECT_TRUE(store->settings().speedRanges.empty());

    // The "1" key with no selection acts on the clip under the playhead.
    store->escape();
    // 7 lies in the clip 6-10, outside the cut clip 3-6. The stored range takes the clip's ends, 6
    // and 10, and not the playhead position.
    store->seek(7);
    store->setClipSpeedAtPlayhead(3);
    ASSERT_EQ(store->settings().speedRanges.size(), 1u);
    EXPECT_EQ(store->settings().speedRanges[0].speed, 3);
    EXPECT_EQ(store->settings().speedRanges[0].start, 6);
    EXPECT_EQ(store->settings().speedRanges[0].end, 10);
    // Clears whatever is selected so that the next call has to find its clip from the playhead at
    // 7.5.
    store->setSelectedSegment(std::nullopt);
    store->seek(7.5);
    store->setClipSpeedAtPlayhead(std::nullopt);
    EXPECT_TRUE(store->settings().speedRanges.empty());
}

TEST_F(EditorOps, TrimsKeepHalfASecond) {
    store->edit([](EditorSettings& s) { s.trimStart = 4; });
    store->setTrimEnd(2);
    EXPECT_DOUBLE_EQ(store->settings().trimEnd, 4.5);
    store->setTrimStart(20);
    EXPECT_DOUBLE_EQ(store->settings().trimStart, 4.0);
    // The single step is the edit at the top; neither setTrimEnd nor setTrimStart added one
    // outside a gesture.
    EXPECT_EQ(store->undoDepth(), 1) << "trims during a drag are live";

    store->seek(4.3);
    store->trimStartToPlayhead();  // 0.2 s before the end
    EXPECT_DOUBLE_EQ(store->settings().trimStart, 4.0);
    store->edit([](EditorSettings& s) {
        s.trimStart = 5;
        s.trimEnd = 9;
    });
    // The latest start allowed is 9 - 0.5 = 8.5, so a playhead at 8.8 is pulled back to it.
    store->seek(8.8);
    store->trimStartToPlayhead();
    EXPECT_DOUBLE_EQ(store->settings().trimStart, 8.5);
    // An end at 2 would fall before the start. The earliest end allowed is 8.5 + 0.5 = 9, which is
    // the value already there.
    store->seek(2);
    store->trimEndToPlayhead();
    EXPECT_DOUBLE_EQ(store->settings().trimEnd, 9.0);

    // The recording is now shorter than the minimum gap, so the latest start would be 0.3 - 0.5 =
    // -0.2. The start must stop at 0 and not go negative.
    f.meta.duration = 0.3;
    reopen();
    store->setTrimStart(5);
    EXPECT_EQ(store->settings().trimStart, 0);
}

// With clips 0-3, 3-6 and 6-10, checks how the key actions find their clip: from the playhead,
// from the current selection, or from a speed range.
TEST_F(EditorOps, KeysAtThePlayhead) {
    splitAt({3, 6});
    store->seek(10);  // exactly at the trim end: the last clip
    store->toggleCutAtPlayhead();
    EXPECT_EQ(store->settings().removedRanges, (std::vector<TimeRange>{{6, 10}}));
    EXPECT_EQ(store->currentTime(), 10);
    // Any point inside the clip will do: the same toggle that cut it from 10 restores it from 7.
    store->seek(7);
    store->toggleCutAtPlayhead();
    EXPECT_TRUE(store->settings().removedRanges.empty());

    store->selectSegment(store->segments()[0]);
    store->selectAdjacentClip(false);  // before the first: nothing
    EXPECT_EQ(store->selectedSegment()->start, 0);
    store->selectAdjacentClip(true);
    EXPECT_EQ(store->selectedSegment()->start, 3);
    // Without a selection the playhead decides where stepping begins.
    store->setSelectedSegment(std::nullopt);
    store->seek(10);
    store->selectAdjacentClip(true);  // past the last: the first clip
    EXPECT_EQ(store->selectedSegment()->start, 0);
    store->seek(7);
    store->setSelectedSegment(std::nullopt);
    // The range is not in the settings; its times alone are used. It covers just part of the clip
    // 6-10, and that whole clip gets selected.
    store->selectSpeedRange(SpeedRange{"s", 6.2, 8, 2});
    EXPECT_EQ(store->selectedSegment()->start, 6);
}

// A clip stays selected while crop, zoom placing, aiming and the shortcut list are opened in turn.
// Each Escape closes the open mode and leaves the selection alone; it takes one more Escape, with
// no mode open, to clear the selection.
TEST_F(EditorOps, EscapeDoesOneThingAtATime) {
    splitAt({3});
    store->selectSegment(store->segments()[0]);
    store->startCrop();
    store->escape();
    EXPECT_FALSE(store->cropping());
    EXPECT_TRUE(store->selectedSegment());
    store->toggleAddingZoom();
    store->escape();
    EXPECT_FALSE(store->addingZoom());
    store->toggleAim(0);
    store->escape();
    EXPECT_FALSE(store->aimingIndex());
    store->setShowShortcuts(true);
    store->escape();
    EXPECT_FALSE(store->showShortcuts());
    EXPECT_TRUE(store->selectedSegment());
    store->escape();
    EXPECT_FALSE(store->selectedSegment());
}

// ---- zoom markers -------------------------------------------------------------------------

TEST_F(EditorOps, PlacingAZoom) {
    store->edit([](EditorSettings& s) { s.zoomMarkers.clear(); });
    // A zoom is 5 s long where there is room and at least 0.3 s. At 9.9 just 0.1 s remains, so the
    // start moves back to 10 - 0.3 = 9.7. In a 0.2 s recording the start stops at 0 and the length
    // stays 0.3, past the end of the recording.
    struct Row {
        double duration, playhead, time, length;
    } rows[] = {{10, 9.9, 9.7, 0.3}, {10, 2, 2, 5}, {0.2, 0.1, 0, 0.3}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.playhead);
        f.meta.duration = r.duration;
        reopen();
        // A newly opened store comes with automatic markers, which would upset the count and the
        // index 0 used below.
        store->edit([](EditorSettings& s) { s.zoomMarkers.clear(); });
        store->seek(r.playhead);
        store->toggleAddingZoom();
        EXPECT_EQ(store->tool(), EditorTool::zoom);
        // The click places the marker at the playhead, selects it and ends the placing mode, so a
        // following click would not add another.
        store->previewClick(0.1, 0.9);
        ASSERT_EQ(store->settings().zoomMarkers.size(), 1u);
        const auto& m = store->settings().zoomMarkers[0];
        EXPECT_NEAR(m.time, r.time, 1e-9);
        EXPECT_NEAR(m.duration, r.length, 1e-9);
        EXPECT_EQ(m.amount, 1.3);
        EXPECT_EQ(store->selectedMarkerID(), m.id);
        EXPECT_FALSE(store->addingZoom());
    }
}

// While aiming, each click sets the target of the current marker and moves on to the next, seeking
// 0.2 s past its start: 1 + 0.2 = 1.2, then 1.5 + 0.2 = 1.7. The click on the last marker ends
// aiming.
TEST_F(EditorOps, AimingAndPlainClicks) {
    store->edit([](EditorSettings& s) {
        s.zoomMarkers = {{"a", 1, 2, 1.5, 0.5, 0.5}, {"b", 1.5, 2, 1.5, 0.5, 0.5}, {"c", 6, 1, 1.5, 0.5, 0.5}};
    });
    store->toggleAim(0);
    EXPECT_DOUBLE_EQ(store->currentTime(), 1.2);
    store->previewClick(0.1, 0.1);
    EXPECT_EQ(store->aimingIndex(), 1);
    EXPECT_DOUBLE_EQ(store->currentTime(), 1.7);
    store->previewClick(0.2, 0.2);
    store->previewClick(0.3, 0.3);
    EXPECT_FALSE(store->aimingIndex());
    EXPECT_EQ(store->settings().zoomMarkers[2].x, 0.3);

    // A plain click re-aims the first marker under the playhead only.
    store->seek(2);
    // At 2 both a (1-3) and b (1.5-3.5) are active, so the order in the list decides and b keeps
    // its 0.2.
    store->previewClick(0.9, 0.9);
    EXPECT_EQ(store->settings().zoomMarkers[0].x, 0.9);
    EXPECT_EQ(store->settings().zoomMarkers[1].x, 0.2);
    const int depth = store->undoDepth();
    // 5 falls between the end of b at 3.5 and the start of c at 6, so the click has no marker to
    // change and adds no undo step.
    store->seek(5);
    store->previewClick(0.4, 0.4);
    EXPECT_EQ(store->undoDepth(), depth);

    store->toggleAim(7);  // beyond the list: no seek, and the next click is a plain one
    EXPECT_EQ(store->aimingIndex(), 7);
    EXPECT_EQ(store->currentTime(), 5);
    store->toggleAim(7);
    EXPECT_FALSE(store->aimingIndex());
}

TEST_F(EditorOps, AutomaticMarkersComeAndGo) {
    store->toggleAutoZoom();  // fresh settings had them on
    EXPECT_FALSE(store->settings().autoZoomEnabled);
    EXPECT_TRUE(store->settings().zoomMarkers.empty());
    // A marker placed by hand while the automatic ones are off must survive turning them on again.
    store->seek(8);
    store->toggleAddingZoom();
    store->previewClick(0.5, 0.5);
    store->toggleAutoZoom();
    const auto& markers = store->settings().zoomMarkers;
    // More than one marker means that automatic ones came back beside the manual one. They are
    // merged in time order and not appended, and the "auto-" prefix of the id is what tells the
    // two kinds apart.
    EXPECT_GT(markers.size(), 1u);
    EXPECT_TRUE(std::is_sorted(markers.begin(), markers.end(),
                               [](const ZoomMarker& a, const ZoomMarker& b) { return a.time < b.time; }));
    EXPECT_EQ(
        std::count_if(markers.begin(), markers.end(), [](const ZoomMarker& m) { return !m.id.starts_with("auto-"); }),
        1);
}

TEST_F(EditorOps, AmountAndRemoval) {
    store->edit([](EditorSettings& s) { s.zoomMarkers = {{"a", 1, 2, 1.5, 0.5, 0.5}, {"b", 5, 2, 1.5, 0.5, 0.5}}; });
    // The amount is 1 + percent / 100 and never drops below 1: 150 gives 2.5, while -100 would
    // give 0 and -250 would give -1.5, so both end at 1.
    struct Row {
        double percent, amount;
    } rows[] = {{30, 1.3}, {0, 1}, {150, 2.5}, {-100, 1}, {-250, 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.percent);
        store->setMarkerAmount("a", r.percent);
        EXPECT_DOUBLE_EQ(store->settings().zoomMarkers[0].amount, r.amount);
    }
    // The selection is held by id and the aim by index. Removing a shifts b from index 1 to 0, so
    // the selection stays valid while the aim is dropped.
    store->setSelectedMarkerID("b");
    store->toggleAim(1);
    store->removeMarker("a");
    EXPECT_EQ(store->selectedMarkerID(), "b");
    EXPECT_FALSE(store->aimingIndex());
    store->deleteSelection();
    EXPECT_TRUE(store->settings().zoomMarkers.empty());
    EXPECT_FALSE(store->selectedMarkerID());
}

TEST_F(EditorOps, DraggingMarkersStopsAtNeighbours) {
    const std::vector<ZoomMarker> start{
        {"a", 1, 1, 1.5, 0.5, 0.5}, {"b", 4, 1, 1.5, 0.5, 0.5}, {"c", 7, 1, 1.5, 0.5, 0.5}};
    // Neighbours keep a gap of 0.05 s. Moving b right stops at 7 - 0.05 - 1 = 5.95, and stretching
    // its end stops at a length of 7 - 0.05 - 4 = 2.95. Resizing the start holds the end at 5, so
    // the shortest form starts at 5 - 0.3 = 4.7. The end of the recording needs no gap: c stops at
    // 10 - 1 = 9.
    struct Row {
        const char* id;
        EditorStore::MarkerDrag kind;
        double delta, time, length;
    } rows[] = {
        {"b", EditorStore::MarkerDrag::move, 5, 5.95, 1},       // against the later neighbour
        {"b", EditorStore::MarkerDrag::move, -5, 2.05, 1},      // against the earlier one's end
        {"a", EditorStore::MarkerDrag::move, -5, 0, 1},         // no earlier one
        {"c", EditorStore::MarkerDrag::move, 5, 9, 1},          // up to the end of the recording
        {"b", EditorStore::MarkerDrag::resizeEnd, -5, 4, 0.3},  // at least 0.3 s
        {"b", EditorStore::MarkerDrag::resizeEnd, 5, 4, 2.95},  // up to the next one
        {"b", EditorStore::MarkerDrag::resizeStart, 0.9, 4.7, 0.3},
        {"b", EditorStore::MarkerDrag::resizeStart, -5, 2.05, 2.95},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.id) + " " + std::to_string(r.delta));
        store->edit([&](EditorSettings& s) { s.zoomMarkers = start; });
        const auto initial = *std::find_if(start.begin(), start.end(), [&](auto& m) { return m.id == r.id; });
        store->beginGesture();
        // Both calls pass the marker as it was at the press, so a delta is the total distance from
        // there and replaces the earlier one instead of adding to it.
        store->dragMarker(r.id, r.kind, initial, r.delta / 2);
        store->dragMarker(r.id, r.kind, initial, r.delta);
        store->endGesture();
        const auto& m = *std::find_if(store->settings().zoomMarkers.begin(), store->settings().zoomMarkers.end(),
                                      [&](auto& x) { return x.id == r.id; });
        EXPECT_NEAR(m.time, r.time, 1e-9);
        EXPECT_NEAR(m.duration, r.length, 1e-9);
        // One undo has to take back both drag calls, because they ran inside the same gesture.
        store->undo();
        EXPECT_EQ(store->settings().zoomMarkers, start) << "one drag is one step";
    }
}

// Placing a zoom may overlap an existing one. A press without movement on
// either must leave both where they are (and add no undo step); a drag may
// still pull a marker out of the overlap but never deeper into it.
TEST_F(EditorOps, OverlappingMarkersStayPutOnAPlainPress) {
    const std::vector<ZoomMarker> start{
        {"a", 2, 3, 1.5, 0.5, 0.5}, {"b", 4, 2, 1.5, 0.5, 0.5}, {"short", 8, 0.2, 1.5, 0.5, 0.5}};
    using K = EditorStore::MarkerDrag;
    store->edit([&](EditorSettings& s) { s.zoomMarkers = start; });
    const int depth = store->undoDepth();
    // The settings need no reset between passes, since each pass checks that nothing changed.
    // "short" is included because its 0.2 s is below the 0.3 s minimum, and a press alone must not
    // stretch it.
    for (const auto& m : start) {
        for (K kind : {K::move, K::resizeStart, K::resizeEnd}) {
            SCOPED_TRACE(m.id + " " + std::to_string(int(kind)));
            store->beginGesture();
            store->dragMarker(m.id, kind, m, 0);
            store->endGesture();
            EXPECT_EQ(store->settings().zoomMarkers, start);
            EXPECT_EQ(store->undoDepth(), depth);
        }
    }
    // Here a spans 2-5 and b spans 4-6. The usual limit for moving a right would be 4 - 0.05 - 3 =
    // 0.95, left of where it already is, so its current start of 2 becomes the limit. In the same
    // way a's end cannot grow past its present length of 3. The short marker would become 0.25 s
    // long and is raised to 0.3.
    struct Row {
        const char* id;
        K kind;
        double delta, time, length;
    } rows[] = {
        {"b", K::move, 1, 5, 2},   // away from the overlap
        {"b", K::move, -1, 4, 2},  // not deeper into it
        {"a", K::move, -1, 1, 3},  // away, to the left
        {"a", K::move, 1, 2, 3},   // not deeper
        {"a", K::resizeEnd, -1.5, 2, 1.5},
        {"a", K::resizeEnd, 1, 2, 3},
        {"short", K::resizeEnd, 0.05, 8, 0.3},  // any change of a short one meets the minimum
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.id) + " " + std::to_string(r.delta));
        // Restores the overlap before each row, as these drags are not undone.
        store->edit([&](EditorSettings& s) { s.zoomMarkers = start; });
        const auto initial = *std::find_if(start.begin(), start.end(), [&](auto& m) { return m.id == r.id; });
        store->dragMarker(r.id, r.kind, initial, r.delta);
        const auto& m = *std::find_if(store->settings().zoomMarkers.begin(), store->settings().zoomMarkers.end(),
                                      [&](auto& x) { return x.id == r.id; });
        EXPECT_NEAR(m.time, r.time, 1e-9);
        EXPECT_NEAR(m.duration, r.length, 1e-9);
    }
}

// ---- crop, webcam, looks, backgrounds and music -------------------------------------------

TEST_F(EditorOps, CropModeAndLocks) {
    store->startCrop();
    EXPECT_EQ(store->tool(), EditorTool::frame);
    EXPECT_EQ(store->cropRect(), (CropRect{0.05, 0.05, 0.9, 0.9}));
    // Far too narrow to be a usable crop. Applying it leaves crop mode but stores nothing and adds
    // no undo step, and the next startCrop offers the default inset again.
    store->setCropRect({0.1, 0.1, 0.01, 0.5});
    store->applyCrop();
    EXPECT_FALSE(store->cropping());
    EXPECT_FALSE(store->settings().crop);
    EXPECT_EQ(store->undoDepth(), 0);

    store->startCrop();
    store->setCropLock(CropAspectLock::free);
    EXPECT_EQ(store->cropRect(), (CropRect{0.05, 0.05, 0.9, 0.9}));
    store->setCropLock(CropAspectLock::original);
    expectRect(store->cropRect(), {0.05, 0.05, 0.9, 0.9});
    // Crop values are fractions of the frame, so a square on screen is not square in numbers. For
    // this 16:9 recording the width becomes 0.9 * 9 / 16 = 0.50625, centred in the old rectangle:
    // x = 0.05 + (0.9 - 0.50625) / 2 = 0.246875.
    store->setCropLock(CropAspectLock::square);
    const auto sq = store->cropRect();
    EXPECT_NEAR(sq.x, 0.246875, 1e-12);
    EXPECT_NEAR(sq.width, 0.50625, 1e-12);
    EXPECT_NEAR(sq.height, 0.9, 1e-12);
    store->applyCrop();
    EXPECT_EQ(store->settings().crop, sq);
    store->startCrop();
    EXPECT_EQ(store->cropRect(), sq) << "starts from the stored crop";
    store->resetCrop();
    EXPECT_FALSE(store->settings().crop);

    // The ratio passed to fit is width over height in frame fractions. The full frame at 0.75
    // keeps its height and is centred: (1 - 0.75) / 2 = 0.125.
    const auto classic = EditorStore::fit({0, 0, 1, 1}, 0.75);
    EXPECT_NEAR(classic.x, 0.125, 1e-12);
    EXPECT_NEAR(classic.width, 0.75, 1e-12);
    // A tiny rectangle grows to 0.08 around its own centre: 0.505 - 0.04 = 0.465.
    const auto tiny = EditorStore::fit({0.5, 0.5, 0.01, 0.01}, 1);
    EXPECT_NEAR(tiny.x, 0.465, 1e-12);
    EXPECT_NEAR(tiny.width, 0.08, 1e-12);
    // For a ratio below 1 the minimum of 0.08 applies to the height, and the width follows as 0.08
    // * 0.5625 = 0.045, so one side may be smaller than 0.08.
    const auto tall = EditorStore::fit({0.5, 0.5, 0.01, 0.01}, 0.5625);
    EXPECT_NEAR(tall.width, 0.045, 1e-12);
    EXPECT_NEAR(tall.height, 0.08, 1e-12);
}

// A preset counts as active by where the webcam actually sits. After a free move no corner is
// active, although webcamPosition still holds the last corner chosen. The preset and the drag are
// one undo step each.
TEST_F(EditorOps, WebcamCorners) {
    store->setWebcamPreset(WebcamCorner::bottomRight);
    EXPECT_TRUE(store->settings().webcamX && store->settings().webcamY);
    for (auto corner : allCases<WebcamCorner>())
        EXPECT_EQ(store->isWebcamPresetActive(corner), corner == WebcamCorner::bottomRight);
    store->beginGesture();
    store->moveWebcam(0.5, 0.5);
    store->endGesture();
    for (auto corner : allCases<WebcamCorner>()) EXPECT_FALSE(store->isWebcamPresetActive(corner));
    EXPECT_EQ(store->settings().webcamPosition, WebcamCorner::bottomRight);
    EXPECT_EQ(store->undoDepth(), 2);
}

TEST_F(EditorOps, LooksAndBackgrounds) {
    // A name made of blanks is empty after trimming and saves nothing.
    store->saveLook("   ");
    EXPECT_TRUE(store->looks().empty());
    store->edit([](EditorSettings& s) { s.padding = 0; });
    // Picking a background colour also raises a padding of 0, here to 8, and sets the gradient's
    // end colour to the same value.
    store->setCustomColor("#112233");
    EXPECT_EQ(store->settings().padding, 8);
    EXPECT_EQ(store->settings().gradientTo, "#112233");
    // Names are trimmed but need not be unique; looks are told apart by id. Reading them back
    // through f.prefs shows that saving writes them to the preferences at once.
    store->saveLook("  Dark\t");
    store->saveLook("Dark");
    ASSERT_EQ(store->looks().size(), 2u);
    EXPECT_EQ(store->looks()[0].name, "Dark");
    EXPECT_NE(store->looks()[0].id, store->looks()[1].id);
    EXPECT_EQ(StyleLook::loadAll(f.prefs).size(), 2u);

    // A padding that is already set, however small, is kept. A padding of 0 is replaced, by 10 for
    // a wallpaper as against 8 for a custom colour.
    store->edit([](EditorSettings& s) { s.padding = 3; });
    store->applyWallpaper(WallpaperID::aurora);
    EXPECT_EQ(store->settings().padding, 3);
    store->edit([](EditorSettings& s) { s.padding = 0; });
    store->applyWallpaper(WallpaperID::aurora);
    EXPECT_EQ(store->settings().padding, 10);
    // Giving just the end colour is enough to switch the background to a gradient.
    store->setGradientEnd(std::nullopt, "#abcdef");
    EXPECT_EQ(store->settings().backgroundType, BackgroundType::gradient);
    EXPECT_EQ(store->settings().gradientTo, "#abcdef");
    store->applyBackgroundPreset(BackgroundPreset{"Sky", BackgroundType::gradient, "#aaaaaa", "#bbbbbb", 45, "soft"});
    EXPECT_EQ(store->settings().gradientAngle, 45);

    // The look was saved while the solid colour was set, so applying it has to undo the gradient
    // choices made since, including the background type.
    store->applyLook(store->looks()[0]);
    EXPECT_EQ(store->settings().backgroundColor, "#112233");
    EXPECT_EQ(store->settings().backgroundType, BackgroundType::solid);
    // Both looks are called "Dark". One remains in memory and in the preferences, so deletion does
    // not go by name.
    store->deleteLook(store->looks()[0]);
    EXPECT_EQ(store->looks().size(), 1u);
    EXPECT_EQ(StyleLook::loadAll(f.prefs).size(), 1u);
}

// Stands in for the audio output and writes the calls it gets, in order, to a vector it does not
// own. stop and tick leave no entry, so the expected list in the test below holds just starts,
// auditions and sounds.
struct AuditionLog final : PreviewAudio {
    std::vector<std::string>* log;
    explicit AuditionLog(std::vector<std::string>* l) : log(l) {}
    void start(const EditorSettings& s, const OutputClock&, double, const std::vector<double>&,
               const std::optional<AudioLevels>&) override {
        log->push_back("start " + std::string(rawValue(s.musicTrack)));
    }
    void stop() override {}
    void tick(double, double) override {}
    void audition(MusicTrack t, double) override { log->push_back("audition " + std::string(rawValue(t))); }
    void stopAudition() override { log->push_back("stop audition"); }
    void playWhoosh() override { log->push_back("whoosh"); }
    void playPop() override { log->push_back("pop"); }
};

TEST_F(EditorOps, PickingMusicPlaysIt) {
    std::vector<std::string> log;
    EditorServices s;
    s.makePreviewAudio = [&](Scheduler&) { return std::make_unique<AuditionLog>(&log); };
    store = f.open(s);
    store->pickMusic(MusicTrack::lofiTap);
    // Picking the same track again plays it again, but the settings do not change, so there is
    // still one undo step.
    store->pickMusic(MusicTrack::lofiTap);
    EXPECT_EQ(store->undoDepth(), 1);
    store->pickMusic(MusicTrack::none);
    // During playback a pick is not auditioned. The preview audio is started again with the new
    // track, hence a second "start" entry in the log.
    store->play();
    store->pickMusic(MusicTrack::beach);
    EXPECT_EQ(log, (std::vector<std::string>{"audition lofi-tap", "audition lofi-tap", "stop audition", "start none",
                                             "start cc0-beach"}));
}

// ---- captions and overlays ----------------------------------------------------------------

TEST_F(EditorOps, CaptionsByHand) {
    // Captions are added at 9, 10 and 1 to show that the list is kept in order of start time. A
    // new caption lasts 3 s, cut off at the end of the recording: 1-4, 9-10, and an empty one from
    // 10 to 10.
    store->seek(9);
    store->addCaptionAtPlayhead();
    store->seek(10);
    store->addCaptionAtPlayhead();
    store->seek(1);
    store->addCaptionAtPlayhead();
    const auto& c = store->settings().captions;
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].startTime, 1);
    EXPECT_EQ(c[0].endTime, 4);
    EXPECT_EQ(c[1].endTime - c[1].startTime, 1);
    EXPECT_EQ(c[2].startTime, c[2].endTime);
    EXPECT_EQ(c[0].text, "Caption");
    EXPECT_FALSE(c[0].words);
    store->removeCaption(c[1].id);
    EXPECT_EQ(store->settings().captions.size(), 2u);
    const int depth = store->undoDepth();
    // An unknown id changes nothing and so adds no undo step.
    store->removeCaption("none");
    EXPECT_EQ(store->undoDepth(), depth);
}

TEST_F(EditorOps, Overlays) {
    store->seek(2.0);
    store->addOverlay(OverlayKind::callout);
    // A copy, since adding more overlays can move the elements of the list while the id is still
    // needed below.
    auto callout = store->settings().overlays.back();
    EXPECT_TRUE(callout.x && callout.y);
    EXPECT_EQ(store->selectedOverlayID(), callout.id);
    EXPECT_EQ(store->tool(), EditorTool::overlays);
    // A callout is created with a position of its own, a lower third without one. Overlays last 4
    // s, so this one ends at 2 + 4 = 6, while the one added at 8 is cut off at 10.
    store->addOverlay(OverlayKind::lowerThird);
    EXPECT_FALSE(store->settings().overlays.back().x);
    EXPECT_EQ(store->settings().overlays.back().endTime, 6);
    store->seek(8);
    store->addOverlay(OverlayKind::chapterBar);
    EXPECT_EQ(store->settings().overlays.back().endTime, 10);

    const int depth = store->undoDepth();
    store->updateOverlay("nobody", [](OverlayItem& o) { o.title = "x"; });
    // The id exists but the callback changes nothing, which counts as no edit, just like the
    // unknown id above.
    store->updateOverlay(callout.id, [](OverlayItem&) {});
    EXPECT_EQ(store->undoDepth(), depth);
    store->updateOverlay(callout.id, [](OverlayItem& o) { o.title = "Click here"; });
    EXPECT_EQ(store->settings().overlays[0].title, "Click here");

    // Selecting an overlay seeks to its middle or to 1.2 s after its start, whichever comes first.
    // For 1-1.5 that is 1.25; for 3-13 the middle would be 8, so it is 3 + 1.2 = 4.2.
    store->edit([](EditorSettings& s) {
        s.overlays[0].startTime = 1;
        s.overlays[0].endTime = 1.5;
        s.overlays[1].startTime = 3;
        s.overlays[1].endTime = 13;
    });
    store->selectOverlay(store->settings().overlays[0].id);
    EXPECT_DOUBLE_EQ(store->currentTime(), 1.25);
    store->selectOverlay(store->settings().overlays[1].id);
    EXPECT_DOUBLE_EQ(store->currentTime(), 4.2);

    const auto selected = *store->selectedOverlayID();
    // The overlay removed is not the selected one. The selected one moves to another index, but
    // its selection is held by id and survives.
    store->removeOverlay(store->settings().overlays[0].id);
    EXPECT_EQ(store->selectedOverlayID(), selected);
    store->removeOverlay(selected);
    EXPECT_FALSE(store->selectedOverlayID());
}

// ---- transcript words ---------------------------------------------------------------------

TEST_F(EditorOps, SelectingCuttingAndRestoringWords) {
    store->setTranscriptWords({{"one", 1.0, 1.4}, {"two", 1.6, 2.0}, {"three", 2.2, 2.6}, {"four", 3.0, 3.4}});
    splitAt({5});
    // A clip and a marker are selected first to show that choosing a word clears both.
    store->selectSegment(store->segments()[0]);
    store->setSelectedMarkerID("m");
    // The second call extends the selection backwards from word 2. The range is stored in
    // ascending order, and the playhead goes to the start of word 1.
    store->selectWord(2, false);
    store->selectWord(1, true);
    EXPECT_EQ(store->transcriptSelection(), (EditorStore::WordRange{1, 2}));
    EXPECT_FALSE(store->selectedSegment());
    EXPECT_FALSE(store->selectedMarkerID());
    EXPECT_DOUBLE_EQ(store->currentTime(), 1.6);
    store->selectWord(9, false);  // outside the list: nothing
    EXPECT_EQ(store->transcriptSelection(), (EditorStore::WordRange{1, 2}));

    store->cutSelectedWords();
    EXPECT_FALSE(store->transcriptSelection());
    ASSERT_EQ(store->settings().removedRanges.size(), 1u);
    const auto cut = store->settings().removedRanges[0];
    // The cut reaches 0.04 s beyond the words on both sides: 1.6 - 0.04 and 2.6 + 0.04. Its two
    // ends also become cut points, which with the one at 5 makes three.
    EXPECT_NEAR(cut.start, 1.56, 1e-9);
    EXPECT_NEAR(cut.end, 2.64, 1e-9);
    EXPECT_EQ(store->settings().cutPoints.size(), 3u);
    EXPECT_TRUE(store->wordIsCut(1));
    EXPECT_FALSE(store->wordIsCut(0));
    // Indexes outside the list, -1 and 4 for four words, are answered with false.
    EXPECT_FALSE(store->wordIsCut(-1));
    EXPECT_FALSE(store->wordIsCut(4));
    EXPECT_EQ(store->cutWordCount(), 2);

    store->selectWord(1, false);
    store->selectWord(2, true);
    store->cutSelectedWords();
    EXPECT_EQ(store->settings().removedRanges.size(), 2u) << "the same range again";
    EXPECT_EQ(store->settings().cutPoints.size(), 3u) << "but no new cut points";

    // Selecting one of the two cut words is enough: both copies of the range covering it go, which
    // restores word 1 as well. The cut points stay, so the clip boundaries remain.
    store->selectWord(2, false);
    store->deleteSelection();  // a cut word: Delete restores
    EXPECT_TRUE(store->settings().removedRanges.empty());
    EXPECT_EQ(store->settings().cutPoints.size(), 3u);

    // A word whose middle is exactly a range's end is not cut; on its start it is.
    store->edit([](EditorSettings& s) { s.removedRanges = {{1.2, 1.8}}; });
    // The middle of "one" is (1.0 + 1.4) / 2 = 1.2, the start of the range, and that of "two" is
    // (1.6 + 2.0) / 2 = 1.8, its end.
    EXPECT_TRUE(store->wordIsCut(1) == false && store->wordIsCut(0));
}

// The middle word lasts 0.02 s with gaps of 0.01 s around it. The cut is refused without touching
// the settings, and the selection stays, unlike after a cut that succeeds.
TEST_F(EditorOps, WordsTooShortToCutStaySelected) {
    store->setTranscriptWords({{"a", 1.0, 1.02}, {"b", 1.03, 1.05}, {"c", 1.06, 1.08}});
    store->selectWord(1, false);
    store->cutSelectedWords();
    EXPECT_TRUE(store->settings().removedRanges.empty());
    EXPECT_TRUE(store->transcriptSelection());
}

}  // namespace
}  // namespace vantrel::test
