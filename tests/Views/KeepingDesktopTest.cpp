// The Studio editor keeps the keyboard with the user on a real desktop: keys
// through XTest to a real window under a window manager. A focused layer row
// deleted from the keyboard, and a focused control whose panel another tab
// replaces, hand the focus to a neighbour inside the editor, so the editor's
// own keys (K plays and pauses, Space plays) still work without a click.
#include "Design/VSlider.h"
#include "EditorDesktopWorld.h"
#include "Editor/Studio/StudioEditorView.h"
#include "Editor/Studio/StudioLayersPanel.h"
#include "Editor/Window/EditorWindowController.h"
#include "Support/Desktop.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

using namespace vantrel;
using namespace vantrel::test;

namespace {

struct KeepingDesktop : ::testing::Test, EditorDesktopWorld {
    EditorWindowController* editor = nullptr;

    void SetUp() override { openEditorsIn(QStringLiteral("studio")); }
    void TearDown() override { closeEditors(); }
    StudioEditorView& studio() const { return editor->studio(); }
    bool inEditor(const QWidget* w) const { return w && (w == &studio() || studio().isAncestorOf(w)); }
    // The editor's own keys still reach it: K plays, K again pauses.
    void expectEditorKeys() {
        EditorStore& store = editor->store();
        ASSERT_TRUE(inEditor(focus())) << "the focus left the editor";
        desktop()->press("k");
        EXPECT_TRUE(waitUntil([&] { return store.isPlaying(); }, 5)) << "K did not play";
        desktop()->press("k");
        EXPECT_TRUE(waitUntil([&] { return !store.isPlaying(); }, 5)) << "K did not pause";
    }
};

LayerRow* clipRow(QWidget* w, const QString& name) {
    auto* row = qobject_cast<LayerRow*>(w);
    return row && row->look().name == name ? row : nullptr;
}

TEST_F(KeepingDesktop, AFocusedRowDeletedOrAPanelReplacedLeavesTheKeysWithTheEditor) {
    const Recording rec(dir / "20240315-093000", 12 * 30);  // 12 s
    editor = EditorWindowController::show(rec.session());
    ASSERT_TRUE(editor->isStudio());
    editor->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return editor->isActiveWindow(); })) << "the editor never got the keyboard";
    settleFor(0.3);
    EditorStore& store = editor->store();
    store.pause();
    store.edit([](EditorSettings& s) { s.cutPoints = {3, 6}; });
    const StudioLayersPanel& layers = *studio().layers();
    ASSERT_TRUE(waitUntil([&] { return layers.clips().items.size() == 3u; }, 5))
        << layers.clips().items.size() << " clips";

    // Tab to the clips, the arrow to "Clip 2" (which chooses it), Delete removes it.
    ASSERT_NE(tabTo([](QWidget* w) { return qobject_cast<LayerRow*>(w) && clipRow(w, "Clip 1"); }), nullptr)
        << "Tab never reached the clips";
    move("Right");
    ASSERT_NE(clipRow(focus(), "Clip 2"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return store.selectedSegment() == std::optional<TimeRange>(TimeRange{3, 6}); }, 5));
    LayerRow* next = layers.clips().items[2];
    desktop()->press("Delete");
    ASSERT_TRUE(waitUntil([&] { return layers.clips().items.size() == 2u; }, 5)) << "Delete removed no clip";
    settleFor(0.2);
    // Onto the next clip: choosing a clip edits nothing.
    EXPECT_EQ(focus(), next) << "the focus did not move to the next clip";
    expectEditorKeys();
    store.undo();
    EXPECT_TRUE(waitUntil([&] { return layers.clips().items.size() == 3u; }, 5)) << "the clip did not come back";

    // A slider of the Style tab has the focus; C adds a caption and opens the
    // Captions tab, whose panel replaces the slider's.
    store.setTool(EditorTool::background);
    settleFor(0.3);
    QPointer<QWidget> slider = tabTo([](QWidget* w) { return qobject_cast<VSlider*>(w) != nullptr; });
    ASSERT_FALSE(slider.isNull()) << "Tab never reached a slider";
    desktop()->press("c");
    ASSERT_TRUE(waitUntil([&] { return store.tool() == EditorTool::captions; }, 5));
    settleFor(0.3);
    EXPECT_TRUE(slider.isNull() || !slider->isVisible()) << "the slider's panel stayed";
    expectEditorKeys();
    if (!qobject_cast<QAbstractButton*>(focus())) {  // a focused button takes Space for itself
        desktop()->press("space");
        EXPECT_TRUE(waitUntil([&] { return store.isPlaying(); }, 5)) << "Space did not play";
        store.pause();
    }
}

}  // namespace
