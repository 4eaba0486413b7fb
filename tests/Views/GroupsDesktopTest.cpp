// Space and the arrows on a real desktop, keys through XTest to a real editor
// window under a window manager, in both layouts: Space plays on a focused
// group of options (which the arrows walk in one undo step) and on a clip of
// the Studio's layers, whose deletion leaves the focus off the clips.
#include "EditorDesktopWorld.h"
#include "Editor/Studio/StudioEditorView.h"
#include "Editor/Studio/StudioLayersPanel.h"
#include "Editor/Window/EditorWindowController.h"
#include "Support/Desktop.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QApplication>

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

// The clips of the layers panel are a group of options (the arrows choose
// among them): Space plays on one, and when the focused clip is deleted the
// focus lands on no other clip, where the next arrow would choose again.
TEST_F(RowsDesktop, SpacePlaysOnAClipAndADeletedClipLeavesTheFocusOffTheClips) {
    EditorStore& store = editor->store();
    store.edit([](EditorSettings& s) { s.cutPoints = {3, 6}; });
    const StudioLayersPanel& layers = *editor->studio().layers();
    ASSERT_TRUE(waitUntil([&] { return layers.clips().items.size() == 3u; }, 5));
    ASSERT_NE(tabTo([](QWidget* w) {
                  auto* row = qobject_cast<LayerRow*>(w);
                  return row && row->look().name == QStringLiteral("Clip 1");
              }),
              nullptr)
        << "Tab never reached the clips";
    expectSpacePlays();
    move("Right");
    ASSERT_TRUE(waitUntil([&] { return store.selectedSegment() == std::optional<TimeRange>(TimeRange{3, 6}); }, 5));
    desktop()->press("Delete");
    ASSERT_TRUE(waitUntil([&] { return layers.clips().items.size() == 2u; }, 5)) << "Delete removed no clip";
    settleFor(0.2);
    ASSERT_NE(focus(), nullptr);
    EXPECT_EQ(qobject_cast<LayerRow*>(focus()), nullptr) << "the focus landed on a clip";
    const auto segment = store.selectedSegment();
    desktop()->press("Right");
    settleFor(0.3);
    EXPECT_EQ(store.selectedSegment(), segment) << "the arrow after the delete chose a clip";
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, GroupsDesktop, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "studio" : "classic"; });

}  // namespace
