// The lanes under the pointer: seeking, scrubbing, selecting clips, trimming,
// moving and resizing zoom markers, and the captions and music tools. A 30-s
// recording drawn 300 points wide, so k = 10 points per second.
#include "Editor/Views/TimelineLanes.h"

#include "LaneTestSupport.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using Drag = EditorStore::MarkerDrag;

// Sends pointer events to the lanes widget and reads the outcome from the store: playhead,
// selection, tool, settings and undo depth. A point's x divided by 10 is the time in seconds, and
// its y picks the lane: 10 the ruler, 40 the clips, 86 the zoom pills, 120 the captions and 150
// the music. Undo depth tells edits from clicks: a drag that changes something adds one step, a
// seek or a selection none. The widget is built on a reference to the store, so the store is
// declared before it and outlives it.
struct Lanes : ::testing::Test {
    Fixture f;
    std::unique_ptr<EditorStore> store;
    std::unique_ptr<TimelineLanes> lanes;

    void SetUp() override {
        f.meta = sampleMeta(30);
        store = f.open();
        EditorSettings s;
        s.zoomMarkers = {{"a", 2, 5, 2, 0.5, 0.5}, {"b", 10, 2, 1.5, 0.5, 0.5}};
        store->setSettings(s);
        lanes = std::make_unique<TimelineLanes>(*store);
        lanes->resize(300, 168);
        lanes->show();
        // The x positions below count on this scale. A fatal failure in SetUp keeps the test body
        // from running.
        ASSERT_EQ(lanes->layout().k(), 10);
    }
    void split(std::initializer_list<double> at) {
        // A split cuts at the playhead, so the playhead is left at the last time given and the
        // undo depth has grown.
        for (double t : at) {
            store->seek(t);
            store->splitAtPlayhead();
        }
    }
    // The reference points into the store's settings, so read it before the next edit or undo. An
    // unknown id throws, which fails the test.
    const ZoomMarker& marker(const std::string& id) {
        for (const auto& m : store->settings().zoomMarkers)
            if (m.id == id) return m;
        throw std::runtime_error("no marker " + id);
    }
};

TEST_F(Lanes, EmptyLaneClickSeeksAndClearsTheClipOnly) {
    split({12});
    store->selectSegment(store->segments()[0]);
    store->setSelectedMarkerID("b");
    const int depth = store->undoDepth();
    click(lanes.get(), {200, 86});  // empty Zoom lane at 20 s
    EXPECT_DOUBLE_EQ(store->currentTime(), 20);
    EXPECT_FALSE(store->selectedSegment());
    EXPECT_EQ(store->selectedMarkerID(), "b");
    EXPECT_EQ(store->undoDepth(), depth);
}

TEST_F(Lanes, RulerPausesAndScrubsWithinTheRecording) {
    store->play();
    press(lanes.get(), {120, 10});
    EXPECT_FALSE(store->isPlaying());
    EXPECT_DOUBLE_EQ(store->currentTime(), 12);
    // x = 450 would be 45 s and x = -40 would be -4 s; the playhead is held to the recording's 0
    // to 30 s.
    drag(lanes.get(), {450, 10});
    EXPECT_DOUBLE_EQ(store->currentTime(), 30);
    drag(lanes.get(), {-40, 10});
    EXPECT_DOUBLE_EQ(store->currentTime(), 0);
    drag(lanes.get(), {75, 40});  // left the ruler: still scrubbing
    EXPECT_DOUBLE_EQ(store->currentTime(), 7.5);
    release(lanes.get(), {75, 40});
    EXPECT_FALSE(store->isPlaying());
    EXPECT_EQ(store->undoDepth(), 0);
}

TEST_F(Lanes, ClipsSelectThroughThePlayheadButNotWhereTrimmedAway) {
    split({12});
    store->seek(15);  // the playhead lies over the second clip
    click(lanes.get(), {150, 40});
    ASSERT_TRUE(store->selectedSegment());
    EXPECT_EQ(*store->selectedSegment(), (TimeRange{12, 30}));
    EXPECT_DOUBLE_EQ(store->currentTime(), 21);  // the clip's middle
    EXPECT_FALSE(store->selectedMarkerID());

    store->setSelectedSegment(std::nullopt);
    store->edit([](EditorSettings& s) { s.trimStart = 5; });
    store->seek(20);
    // x = 30 is 3 s, before the trim at 5 s. The playhead was put at 20 s so that a seek to 3 s
    // would show.
    click(lanes.get(), {30, 40});  // under the start shade, over what was the first clip
    EXPECT_FALSE(store->selectedSegment());
    EXPECT_DOUBLE_EQ(store->currentTime(), 20);
    // A press that ends somewhere else is no click.
    press(lanes.get(), {100, 40});
    release(lanes.get(), {200, 86});
    EXPECT_FALSE(store->selectedSegment());
}

TEST_F(Lanes, TrimHandlesFollowThePointerInOneStep) {
    struct Row {
        const char* what;
        // A trimEnd of 0 stands for the recording's end, and it stays 0 when only the start handle
        // moves. The handles take the pointer's own time, held at least 0.5 s apart: the start
        // dragged to x = 290, or 29 s, stops at 19.5 s before an end of 20 s.
        double trimStart, trimEnd;
        bool startHandle;
        double pressAt, dragTo;  // x; the press lands on the handle
        double start, end;
    } rows[] = {
        {"3 pt off the start handle", 5, 0, true, 53, 53, 5.3, 0},
        {"start past the end", 5, 20, true, 50, 290, 19.5, 20},
        {"end left of the start", 5, 20, false, 200, -30, 5, 5.5},
        {"end past the lane", 5, 20, false, 200, 420, 5, 30},
        {"end back onto its point", 5, 20, false, 203, 200, 5, 20},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        store->edit([&](EditorSettings& s) {
            s.trimStart = r.trimStart;
            s.trimEnd = r.trimEnd;
        });
        const EditorSettings before = store->settings();
        const int depth = store->undoDepth();
        press(lanes.get(), {r.pressAt, 40});
        // trimDrag holds true for the start handle and false for the end, and is empty without a
        // drag, so the check after the release asks whether it is empty.
        EXPECT_EQ(lanes->trimDrag(), std::optional<bool>(r.startHandle));
        // Two moves per drag show that a step covers the whole drag and not each move. In the last
        // row this one takes the end to 20.15 s and the next brings it back, so nothing has
        // changed and no step may remain.
        drag(lanes.get(), {(r.pressAt + r.dragTo) / 2, 40});
        drag(lanes.get(), {r.dragTo, 40});
        release(lanes.get(), {r.dragTo, 40});
        EXPECT_FALSE(lanes->trimDrag());
        EXPECT_NEAR(store->settings().trimStart, r.start, 1e-9);
        EXPECT_NEAR(store->settings().trimEnd, r.end, 1e-9);
        const bool changed = store->settings() != before;
        EXPECT_EQ(store->undoDepth(), depth + (changed ? 1 : 0));
        if (changed) {
            store->undo();
            EXPECT_EQ(store->settings(), before);
        }
    }
}

TEST_F(Lanes, ZoomPillDragsMoveAndResizeFromWherePressed) {
    struct Row {
        const char* what;
        const char* id;
        // Pill a runs from x = 20 to 70 and b from 100 to 120. Where the press lands decides the
        // drag: x = 25 is 5 points into a, within its 7.5-point edge, so it moves the start from 2
        // to 4 s and the end stays at 7 s, leaving 3 s.
        double pressAt, dx;
        double time, duration;
    } rows[] = {
        {"5 pt in, 20 right: the start moves, the end stays", "a", 25, 20, 4, 3},
        {"the middle moves it, stopping 0.05 s before the next", "a", 45, 100, 4.95, 5},
        {"the end stops 0.05 s before the next", "a", 68, 100, 2, 7.95},
        {"shrinking from the end stops at 0.3 s", "a", 68, -100, 2, 0.3},
        {"shrinking from the start stops at 0.3 s", "a", 22, 100, 6.7, 0.3},
        {"moving left stops 0.05 s after the previous end", "b", 110, -100, 7.05, 2},
        {"moving the last one stops at the recording's end", "b", 110, 400, 28, 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const EditorSettings before = store->settings();
        const int depth = store->undoDepth();
        press(lanes.get(), {r.pressAt, 86});
        // A first move of a third of the way would show an offset added up from move to move: for
        // dx = 20 the start would travel 26.7 points instead of 20.
        drag(lanes.get(), {r.pressAt + r.dx / 3, 86});
        drag(lanes.get(), {r.pressAt + r.dx, 86});
        release(lanes.get(), {r.pressAt + r.dx, 86});
        EXPECT_NEAR(marker(r.id).time, r.time, 1e-9);
        EXPECT_NEAR(marker(r.id).duration, r.duration, 1e-9);
        EXPECT_EQ(store->undoDepth(), depth + 1);
        store->undo();
        EXPECT_EQ(store->settings(), before);
    }
}

TEST_F(Lanes, PlainPressOnAZoomPillSelectsWithoutAnUndoStep) {
    // c overlaps b, as a placed zoom may: a press on either leaves both in place.
    store->edit([](EditorSettings& s) { s.zoomMarkers.push_back({"c", 11, 3, 1.5, 0.5, 0.5}); });
    split({12});
    const EditorSettings before = store->settings();
    const int depth = store->undoDepth();
    // b covers 10 to 12 s and c 11 to 14 s, so 10.5 s is in b alone and 13.5 s in c alone.
    for (auto [x, id] : {std::pair{105.0, "b"}, std::pair{135.0, "c"}, std::pair{40.0, "a"}}) {
        SCOPED_TRACE(id);
        store->selectSegment(store->segments()[1]);
        store->setTool(EditorTool::music);
        click(lanes.get(), {x, 86});
        EXPECT_EQ(store->selectedMarkerID(), id);
        EXPECT_FALSE(store->selectedSegment());
        EXPECT_EQ(store->tool(), EditorTool::zoom);
        EXPECT_EQ(store->settings(), before);
        EXPECT_EQ(store->undoDepth(), depth);
    }
}

TEST_F(Lanes, CaptionAndMusicOpenTheirTools) {
    store->edit([](EditorSettings& s) { s.captions = {{"c1", 4, 4.02, "Hello there", {}}}; });
    store->seek(20);
    click(lanes.get(), {41, 120});  // the 0.1-s, 14-point pill
    EXPECT_EQ(store->tool(), EditorTool::captions);
    // The playhead goes to the caption's start, not to the 4.1 s that was pressed.
    EXPECT_DOUBLE_EQ(store->currentTime(), 4);

    store->setTool(EditorTool::zoom);
    hover(lanes.get(), {30, 150});
    EXPECT_TRUE(lanes->addMusicHovered());
    click(lanes.get(), {30, 150});  // "+ Add music"
    EXPECT_EQ(store->tool(), EditorTool::music);

    store->setTool(EditorTool::zoom);
    store->edit([](EditorSettings& s) {
        s.musicTrack = MusicTrack::nightDrive;
        s.trimStart = 3;
    });
    click(lanes.get(), {32, 150});  // the block starts at the trim
    EXPECT_EQ(store->tool(), EditorTool::music);
    EXPECT_EQ(lanes->helpText({32, 150}), "Background music");
    EXPECT_EQ(store->undoDepth(), 2);  // the two edits above, nothing from the clicks
}

TEST_F(Lanes, HoverSetsPointerShapesAndHelp) {
    split({12});
    // The removed range is exactly the first clip, which still takes the pointer and offers to be
    // restored. The speed range from 14 to 20 s puts its badge in the second clip, from 12 to 30
    // s.
    store->edit([](EditorSettings& s) {
        s.speedRanges = {{"r", 14, 20, 2}};
        s.removedRanges = {{0, 12}};
    });
    struct Row {
        QPointF at;
        Qt::CursorShape shape;
        std::optional<std::string> marker;
        const char* help;
    } rows[] = {
        {{45, 86}, Qt::OpenHandCursor, "a", ""},
        {{68, 86}, Qt::SizeHorCursor, "a", ""},
        {{2, 40}, Qt::SizeHorCursor, std::nullopt, "Drag to trim the start"},
        {{298, 40}, Qt::SizeHorCursor, std::nullopt, "Drag to trim the end"},
        {{60, 40}, Qt::ArrowCursor, std::nullopt, "Cut clip · select it to restore"},
        {{250, 40}, Qt::ArrowCursor, std::nullopt, "Clip 2 · click to select, Delete to cut"},
        {{160, 52}, Qt::ArrowCursor, std::nullopt, "Sped up 2× · click to select the clip"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.help);
        hover(lanes.get(), r.at);
        EXPECT_EQ(lanes->cursor().shape(), r.shape);
        EXPECT_EQ(lanes->hoveredMarker(), r.marker);
        EXPECT_EQ(lanes->helpText(r.at), QString::fromUtf8(r.help));
    }
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(lanes.get(), &leave);
    EXPECT_FALSE(lanes->hoveredMarker());
    EXPECT_EQ(lanes->cursor().shape(), Qt::ArrowCursor);

    // A speed badge selects the clip holding its range.
    click(lanes.get(), {160, 52});
    ASSERT_TRUE(store->selectedSegment());
    EXPECT_EQ(*store->selectedSegment(), (TimeRange{12, 30}));
}

TEST_F(Lanes, ADragCutShortStillEndsItsStep) {
    press(lanes.get(), {45, 86});
    drag(lanes.get(), {75, 86});
    // Hiding the lanes stands in for the release: it must close the drag and leave its one step.
    lanes->hide();
    EXPECT_EQ(store->undoDepth(), 1);
    EXPECT_NEAR(marker("a").time, 4.95, 1e-9);  // moved 3 s, held 0.05 s before b

    // A release that never arrived: the next move without the button, or the
    // next press, closes the drag.
    lanes->show();
    press(lanes.get(), {150, 40});  // on the clip, never released
    press(lanes.get(), {3, 40});    // the start handle
    drag(lanes.get(), {30, 40});
    hover(lanes.get(), {200, 150});
    EXPECT_FALSE(lanes->trimDrag());
    // The first step is the zoom drag, the second the trim to 3 s.
    EXPECT_EQ(store->undoDepth(), 2);
    press(lanes.get(), {40, 86});
    press(lanes.get(), {200, 10});     // a second press before any release
    EXPECT_EQ(store->undoDepth(), 2);  // the plain press on the pill changed nothing
    release(lanes.get(), {200, 10});
}

}  // namespace
}  // namespace vantrel::test
