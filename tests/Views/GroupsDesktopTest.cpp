// Space, the arrows and Delete on a real desktop, keys through XTest to a real
// editor window under a window manager, in both layouts: Space plays on a
// focused group of options (which the arrows walk in one undo step); Delete
// removes the focused zoom of the zoom panel and, in the Studio, the focused
// clip or zoom of the layers, and Space plays where the focus moves on to.
#include "Design/KeyboardFocus.h"
#include "Design/Tokens.h"
#include "EditorDesktopWorld.h"
#include "Editor/Inspector/ZoomRow.h"
#include "Editor/Studio/StudioEditorView.h"
#include "Editor/Studio/StudioLayersPanel.h"
#include "Editor/Window/EditorWindowController.h"
#include "Support/Desktop.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

using namespace vantrel;
using namespace vantrel::test;

namespace {

struct EditorOnDesktop : EditorDesktopWorld {
    EditorWindowController* editor = nullptr;

    void openEditor(bool studio) {
        openEditorsIn(studio ? QStringLiteral("studio") : QStringLiteral("classic"));
        rec = std::make_unique<Recording>(dir / "20240315-093000", 12 * 30);  // 12 s
        editor = EditorWindowController::show(rec->session());
        editor->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return editor->isActiveWindow(); })) << "the editor never got the keyboard";
        settleFor(0.3);
        editor->store().pause();
    }

    static QString nameOf(QWidget* w) {
        QAccessibleInterface* node = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
        return node ? node->text(QAccessible::Name) : QString();
    }
    // Space plays, and again pauses, with the focus where it was.
    void expectSpacePlays() {
        EditorStore& store = editor->store();
        QWidget* at = focus();
        desktop()->press("space");
        EXPECT_TRUE(waitUntil([&] { return store.isPlaying(); }, 5)) << "Space did not play";
        desktop()->press("space");
        EXPECT_TRUE(waitUntil([&] { return !store.isPlaying(); }, 5)) << "Space did not pause";
        EXPECT_EQ(focus(), at);
    }
    // Space with every clip deleted starts nothing: L, typed after it, moves
    // the playhead one second on from where it stood.
    void expectSpacePlaysNothing() {
        EditorStore& store = editor->store();
        QWidget* at = focus();
        const double t = store.currentTime();
        desktop()->press("space");
        desktop()->press("l");
        EXPECT_TRUE(waitUntil([&] { return store.currentTime() != t; }, 5)) << "L after Space reached nothing";
        EXPECT_FALSE(store.isPlaying()) << "Space played an edit with every clip deleted";
        EXPECT_DOUBLE_EQ(store.currentTime(), t + 1);
        EXPECT_EQ(focus(), at);
    }

    std::unique_ptr<Recording> rec;
};

struct GroupsDesktop : ::testing::TestWithParam<bool>, EditorOnDesktop {
    void SetUp() override { openEditor(GetParam()); }
    void TearDown() override { closeEditors(); }
};

struct RowsDesktop : ::testing::Test, EditorOnDesktop {
    void SetUp() override { openEditor(true); }
    void TearDown() override { closeEditors(); }
};

TEST_P(GroupsDesktop, SpacePlaysOnTheOutputSpeedWhoseArrowsMakeOneUndoStep) {
    EditorStore& store = editor->store();
    store.seek(4);
    QWidget* speed = tabTo([](QWidget* w) { return w && nameOf(w).startsWith(QStringLiteral("Output speed ")); });
    ASSERT_NE(speed, nullptr) << "Tab never reached the output speed";
    expectSpacePlays();
    const int depth = store.undoDepth();
    const double before = store.settings().playbackSpeed;
    move("Right");
    move("Right");
    ASSERT_TRUE(waitUntil([&] { return store.settings().playbackSpeed != before; }, 5));
    EXPECT_EQ(store.undoDepth(), depth + 1) << "each arrow made its own undo step";
    store.pause();
    store.seek(4);
    expectSpacePlays();
    EXPECT_EQ(store.undoDepth(), depth + 1);
}

// Delete and Backspace take away the clip of the layers panel that has the
// focus, whether Tab, the arrows or a Delete before put it there, selected or
// not: one undo step each, the playhead where it was. The focus goes to its
// neighbour, the next clip else the one before, with its ring on the screen
// and nothing chosen, where the next Delete takes that clip, Space plays and
// pauses with nothing else changed (no save panel, no edit) and the arrows
// choose; with no clip left, to the editor's root, where Space plays nothing. A
// held Delete takes one clip, and Undo brings them back one at a time.
TEST_F(RowsDesktop, DeleteTakesTheFocusedClipAndHandsTheFocusToItsNeighbourWhereSpacePlays) {
    struct Case {
        const char* name;
        std::vector<double> cuts;
        std::vector<const char*> reach;         // keys after Tab reached the clips (on the first)
        std::optional<size_t> chosenElsewhere;  // a clip selected as a click on the timeline does
        const char* key;
        std::vector<int> lands;  // per press, the clip (as first counted) the focus lands on; -1: the root
    };
    const std::vector<Case> cases{
        {"first-by-tab", {3, 6, 9}, {}, std::nullopt, "Delete", {1, 2}},
        {"middle-chosen-then-let-go", {3, 6, 9}, {"Right", "Escape"}, std::nullopt, "BackSpace", {2, 3}},
        {"last-chosen", {3, 6, 9}, {"End"}, std::nullopt, "Delete", {2, 1}},
        {"another-chosen", {3, 6, 9}, {}, size_t(3), "Delete", {1, 2}},
        {"only", {}, {}, std::nullopt, "Delete", {-1}},
    };
    EditorStore& store = editor->store();
    StudioEditorView& studio = editor->studio();
    const StudioLayersPanel& layers = *studio.layers();
    const auto keptClips = [&] {
        std::vector<TimeRange> kept;
        for (const auto& c : store.segments())
            if (!c.removed) kept.push_back({c.start, c.end});
        return kept;
    };
    const QColor ringColor = KeyboardFocus::ringColors(Tokens::studioPalette()).ring;
    const auto expectRing = [&] {
        // The ring's colour all round the focused row.
        EXPECT_EQ(KeyboardFocus::ringedControl(), focus());
        const QRect row(focus()->mapToGlobal(QPoint(0, 0)), focus()->size());
        const QImage around = desktop()->grab(row.adjusted(-4, -4, 4, 4));
        int ringed = 0;
        for (int y = 0; y < around.height(); ++y)
            for (int x = 0; x < around.width(); ++x) {
                if (QRect(4, 4, row.width(), row.height()).contains(x, y)) continue;
                const QColor p = around.pixelColor(x, y);
                ringed += std::abs(p.red() - ringColor.red()) + std::abs(p.green() - ringColor.green()) +
                              std::abs(p.blue() - ringColor.blue()) <
                          60;
            }
        EXPECT_GE(ringed, row.width() + row.height()) << "no ring seen around the clip";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.pause();
        store.edit([&](EditorSettings& s) {
            s.cutPoints = c.cuts;
            s.removedRanges.clear();
        });
        store.setSelectedSegment(std::nullopt);
        store.seek(1.5);
        studio.setFocus(Qt::OtherFocusReason);
        const size_t count = c.cuts.size() + 1;
        ASSERT_TRUE(waitUntil([&] { return layers.clips().items.size() == count; }, 5));
        settleFor(0.2);
        const std::vector<TimeRange> clips = keptClips();
        const std::vector<LayerRow*> rows = layers.clips().items;

        // Tab reaches the first clip and chooses nothing.
        const auto inClips = [&](QWidget* w) { return std::find(rows.begin(), rows.end(), w) != rows.end(); };
        ASSERT_NE(tabTo(inClips), nullptr) << "Tab never reached the clips";
        ASSERT_EQ(focus(), rows[0]);
        EXPECT_EQ(store.selectedSegment(), std::nullopt);
        EXPECT_DOUBLE_EQ(store.currentTime(), 1.5) << "Tab moved the playhead";
        for (const char* key : c.reach) move(key);
        if (c.chosenElsewhere) store.selectSegment({clips[*c.chosenElsewhere].start, clips[*c.chosenElsewhere].end});
        settleFor(0.2);
        const double playhead = store.currentTime();
        const int depth = store.undoDepth();

        for (size_t press = 0; press < c.lands.size(); ++press) {
            SCOPED_TRACE(press);
            const auto at = std::find(rows.begin(), rows.end(), focus());
            ASSERT_NE(at, rows.end()) << "the focus left the clips";
            const TimeRange going = clips[size_t(at - rows.begin())];
            const auto chosen = store.selectedSegment();
            desktop()->press(c.key);
            ASSERT_TRUE(waitUntil([&] { return layers.clips().items.size() == count - press - 1; }, 5))
                << c.key << " removed no clip";
            settleFor(0.3);
            const auto kept = keptClips();
            EXPECT_EQ(std::find(kept.begin(), kept.end(), going), kept.end()) << "another clip went";
            EXPECT_EQ(store.undoDepth(), depth + int(press) + 1);
            EXPECT_DOUBLE_EQ(store.currentTime(), playhead) << "the playhead moved";
            // The selection stays unless the clip taken was the one chosen.
            EXPECT_EQ(store.selectedSegment(), chosen && *chosen == going ? std::nullopt : chosen);
            const int lands = c.lands[press];
            QWidget* expected = lands < 0 ? static_cast<QWidget*>(&studio) : rows[size_t(lands)];
            ASSERT_EQ(focus(), expected) << nameOf(focus()).toStdString();
            if (lands >= 0) expectRing();
        }
        desktop()->save(desktop()->grabWindow(editor->winId()), std::string("studio-clip-deleted-") + c.name);
        const int deleted = int(c.lands.size());

        if (c.lands.back() >= 0) {
            // Space plays and pauses there, and changes nothing else.
            const EditorSettings settings = store.settings();
            const auto selected = store.selectedSegment();
            const EditorTool tool = store.tool();
            expectSpacePlays();
            EXPECT_TRUE(store.settings() == settings) << "Space edited the project";
            EXPECT_EQ(store.undoDepth(), depth + deleted);
            EXPECT_EQ(store.selectedSegment(), selected);
            EXPECT_EQ(store.tool(), tool);
            EXPECT_EQ(editor->exportPanel(), nullptr) << "Space opened the export's save panel";
            EXPECT_TRUE(editor->findChildren<QFileDialog*>().isEmpty());

            // The arrows choose from the clip the focus landed on.
            const auto& items = layers.clips().items;
            const auto i = size_t(std::find(items.begin(), items.end(), focus()) - items.begin());
            ASSERT_LT(i, items.size());
            const size_t next = i > 0 ? i - 1 : i + 1;
            move(i > 0 ? "Left" : "Right");
            const auto kept = keptClips();
            EXPECT_TRUE(waitUntil([&] { return store.selectedSegment() == kept[next]; }, 5))
                << "the arrow chose another clip";
            EXPECT_EQ(focus(), items[next]);
            store.pause();
        } else {
            // With no clip left Space plays nothing.
            expectSpacePlaysNothing();
        }

        // Undo (the Edit menu's, which the application's menu bar runs) brings
        // the clips back one at a time.
        for (int i = 1; i <= deleted; ++i) {
            editor->undo();
            ASSERT_TRUE(waitUntil([&] { return layers.clips().items.size() == count - size_t(deleted - i); }, 5))
                << "Undo " << i << " brought no clip back";
        }
        EXPECT_EQ(keptClips(), clips);
        EXPECT_EQ(store.undoDepth(), depth);
    }

    // A held Delete takes the focused clip alone, not one clip per repeat.
    store.edit([](EditorSettings& s) {
        s.cutPoints = {3, 6, 9};
        s.removedRanges.clear();
    });
    ASSERT_TRUE(waitUntil([&] { return layers.clips().items.size() == 4; }, 5));
    const std::vector<LayerRow*> rows = layers.clips().items;
    rows[1]->setFocus(Qt::TabFocusReason);
    const int depth = store.undoDepth();
    desktop()->hold("Delete", 1.2);
    settleFor(0.5);
    EXPECT_EQ(layers.clips().items.size(), 3u);
    EXPECT_EQ(store.undoDepth(), depth + 1);
    EXPECT_EQ(focus(), rows[2]);
}

// The zooms of the layers panel the same way: Delete takes the focused one,
// chosen or not, and the focus goes on to the next, where Delete takes that
// one; with none left, to the root, where Space plays. Undo brings them back.
TEST_F(RowsDesktop, DeleteTakesTheFocusedZoomAndHandsTheFocusToTheNext) {
    EditorStore& store = editor->store();
    StudioEditorView& studio = editor->studio();
    const StudioLayersPanel& layers = *studio.layers();
    const std::vector<ZoomMarker> markers{
        {"a", 2, 1, 1.5, 0.5, 0.5}, {"b", 5, 1, 1.5, 0.5, 0.5}, {"c", 8, 1, 1.5, 0.5, 0.5}};
    store.edit([&](EditorSettings& s) { s.zoomMarkers = markers; });
    store.setSelectedMarkerID(std::string("c"));
    store.seek(1);
    ASSERT_TRUE(waitUntil([&] { return layers.zooms().items.size() == 3; }, 5));
    settleFor(0.2);
    const std::vector<LayerRow*> rows = layers.zooms().items;
    rows[0]->setFocus(Qt::TabFocusReason);
    const int depth = store.undoDepth();
    const auto ids = [&] {
        std::vector<std::string> out;
        for (const auto& m : store.settings().zoomMarkers) out.push_back(m.id);
        return out;
    };
    struct Step {
        std::vector<std::string> left;
        QWidget* lands;
        std::optional<std::string> chosen;
    };
    const std::vector<Step> steps{{{"b", "c"}, rows[1], "c"}, {{"c"}, rows[2], "c"}, {{}, &studio, std::nullopt}};
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        desktop()->press("Delete");
        ASSERT_TRUE(waitUntil([&] { return ids() == steps[i].left; }, 5)) << "Delete took no zoom, or another";
        settleFor(0.2);
        EXPECT_EQ(store.undoDepth(), depth + int(i) + 1);
        EXPECT_EQ(store.selectedMarkerID(), steps[i].chosen);
        EXPECT_DOUBLE_EQ(store.currentTime(), 1) << "the playhead moved";
        ASSERT_EQ(focus(), steps[i].lands) << nameOf(focus()).toStdString();
    }
    expectSpacePlays();
    store.pause();
    for (int i = 0; i < 3; ++i) editor->undo();
    EXPECT_TRUE(waitUntil([&] { return store.settings().zoomMarkers == markers; }, 5));
}

// The rows of the zoom panel, in either layout: Delete on the focused row's
// jump button removes its zoom, which it did only while that zoom was
// selected; the focus goes on to the next row's jump button, where Delete
// removes that zoom, and from the last to the editor's root. Undo brings
// them back one at a time.
TEST_P(GroupsDesktop, DeleteOnAFocusedZoomRowRemovesItsZoom) {
    EditorStore& store = editor->store();
    const std::vector<ZoomMarker> markers{
        {"a", 2, 1, 1.5, 0.5, 0.5}, {"b", 5, 1, 1.5, 0.5, 0.5}, {"c", 8, 1, 1.5, 0.5, 0.5}};
    store.edit([&](EditorSettings& s) { s.zoomMarkers = markers; });
    store.setTool(EditorTool::zoom);
    store.seek(1);
    settleFor(0.3);
    const auto markerOf = [](QWidget* w) -> std::optional<std::string> {
        auto* row = w ? qobject_cast<ZoomRow*>(w->parentWidget()) : nullptr;
        if (!row || row->jumpButton() != w) return std::nullopt;
        return row->marker().id;
    };
    ASSERT_NE(tabTo([&](QWidget* w) { return markerOf(w) == "a"; }), nullptr) << "Tab never reached the first zoom";
    EXPECT_EQ(store.selectedMarkerID(), std::nullopt);
    const int depth = store.undoDepth();
    const std::vector<std::pair<std::string, std::optional<std::string>>> steps{{"a", "b"}, {"b", "c"}, {"c", {}}};
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        desktop()->press(i == 1 ? "BackSpace" : "Delete");
        ASSERT_TRUE(waitUntil([&] { return store.settings().zoomMarkers.size() == 2 - i; }, 5)) << "no zoom removed";
        settleFor(0.2);
        for (const auto& m : store.settings().zoomMarkers) EXPECT_NE(m.id, steps[i].first);
        EXPECT_EQ(store.undoDepth(), depth + int(i) + 1);
        EXPECT_DOUBLE_EQ(store.currentTime(), 1) << "the playhead moved";
        if (steps[i].second) {
            ASSERT_EQ(markerOf(focus()), steps[i].second) << nameOf(focus()).toStdString();
            EXPECT_EQ(KeyboardFocus::ringedControl(), focus());
            if (i == 0)
                desktop()->save(desktop()->grabWindow(editor->winId()),
                                std::string("zoom-row-deleted-") + (GetParam() ? "studio" : "classic"));
        } else {
            EXPECT_EQ(focus(), &editor->content());
        }
    }
    for (int i = 1; i <= 3; ++i) {
        editor->undo();
        ASSERT_TRUE(waitUntil([&] { return store.settings().zoomMarkers.size() == size_t(i); }, 5));
    }
    EXPECT_EQ(store.settings().zoomMarkers, markers);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, GroupsDesktop, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "studio" : "classic"; });

}  // namespace
