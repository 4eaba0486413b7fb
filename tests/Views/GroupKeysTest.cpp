// Groups, rows and Space from the keyboard, in both editor layouts: the arrows
// walking a group of options change the edit once per stay of the focus, the
// Studio's caption and media rows are list items that the arrows only move
// the focus among, and Space plays wherever the focus has no use for it.
#include "Design/AccessibleControl.h"
#include "Design/KeyboardFocus.h"
#include "Design/Theme.h"
#include "Design/VColorDot.h"
#include "Design/VSlider.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/Inspector/BackgroundPanel.h"
#include "Editor/Inspector/PanelFactory.h"
#include "Editor/Studio/StudioEditorView.h"
#include "Editor/Studio/StudioLayersPanel.h"
#include "Editor/Views/EditorRootView.h"
#include "Editor/Views/ToolRail.h"
#include "Views/ViewsTestSupport.h"

#include <QtGui/QAccessible>

namespace vantrel::test {
namespace {

struct Editor : Fixture {
    std::unique_ptr<EditorStore> store;
    std::unique_ptr<QWidget> root;
    StudioEditorView* studio = nullptr;
    EditorRootView* classic = nullptr;

    void openEditor(bool inStudio) {
        Theme::shared().apply(Theme::Preset::vezar);
        meta.duration = 30;
        store = open();
        auto panels = [this](EditorTool tool) { return makeInspectorPanel(tool, PanelContext{*store, {}}); };
        if (inStudio) {
            StudioEditorView::Actions a;
            a.panels = panels;
            studio = new StudioEditorView(*store, std::move(a));
            root.reset(studio);
        } else {
            EditorRootView::Actions a;
            a.panels = panels;
            classic = new EditorRootView(*store, std::move(a));
            root.reset(classic);
        }
        root->resize(1440, 900);
        root->show();
        root->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    }
    void closeEditor() {
        if (!store) return;
        store->pause();
        root.reset();
        settle(*store);
    }

    static QWidget* focus() { return QApplication::focusWidget(); }
    static void key(int k, Qt::KeyboardModifiers m = {}) {
        ASSERT_NE(focus(), nullptr) << "the focus was lost";
        QTest::keyClick(focus(), Qt::Key(k), m);
        QCoreApplication::processEvents();
    }
    // Gives `w` the focus as Tab would.
    static void tabTo(QWidget* w) {
        ASSERT_NE(w, nullptr);
        w->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(focus(), w);
    }
    void showTool(EditorTool tool) {
        store->setTool(tool);
        QCoreApplication::processEvents();
    }
    template <class T>
    std::vector<T*> shown() const {
        std::vector<T*> out;
        for (T* w : root->findChildren<T*>())
            if (w->isVisible()) out.push_back(w);
        return out;
    }
    BackgroundPanel* backgroundPanel() {
        showTool(EditorTool::background);
        const auto panels = shown<BackgroundPanel>();
        return panels.empty() ? nullptr : panels.front();
    }
    // Space on the focus plays, leaving the focus, the edit, the tool and the
    // selection as they were; a second Space pauses.
    void expectSpacePlays(const char* where) {
        SCOPED_TRACE(where);
        QWidget* f = focus();
        const EditorSettings settings = store->settings();
        const int depth = store->undoDepth();
        const EditorTool tool = store->tool();
        const auto segment = store->selectedSegment();
        const auto marker = store->selectedMarkerID();
        const double time = store->currentTime();
        key(Qt::Key_Space);
        EXPECT_TRUE(store->isPlaying()) << "Space did not play";
        EXPECT_EQ(store->currentTime(), time) << "Space seeked";
        key(Qt::Key_Space);
        EXPECT_FALSE(store->isPlaying()) << "Space did not pause";
        EXPECT_EQ(focus(), f);
        EXPECT_TRUE(store->settings() == settings) << "Space changed the edit";
        EXPECT_EQ(store->undoDepth(), depth);
        EXPECT_EQ(store->tool(), tool) << "Space switched the tool";
        EXPECT_EQ(store->selectedSegment(), segment);
        EXPECT_EQ(store->selectedMarkerID(), marker);
    }
};

struct GroupKeys : Editor, ::testing::TestWithParam<bool> {
    void SetUp() override { openEditor(GetParam()); }
    void TearDown() override { closeEditor(); }
};

TEST_P(GroupKeys, TheArrowsThroughASwatchGroupMakeOneUndoStepPerStay) {
    BackgroundPanel* panel = backgroundPanel();
    ASSERT_NE(panel, nullptr);
    const auto& all = allCases<WallpaperID>();
    ASSERT_GE(all.size(), 4u);
    std::vector<VSwatchTile*> tiles;
    for (WallpaperID id : all) tiles.push_back(panel->wallpaperTile(id));
    const EditorSettings start = store->settings();
    const int base = store->undoDepth();

    // One stay: three moves, one step; Undo gives back the edit of before.
    tabTo(tiles[0]);
    for (int i = 0; i < 3; ++i) key(Qt::Key_Right);
    EXPECT_EQ(focus(), tiles[3]);
    EXPECT_EQ(store->settings().wallpaperId, all[3]) << "the choice follows the arrows";
    EXPECT_EQ(store->settings().backgroundType, BackgroundType::wallpaper);
    EXPECT_EQ(store->undoDepth(), base + 1);
    store->undo();
    EXPECT_TRUE(store->settings() == start);

    // After the undo, a move in the same stay is a step of its own; so is a
    // click with the pointer.
    key(Qt::Key_Left);
    EXPECT_EQ(store->settings().wallpaperId, all[2]);
    EXPECT_EQ(store->undoDepth(), base + 1);
    QTest::mouseClick(tiles[0], Qt::LeftButton, {}, tiles[0]->rect().center());
    EXPECT_EQ(store->settings().wallpaperId, all[0]);
    EXPECT_EQ(store->undoDepth(), base + 2);

    // The focus comes back: a new stay, a new step. Walking back to where the
    // stay began leaves no step at all.
    tabTo(tiles[0]);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(store->settings().wallpaperId, all[2]);
    EXPECT_EQ(store->undoDepth(), base + 3);
    key(Qt::Key_Home);
    EXPECT_EQ(store->settings().wallpaperId, all[0]);
    EXPECT_EQ(store->undoDepth(), base + 2) << "a walk that came back left a step";
    store->undo();
    EXPECT_EQ(store->settings().wallpaperId, all[2]) << "the click's step stayed whole";

    // The colour swatches above are a group of their own: one step for the walk.
    const auto& presets = panel->presetTiles();
    ASSERT_GE(presets.size(), 3u);
    tabTo(presets[0].second);
    const int swatchBase = store->undoDepth();
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(focus(), presets[2].second);
    EXPECT_TRUE(presets[2].second->selected());
    EXPECT_EQ(store->undoDepth(), swatchBase + 1);
}

TEST_P(GroupKeys, SpacePlaysOnAnOptionGroupASliderAndTheRoot) {
    store->seek(5);
    // The output speed: a group of options under the timeline.
    QAbstractButton* speed = nullptr;
    for (QAbstractButton* b : shown<QAbstractButton>()) {
        const auto* option = dynamic_cast<const AccessibleControl*>(b);
        if (b->accessibleName().startsWith(QStringLiteral("Output speed ")) && option &&
            option->accessibleChecked().value_or(false))
            speed = b;
    }
    ASSERT_NE(speed, nullptr);
    ASSERT_EQ(QAccessible::queryAccessibleInterface(speed)->role(), QAccessible::RadioButton);
    tabTo(speed);
    expectSpacePlays("the output speed");
    // Its own keys stay its own: the arrows choose, Return presses.
    const double speedBefore = store->settings().playbackSpeed;
    key(Qt::Key_Right);
    EXPECT_NE(store->settings().playbackSpeed, speedBefore);
    EXPECT_DOUBLE_EQ(store->currentTime(), 5) << "the arrows seeked";

    if (classic) {
        // The tool rail is a group of options too.
        tabTo(classic->rail()->button(store->tool()));
        expectSpacePlays("the tool rail");
    }

    BackgroundPanel* panel = backgroundPanel();
    ASSERT_NE(panel, nullptr);
    tabTo(panel->wallpaperTile(allCases<WallpaperID>().front()));
    expectSpacePlays("a wallpaper tile");
    const auto sliders = shown<VSlider>();
    ASSERT_FALSE(sliders.empty());
    tabTo(sliders.front());
    expectSpacePlays("a slider");
    root->setFocus(Qt::OtherFocusReason);
    expectSpacePlays("the root");
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, GroupKeys, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "studio" : "classic"; });

struct StudioRows : Editor, ::testing::Test {
    void SetUp() override {
        openEditor(true);
        store->edit([](EditorSettings& s) {
            s.cutPoints = {10, 20};
            s.captions = {CaptionSegment{"a", 2, 4, "First line", std::nullopt},
                          CaptionSegment{"b", 12, 14, "Second line", std::nullopt},
                          CaptionSegment{"c", 22, 24, "Third line", std::nullopt}};
            s.musicTrack = MusicTrack::energyKick;
        });
        QCoreApplication::processEvents();  // new rows show on the next turn
    }
    void TearDown() override { closeEditor(); }
};

TEST_F(StudioRows, CaptionAndMediaRowsAreListItemsTheArrowsMoveTheFocusAndReturnActs) {
    StudioLayersPanel* layers = studio->layers();
    const auto& captions = layers->captions().items;
    ASSERT_EQ(captions.size(), 3u);
    ASSERT_FALSE(layers->media().items.empty());
    for (LayerRow* row : {captions[0], layers->media().items.front()}) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(row);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::ListItem);
        EXPECT_FALSE(node->state().checkable);
    }
    // The clips are choices: one of them is selected.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(layers->clips().items[0])->role(), QAccessible::RadioButton);
    // The list is one Tab stop.
    const auto order = KeyboardFocus::readingOrder(root.get());
    EXPECT_EQ(std::count(order.begin(), order.end(), captions[0]), 1);
    EXPECT_EQ(std::count(order.begin(), order.end(), captions[1]), 0);

    store->setTool(EditorTool::zoom);
    store->seek(7);
    const EditorSettings settings = store->settings();
    tabTo(captions[0]);
    key(Qt::Key_Down);
    EXPECT_EQ(focus(), captions[1]);
    key(Qt::Key_End);
    EXPECT_EQ(focus(), captions[2]);
    key(Qt::Key_Down);  // the last row keeps the focus and the keys
    key(Qt::Key_Right);
    EXPECT_EQ(focus(), captions[2]);
    key(Qt::Key_Up);
    EXPECT_EQ(focus(), captions[1]);
    EXPECT_EQ(store->tool(), EditorTool::zoom) << "an arrow switched the tool";
    EXPECT_DOUBLE_EQ(store->currentTime(), 7) << "an arrow seeked";
    EXPECT_TRUE(store->settings() == settings);
    expectSpacePlays("a caption row");

    key(Qt::Key_Return);
    EXPECT_EQ(store->tool(), EditorTool::captions);
    EXPECT_DOUBLE_EQ(store->currentTime(), 12);
    EXPECT_EQ(focus(), captions[1]);

    // A media row alone in its list: the arrows stay with it, Return acts.
    store->setTool(EditorTool::zoom);
    QCoreApplication::processEvents();
    LayerRow* music = layers->media().items.back();
    tabTo(music);
    key(Qt::Key_Down);
    key(Qt::Key_Left);
    EXPECT_EQ(focus(), music);
    EXPECT_DOUBLE_EQ(store->currentTime(), 12) << "an arrow on the row reached the editor";
    expectSpacePlays("the music row");
    key(Qt::Key_Return);
    EXPECT_EQ(store->tool(), EditorTool::music);
}

TEST_F(StudioRows, SpacePlaysOnAClipRowAndOnTheRowTheFocusMovesToAfterDelete) {
    StudioLayersPanel* layers = studio->layers();
    const std::vector<LayerRow*> clips = layers->clips().items;
    ASSERT_EQ(clips.size(), 3u);
    tabTo(clips[2]);
    expectSpacePlays("a clip row");
    // Return selects the clip, Delete removes it; the focus moves on to a row
    // that stays (the last clip's neighbour), where Space plays again.
    key(Qt::Key_Return);
    ASSERT_EQ(store->selectedSegment(), (std::optional<TimeRange>(TimeRange{20, 30})));
    key(Qt::Key_Delete);
    ASSERT_EQ(layers->clips().items.size(), 2u);
    ASSERT_NE(focus(), nullptr);
    EXPECT_TRUE(root->isAncestorOf(focus()));
    EXPECT_NE(qobject_cast<LayerRow*>(focus()), nullptr) << "the focus left the rows";
    store->seek(12);  // Space at the end would play from the start
    expectSpacePlays("the row after Delete");
    if (!layers->zooms().items.empty()) {
        tabTo(layers->zooms().items.front());
        expectSpacePlays("a zoom row");
    }
}

}  // namespace
}  // namespace vantrel::test
