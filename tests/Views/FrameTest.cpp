// The classic editor's frame on a generated recording: the root's columns,
// the top bar's aspect choice and undo buttons, the bindings of controls to
// the store, the rail and the inspector column following the tool, and the
// automatic zoom switch for what a take recorded.
#include "Design/Theme.h"
#include "Design/ThemedLabel.h"
#include "Design/Tokens.h"
#include "Design/VBtn.h"
#include "Design/VOption.h"
#include "Design/VSegmented.h"
#include "Design/VSlider.h"
#include "Editor/Store/EditorShortcuts.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/Inspector/PanelFactory.h"
#include "Editor/Inspector/ZoomPanel.h"
#include "Editor/Preview/PreviewView.h"
#include "Editor/Views/EditorRootView.h"
#include "Editor/Views/EditorTopBar.h"
#include "Editor/Views/InspectorView.h"
#include "Editor/Views/StageView.h"
#include "Editor/Views/StoreBinding.h"
#include "Editor/Views/TimelinePanel.h"
#include "Editor/Views/ToolRail.h"
#include "Views/ViewsTestSupport.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QScrollArea>

namespace vantrel::test {
namespace {

struct FrameFixture : ::testing::Test, Fixture {
    std::unique_ptr<EditorStore> store = open();
    int backs = 0, exports = 0;

    std::unique_ptr<EditorRootView> root(bool still = false) {
        EditorRootView::Actions a;
        a.stillPreview = still;
        a.onBack = [this] { ++backs; };
        a.onExport = [this] { ++exports; };
        a.panels = [this](EditorTool tool) { return makeInspectorPanel(tool, PanelContext{*store, {}}); };
        return std::make_unique<EditorRootView>(*store, std::move(a));
    }
    void SetUp() override { Theme::shared().apply(Theme::Preset::vezar); }
    void TearDown() override { settle(*store); }
};

TEST_F(FrameFixture, TheColumnsKeepTheirWidthsAndTheStageTakesTheRest) {
    auto r = root();
    for (int width : {1440, 1120}) {
        SCOPED_TRACE(width);
        r->resize(width, 900);
        r->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(r->topBar()->geometry(), QRect(0, 0, width, 55));
        EXPECT_EQ(r->rail()->geometry(), QRect(0, 55, 63, 845));
        EXPECT_EQ(r->inspector()->geometry(), QRect(width - 319, 55, 319, 845));
        EXPECT_EQ(r->stage()->geometry().left(), 63);
        EXPECT_EQ(r->stage()->width(), width - 63 - 319);
        EXPECT_GE(r->stage()->width(), EditorRootView::minimumStageWidth);
        // The timeline panel lies under the stage, as wide as it.
        const int timelineHeight = TimelinePanel::toolbarHeight + 168;
        EXPECT_EQ(r->timeline()->geometry(), QRect(63, 900 - timelineHeight, width - 63 - 319, timelineHeight));
        EXPECT_EQ(r->stage()->geometry().bottom() + 1, r->timeline()->geometry().top());
    }
    // Narrower than the columns and the smallest stage, the window stops at
    // their sum: the stage never goes below its minimum.
    r->resize(800, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(r->width(), 63 + EditorRootView::minimumStageWidth + 319);
    EXPECT_EQ(r->stage()->width(), EditorRootView::minimumStageWidth);
    EXPECT_EQ(r->inspector()->geometry().left(), 63 + EditorRootView::minimumStageWidth);
    EXPECT_TRUE(r->stage()->isAncestorOf(&r->preview()));
    // Everything inside draws from the live theme, whatever surrounds it.
    QWidget studio;
    setStudioChrome(&studio, true);
    r->setParent(&studio);
    EXPECT_FALSE(studioChrome(r->inspector()));
    r->setParent(nullptr);
}

TEST_F(FrameFixture, TheAspectChoiceIsOneUndoStepPerChangeAndNoneForTheSame) {
    EditorTopBar bar(*store, {}, {}, 12);
    bar.resize(1440, 55);
    bar.show();
    QCoreApplication::processEvents();
    VSegmented* aspect = bar.aspectControl();
    ASSERT_EQ(aspect->count(), 5);
    const auto rects = aspect->segmentRects();
    EXPECT_FALSE(bar.undoButton()->isEnabled());
    EXPECT_FALSE(bar.redoButton()->isEnabled());

    QTest::mouseClick(aspect, Qt::LeftButton, {}, rects[0].center().toPoint());  // "Auto", already chosen
    EXPECT_EQ(store->undoDepth(), 0);
    QTest::mouseClick(aspect, Qt::LeftButton, {}, rects[3].center().toPoint());  // "1:1"
    EXPECT_EQ(store->settings().aspectRatio, AspectRatio::square);
    EXPECT_EQ(store->undoDepth(), 1);
    EXPECT_TRUE(bar.undoButton()->isEnabled());
    EXPECT_FALSE(bar.redoButton()->isEnabled());

    bar.undoButton()->click();
    EXPECT_EQ(store->settings().aspectRatio, AspectRatio::auto_);
    EXPECT_EQ(aspect->selection().toInt(), int(AspectRatio::auto_));  // follows the store
    EXPECT_FALSE(bar.undoButton()->isEnabled());
    EXPECT_TRUE(bar.redoButton()->isEnabled());
    bar.redoButton()->click();
    EXPECT_EQ(store->settings().aspectRatio, AspectRatio::square);

    bar.shortcutsButton()->click();
    bar.shortcutsButton()->click();
    EXPECT_TRUE(store->showShortcuts());
}

TEST_F(FrameFixture, ASliderDragIsOneUndoStepAndNoneWhenItEndsWhereItStarted) {
    Window win;
    auto* row = win.add(new VSliderRow("Padding", "", 0, 0, 40, 1));
    bindSliderRow(row, *store, field(&EditorSettings::padding),
                  [](double v) { return QString::number(v) + QStringLiteral("%"); });
    win.show(300);
    VSlider* s = row->slider();
    const QRectF f = s->frameRect();
    const double thumb = SliderMath::thumbDiameter(false);
    auto xFor = [&](double v) { return f.left() + thumb / 2 + (f.width() - thumb) * v / 40; };
    int changes = 0;
    QObject::connect(store.get(), &EditorStore::settingsChanged, [&] { ++changes; });

    const double y = f.center().y();
    mouse(s, QEvent::MouseButtonPress, {xFor(0), y}, Qt::LeftButton);
    mouse(s, QEvent::MouseMove, {xFor(20), y}, Qt::LeftButton);
    EXPECT_EQ(store->settings().padding, 20);  // live
    EXPECT_EQ(row->valueText(), "20%");
    mouse(s, QEvent::MouseMove, {xFor(0), y}, Qt::LeftButton);
    mouse(s, QEvent::MouseButtonRelease, {xFor(0), y}, Qt::NoButton);
    EXPECT_EQ(store->settings().padding, 0);
    EXPECT_EQ(store->undoDepth(), 0);
    EXPECT_EQ(changes, 2);

    mouse(s, QEvent::MouseButtonPress, {xFor(0), y}, Qt::LeftButton);
    for (double v : {5.0, 10.0, 12.0}) mouse(s, QEvent::MouseMove, {xFor(v), y}, Qt::LeftButton);
    mouse(s, QEvent::MouseButtonRelease, {xFor(12), y}, Qt::NoButton);
    EXPECT_EQ(store->settings().padding, 12);
    EXPECT_EQ(store->undoDepth(), 1);
    store->undo();
    EXPECT_EQ(store->settings().padding, 0);
    EXPECT_EQ(s->value(), 0);  // the slider follows the store
    // A write of the value the settings already hold assigns nothing.
    changes = 0;
    store->editLive([](EditorSettings& e) { e.padding = 0; });
    EXPECT_EQ(changes, 0);
}

TEST_F(FrameFixture, TheRailAndTheInspectorFollowTheToolWhoeverSetsIt) {
    auto r = root();
    r->resize(1440, 900);
    r->show();
    ToolRail* rail = r->rail();
    ASSERT_EQ(rail->buttons().size(), 11u);
    auto selected = [&] {
        std::vector<EditorTool> out;
        for (auto* b : rail->buttons())
            if (b->selected()) out.push_back(b->tool());
        return out;
    };
    EXPECT_EQ(selected(), std::vector<EditorTool>{EditorTool::zoom});
    const int madeAtStart = r->inspector()->panelsMade();

    rail->button(EditorTool::background)->click();
    EXPECT_EQ(store->tool(), EditorTool::background);
    EXPECT_EQ(selected(), std::vector<EditorTool>{EditorTool::background});
    EXPECT_EQ(rail->button(EditorTool::background)->accessibleChecked(), std::optional<bool>(true));
    EXPECT_EQ(r->inspector()->header()->tool(), EditorTool::background);
    EXPECT_EQ(r->inspector()->panelsMade(), madeAtStart + 1);
    QWidget* panel = r->inspector()->panel();
    // Pressing the open tool again, and edits, keep the panel.
    rail->button(EditorTool::background)->click();
    EXPECT_EQ(rail->button(EditorTool::background)->accessibleChecked(), std::optional<bool>(true));
    store->edit([](EditorSettings& s) { s.padding = 8; });
    EXPECT_EQ(r->inspector()->panel(), panel);
    EXPECT_EQ(r->inspector()->panelsMade(), madeAtStart + 1);

    // Ctrl+1 … Ctrl+9 open the tools of this recording in order (no webcam here).
    const std::vector<EditorTool> tools = store->availableTools();
    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        EditorShortcuts::KeyPress press;
        press.command = true;
        press.characters = QString::number(n);
        EXPECT_TRUE(EditorShortcuts::handle(press, *store));
        EXPECT_EQ(selected(), std::vector<EditorTool>{tools[size_t(n - 1)]});
        EXPECT_EQ(r->inspector()->header()->tool(), tools[size_t(n - 1)]);
    }
}

TEST_F(FrameFixture, EachToolHasItsGroupTitle) {
    struct Row {
        EditorTool tool;
        const char* group;
    };
    for (const Row& row :
         {Row{EditorTool::ai, "One click"}, Row{EditorTool::transcript, "Edit by text"},
          Row{EditorTool::zoom, "Motion"}, Row{EditorTool::cursor, "Motion"}, Row{EditorTool::background, "Style"},
          Row{EditorTool::frame, "Style"}, Row{EditorTool::webcam, "Voice & face"},
          Row{EditorTool::captions, "Voice & face"}, Row{EditorTool::overlays, "Animations"},
          Row{EditorTool::music, "Sound"}, Row{EditorTool::export_, "Finish"}}) {
        SCOPED_TRACE(row.group);
        EXPECT_EQ(toolGroupTitle(row.tool), row.group);
        QWidget* panel = makeInspectorPanel(row.tool, PanelContext{*store, {}});
        EXPECT_NE(panel, nullptr);
        delete panel;
    }
}

// Automatic zoom follows clicks and typing, and scrolling keeps a zoom on:
// the switch is there whenever the take has clicks or key presses, says what
// it follows to the pointer and to a screen reader, and is disabled with the
// reason otherwise.
TEST_F(FrameFixture, TheAutoZoomSwitchSaysWhatTheTakeRecorded) {
    using Times = std::optional<std::vector<double>>;
    struct Case {
        const char* name;
        bool clicks;
        Times keys, scrolls;
        bool enabled;
        const char* help;
    } cases[] = {
        {"clicks", true, std::nullopt, std::nullopt, true, "Generate zooms at every recorded click"},
        {"typing only", false, Times{{3, 3.2, 3.5}}, Times{std::in_place}, true,
         "Generate zooms at every recorded key press"},
        {"clicks, typing and scrolls", true, Times{{3}}, Times{{4}}, true,
         "Generate zooms at every recorded click and key press; scrolling keeps a zoom on"},
        {"scrolls only", false, std::nullopt, Times{{4, 4.5}}, false,
         "Only scrolls were recorded in this video; a zoom starts at a click or a key press"},
        {"nothing", false, Times{std::in_place}, std::nullopt, false,
         "No clicks, key presses or scrolls were recorded in this video"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        meta = sampleMeta();
        if (!c.clicks) {
            meta.clickTimestamps.clear();
            meta.clickPositions.clear();
        }
        meta.keyTimestamps = c.keys;
        meta.scrollTimestamps = c.scrolls;
        // Each take opens on a fresh edit.
        settle(*store);
        store.reset();
        fs::remove(folder / "project.json");
        store = open();
        auto r = root();
        r->resize(1440, 900);
        r->show();
        QCoreApplication::processEvents();
        auto* panel = qobject_cast<ZoomPanel*>(r->inspector()->panel());
        ASSERT_NE(panel, nullptr);
        VToggleButton* toggle = panel->autoToggle();
        EXPECT_EQ(toggle->isEnabled(), c.enabled);
        EXPECT_EQ(toggle->toolTip(), c.help);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(toggle);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text(QAccessible::Name), "Auto zoom on clicks");
        EXPECT_EQ(node->text(QAccessible::Description), c.help);
        EXPECT_EQ(node->state().disabled, !c.enabled);
        // A fresh edit starts with automatic zoom on exactly when it can work.
        EXPECT_EQ(store->settings().autoZoomEnabled, c.enabled);
        EXPECT_EQ(node->state().checked, c.enabled);
        if (!c.enabled) continue;

        // Shift+Z and the switch turn the same setting off and on, and the
        // switch shows it either way.
        EditorShortcuts::KeyPress shiftZ;
        shiftZ.shift = true;
        shiftZ.characters = QStringLiteral("Z");
        EXPECT_TRUE(EditorShortcuts::handle(shiftZ, *store));
        EXPECT_FALSE(store->settings().autoZoomEnabled);
        EXPECT_TRUE(store->settings().zoomMarkers.empty());
        EXPECT_FALSE(toggle->isOn());
        EXPECT_EQ(toggle->options().trailing, "Off");
        toggle->click();
        EXPECT_TRUE(store->settings().autoZoomEnabled);
        EXPECT_TRUE(toggle->isOn());
        EXPECT_FALSE(store->settings().zoomMarkers.empty());
        if (std::string(c.name) == "typing only") {
            // The typing from 3 to 3.5 s is zoomed from 0.4 s before to 2 s after.
            ASSERT_EQ(store->settings().zoomMarkers.size(), 1u);
            EXPECT_NEAR(store->settings().zoomMarkers[0].time, 2.6, 1e-9);
            EXPECT_NEAR(store->settings().zoomMarkers[0].duration, 2.9, 1e-9);
            // Wrapped hints settle their height over a few rounds of layout.
            for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
            EXPECT_TRUE(picture(panel).save(artifact("zoom-panel-typing-only.png")));
        }
    }
}

// Pictures of the whole frame for a person to look at: each preset, at the
// default size and at the narrowest.
struct FramePictures : ::testing::Test {
    TempDir dir;
    VirtualScheduler clock;
    SettingsStore prefs{QString::fromStdString(dir.file("prefs.ini"))};
};

TEST_F(FramePictures, RootInEachPresetAtTwoWidths) {
    Recording rec(dir / "20240315-093000", 60);
    EditorServices services;
    services.scheduler = &clock;
    services.settingsStore = &prefs;
    Session session = rec.session();
    session.date = Session::Clock::time_point(std::chrono::seconds(1710495000));  // 15 March 2024, 09:30 UTC
    EditorStore store(session, services);
    store.seek(1.0);
    EditorRootView::Actions a;
    a.stillPreview = true;
    a.panels = [&](EditorTool tool) { return makeInspectorPanel(tool, PanelContext{store, {}}); };
    EditorRootView root(store, std::move(a));
    for (Theme::Preset preset : Theme::allPresets) {
        Theme::shared().apply(preset);
        for (int width : {1440, 1120}) {
            root.resize(width, 900);
            root.show();
            QCoreApplication::processEvents();
            const QImage shot = root.grab().toImage();
            EXPECT_TRUE(shot.save(artifact(QStringLiteral("root-%1-%2.png").arg(Theme::rawValue(preset)).arg(width))));
            // The stage's paper around the video.
            EXPECT_EQ(shot.pixelColor(63 + 3, 55 + 3), Theme::shared().paper());
        }
    }
    Theme::shared().apply(Theme::Preset::vezar);
    settle(store);
}

}  // namespace
}  // namespace vantrel::test
