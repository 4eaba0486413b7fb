// Both editor layouts as a screen reader reads them, every tool's panels shown
// in turn: names are words (no colour code, no symbol identifier, ampersands
// kept), the time reads "0:03 of 0:10" and follows the playhead while it plays,
// one-of-several choices are radio buttons, and the classic lanes list their
// clips, zooms, captions and music as children that Press selects.
#include "Design/Theme.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/Inspector/PanelFactory.h"
#include "Editor/Studio/StudioEditorView.h"
#include "Editor/Views/EditorRootView.h"
#include "Editor/Views/TimelineLanes.h"
#include "Editor/Views/TimelinePanel.h"
#include "Model/EditorEnums.h"
#include "Support/AccessibleTree.h"
#include "Views/ViewsTestSupport.h"

#include <QtCore/QRegularExpression>

namespace vantrel::test {
namespace {

// Runs each test on one layout: the parameter true builds the Studio, false the classic editor,
// both over a store opened by Fixture, whose virtual clock the tests advance.
struct EditorNames : ::testing::TestWithParam<bool>, Fixture {
    std::unique_ptr<EditorStore> store;
    std::unique_ptr<QWidget> root;

    void SetUp() override {
        Theme::shared().apply(Theme::Preset::vezar);
        store = open();
        // The function reaches the store through this at the moment a panel is asked for, so store
        // has to be set before a view is made.
        auto panels = [this](EditorTool tool) { return makeInspectorPanel(tool, PanelContext{*store, {}}); };
        if (GetParam()) {
            StudioEditorView::Actions a;
            a.panels = panels;
            root = std::make_unique<StudioEditorView>(*store, std::move(a));
        } else {
            EditorRootView::Actions a;
            a.panels = panels;
            root = std::make_unique<EditorRootView>(*store, std::move(a));
        }
        root->resize(1440, 900);
        root->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        store->pause();
        // The view holds a reference to the store, so it goes first and settle runs without it.
        root.reset();
        settle(*store);
    }
    bool has(const QString& name) const { return findNode(root.get(), name).iface != nullptr; }
};

TEST_P(EditorNames, EveryNodeIsNamedInWordsInEveryTool) {
    store->edit([](EditorSettings& s) {
        s.cutPoints = {4};
        s.zoomMarkers = {ZoomMarker{"z", 6, 1, 1.5, 0.5, 0.5}};
        s.musicTrack = allCases<MusicTrack>()[1];
    });
    // Three to eight hex digits after a hash: "#0a0a0a" is caught, while "#12" passes.
    const QRegularExpression code(QStringLiteral("#[0-9a-fA-F]{3,8}\\b"));
    for (EditorTool tool : allCases<EditorTool>()) {
        SCOPED_TRACE(std::string(rawValue(tool)));
        store->setTool(tool);
        // The tool's panels must be in place before the tree is read.
        QCoreApplication::processEvents();
        for (const AccessibleNode& n : accessibleTree(root.get())) {
            EXPECT_FALSE(code.match(n.name).hasMatch()) << n.name.toStdString();
            EXPECT_FALSE(looksLikeSymbolName(n.name)) << n.name.toStdString();
        }
    }
    store->setTool(EditorTool::cursor);
    QCoreApplication::processEvents();
    const AccessibleNode black = findNode(root.get(), "Cursor colour black");
    ASSERT_TRUE(black.iface);
    // The colour code has its place in the description, which lets the name stay in words.
    EXPECT_EQ(black.iface->text(QAccessible::Description), "#0a0a0a");
    // Qt takes a lone ampersand in a button's text as the mark of a shortcut key, so a name taken
    // from such a text could lose it.
    if (GetParam()) EXPECT_TRUE(has("Captions & music"));
}

TEST_P(EditorNames, TheTimeReadsAsWordsAndFollowsThePlayhead) {
    store->seek(3);
    QCoreApplication::processEvents();
    EXPECT_TRUE(has("0:03 of 0:10"));
    store->play();
    // 3 s and 2.2 s of virtual time put the playhead at about 5.2 s, which reads as 0:05.
    clock.advance(2.2);
    QCoreApplication::processEvents();
    EXPECT_GE(store->currentTime(), 5);
    EXPECT_TRUE(has("0:05 of 0:10")) << "the time node did not follow the playing playhead";
    store->pause();
}

// Bool() gives false and then true; the function turns them into the endings "classic" and
// "studio" of the test names.
INSTANTIATE_TEST_SUITE_P(BothLayouts, EditorNames, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "studio" : "classic"; });

TEST(ClassicLanes, ListTheirItemsAsChildrenThatPressSelects) {
    // Declared before the store and the panel, so it is destroyed after both.
    Fixture f;
    auto store = f.open();
    store->edit([](EditorSettings& s) { s.zoomMarkers = {ZoomMarker{"z", 6, 1, 1.5, 0.5, 0.5}}; });
    TimelinePanel panel(*store);
    panel.resize(1100, panel.height());
    panel.show();
    QCoreApplication::processEvents();
    store->seek(4);
    store->splitAtPlayhead();
    const AccessibleNode lanes = describe(QAccessible::queryAccessibleInterface(panel.lanes()));
    EXPECT_EQ(lanes.role, QAccessible::List);
    QStringList children;
    for (int i = 0; i < lanes.iface->childCount(); ++i) children << lanes.iface->child(i)->text(QAccessible::Name);
    // The split at 4 s leaves clips of 4 and 6 s, and a clip reads its length. The zoom is 1 s
    // long and starts at 6 s, so what it reads is its start. No music is chosen here, and the lane
    // lists "Add music".
    EXPECT_EQ(children, (QStringList{"Clip 1, 0:04", "Clip 2, 0:06", "Zoom 1, 0:06", "Add music"}));

    const AccessibleNode second = findNode(&panel, "Clip 2, 0:06");
    ASSERT_TRUE(second.iface);
    EXPECT_EQ(second.role, QAccessible::RadioButton);
    EXPECT_FALSE(second.state.checked);
    second.press();
    EXPECT_EQ(store->selectedSegment(), (std::optional<TimeRange>(TimeRange{4, 10})));
    // Looked up again, because the node found earlier was described before the press.
    EXPECT_TRUE(findNode(&panel, "Clip 2, 0:06").state.checked);
    findNode(&panel, "Zoom 1, 0:06").press();
    EXPECT_EQ(store->selectedMarkerID(), std::optional<std::string>("z"));
    EXPECT_EQ(store->tool(), EditorTool::zoom);
    findNode(&panel, "Add music").press();
    EXPECT_EQ(store->tool(), EditorTool::music);
    // Seeking, selecting and changing the tool must not add undo steps.
    EXPECT_EQ(store->undoDepth(), 2) << "only the edit and the split";
    store->pause();
    settle(*store);
}

}  // namespace
}  // namespace vantrel::test
