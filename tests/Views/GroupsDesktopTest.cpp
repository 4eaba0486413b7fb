// Space and the arrows on a real desktop, keys through XTest to a real editor
// window under a window manager, in both layouts: Space plays on a focused
// group of options (which the arrows walk in one undo step), and in the
// Studio on the clip the focus moves to when the focused clip is deleted.
#include "Design/KeyboardFocus.h"
#include "Design/Tokens.h"
#include "EditorDesktopWorld.h"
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

// The clips of the layers panel are a group of options whose arrows only
// choose a clip. The focused clip deleted with Delete (the first, a middle one,
// the last, the only one) hands the focus to its neighbour, the next clip else
// the one before, with its ring on the screen; with no clip left, to the
// editor's root. Space then plays and pauses with nothing else changed (no
// save panel, no edit; with no clip left it plays nothing), and the arrows
// choose from the clip the focus is on.
TEST_F(RowsDesktop, ADeletedFocusedClipHandsTheFocusToItsNeighbourWhereSpacePlays) {
    struct Case {
        const char* name;
        std::vector<double> cuts;
        size_t deleted;
        int lands;  // the index of the clip, among those before the Delete, the focus lands on; -1: the root
    };
    const std::vector<Case> cases{
        {"first", {3, 6}, 0, 1},
        {"middle", {3, 6}, 1, 2},
        {"last", {3, 6}, 2, 1},
        {"only", {}, 0, -1},
    };
    EditorStore& store = editor->store();
    StudioEditorView& studio = editor->studio();
    const StudioLayersPanel& layers = *studio.layers();
    const auto clipAt = [&](size_t i) {
        const auto clips = store.segments();
        std::vector<TimeRange> kept;
        for (const auto& c : clips)
            if (!c.removed) kept.push_back({c.start, c.end});
        return i < kept.size() ? std::optional<TimeRange>(kept[i]) : std::nullopt;
    };
    const QColor ringColor = KeyboardFocus::ringColors(Tokens::studioPalette()).ring;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.pause();
        store.edit([&](EditorSettings& s) {
            s.cutPoints = c.cuts;
            s.removedRanges.clear();
        });
        store.setSelectedSegment(std::nullopt);
        const size_t count = c.cuts.size() + 1;
        ASSERT_TRUE(waitUntil([&] { return layers.clips().items.size() == count; }, 5));
        settleFor(0.2);
        // Onto the clips with Tab, Home and Return choose the first, Right the next.
        const auto inClips = [&](QWidget* w) {
            const auto& items = layers.clips().items;
            return std::find(items.begin(), items.end(), w) != items.end();
        };
        ASSERT_NE(tabTo(inClips), nullptr) << "Tab never reached the clips";
        desktop()->press("Home");
        desktop()->press("Return");
        ASSERT_TRUE(waitUntil([&] { return store.selectedSegment() == clipAt(0); }, 5));
        for (size_t i = 0; i < c.deleted; ++i) move("Right");
        ASSERT_TRUE(waitUntil([&] { return store.selectedSegment() == clipAt(c.deleted); }, 5));
        const std::vector<LayerRow*> rows = layers.clips().items;
        ASSERT_EQ(focus(), rows[c.deleted]);
        QWidget* expected = c.lands < 0 ? static_cast<QWidget*>(&studio) : rows[size_t(c.lands)];
        const int depth = store.undoDepth();

        desktop()->press("Delete");
        ASSERT_TRUE(waitUntil([&] { return layers.clips().items.size() == count - 1; }, 5)) << "Delete removed no clip";
        settleFor(0.3);
        EXPECT_EQ(store.undoDepth(), depth + 1);
        ASSERT_EQ(focus(), expected) << nameOf(focus()).toStdString();
        const auto& items = layers.clips().items;
        const auto landed = std::find(items.begin(), items.end(), focus());
        if (c.lands >= 0) {
            ASSERT_NE(landed, items.end());
            // Its ring shows on the screen: the ring's colour all round the row.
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
        }
        desktop()->save(desktop()->grabWindow(editor->winId()), std::string("studio-clip-deleted-") + c.name);

        // Space plays and pauses there (with a clip left to play), and changes nothing else.
        const EditorSettings settings = store.settings();
        const auto selected = store.selectedSegment();
        const EditorTool tool = store.tool();
        if (c.lands >= 0) expectSpacePlays();
        else expectSpacePlaysNothing();
        EXPECT_TRUE(store.settings() == settings) << "Space edited the project";
        EXPECT_EQ(store.undoDepth(), depth + 1);
        EXPECT_EQ(store.selectedSegment(), selected);
        EXPECT_EQ(store.tool(), tool);
        EXPECT_EQ(editor->exportPanel(), nullptr) << "Space opened the export's save panel";
        EXPECT_TRUE(editor->findChildren<QFileDialog*>().isEmpty());

        // The arrows choose from the clip the focus landed on.
        if (c.lands >= 0) {
            const auto i = size_t(landed - items.begin());
            const size_t next = i > 0 ? i - 1 : i + 1;
            move(i > 0 ? "Left" : "Right");
            EXPECT_TRUE(waitUntil([&] { return store.selectedSegment() == clipAt(next); }, 5))
                << "the arrow chose another clip";
            EXPECT_EQ(focus(), items[next]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, GroupsDesktop, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "studio" : "classic"; });

}  // namespace
