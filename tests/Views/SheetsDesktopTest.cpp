// The editor's sheets from the keyboard and the pointer in a real editor
// window on a private desktop with a window manager, in both layouts: keys and
// clicks through XTest. A sheet takes the focus however it opened, Tab stays
// inside it, Return on the finished export is Done (no second save dialog),
// and Escape gives the focus back to the control that opened the sheet. The
// export sheet is opened once from the keyboard and once with the pointer.
// Under a sheet the editor's own keys do nothing (the project, its undo
// steps and the playhead stay as they were), a screen reader finds the focus
// on a control inside the sheet as it opens, and a sheet on its way out has
// given the keyboard back already.
#include "Design/VBtn.h"
#include "EditorDesktopWorld.h"
#include "Editor/Studio/StudioEditorView.h"
#include "Editor/Studio/StudioToolbar.h"
#include "Editor/Views/EditorRootView.h"
#include "Editor/Views/EditorTopBar.h"
#include "Editor/Views/ExportSheet.h"
#include "Editor/Views/ShortcutsSheet.h"
#include "Editor/Studio/StudioButtons.h"
#include "Export/Exporter.h"
#include "Editor/Window/EditorWindowController.h"
#include "Design/Springs.h"
#include "Support/Desktop.h"
#include "Support/VirtualAnimationClock.h"

#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

using namespace vantrel;
using namespace vantrel::test;

namespace {

struct SheetsDesktop : ::testing::TestWithParam<bool>, EditorDesktopWorld {
    void SetUp() override { openEditorsIn(GetParam() ? QStringLiteral("studio") : QStringLiteral("classic")); }
    void TearDown() override { closeEditors(); }
    static bool inside(const QWidget* sheet, const QWidget* w) {
        return sheet && w && (sheet == w || sheet->isAncestorOf(w));
    }
};

TEST_P(SheetsDesktop, SheetsKeepTheKeyboardAndGiveItBack) {
    Desktop& d = *desktop();
    const Recording rec(dir / "20240315-093000", 30);
    EditorWindowController* editor = EditorWindowController::show(rec.session());
    ASSERT_EQ(editor->isStudio(), GetParam());
    editor->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return editor->isActiveWindow(); }))
        << "the editor never got the keyboard: " << d.describe(editor->winId());
    settleFor(0.3);
    EditorStore& store = editor->store();
    QWidget* root = GetParam() ? static_cast<QWidget*>(&editor->studio()) : &editor->root();
    auto shortcuts = [&]() -> QWidget* {
        return GetParam() ? static_cast<QWidget*>(editor->studio().shortcutsSheet()) : editor->root().shortcutsSheet();
    };
    auto exportSheet = [&]() -> ExportSheet* {
        return GetParam() ? editor->studio().exportSheet() : editor->root().exportSheet();
    };
    VBtn* exportButton =
        GetParam() ? editor->studio().toolbar()->exportButton() : editor->root().topBar()->exportButton();
    QWidget* shortcutsButton = GetParam() ? static_cast<QWidget*>(editor->studio().toolbar()->shortcutsButton())
                                          : editor->root().topBar()->shortcutsButton();
    QWidget* rest = focus();
    ASSERT_TRUE(inside(root, rest)) << "the focus rests in the editor";

    // The shortcuts sheet from its key, then from its button with the pointer.
    for (bool byPointer : {false, true}) {
        SCOPED_TRACE(byPointer ? "pointer" : "keyboard");
        if (byPointer) d.click(shortcutsButton->mapToGlobal(shortcutsButton->rect().center()));
        else d.press("question");
        ASSERT_TRUE(waitUntil([&] { return shortcuts() && inside(shortcuts(), focus()); }, 5))
            << "the sheet did not take the focus";
        for (int i = 0; i < 3; ++i) {
            QWidget* before = focus();
            d.press("Tab");
            waitUntil([&] { return focus() != before; }, 2);
            EXPECT_TRUE(inside(shortcuts(), focus())) << "Tab left the sheet";
        }
        d.press("Escape");
        ASSERT_TRUE(waitUntil([&] { return !shortcuts(); }, 5));
        EXPECT_EQ(focus(), rest) << "the focus did not come back";
    }

    // Export reached with Tab and pressed with Space; its save dialog answered.
    ASSERT_EQ(tabTo([&](QWidget* w) { return w == exportButton; }), exportButton);
    d.press("space");
    ASSERT_TRUE(waitUntil([&] { return editor->exportPanel() != nullptr; }, 5)) << "no save dialog";
    QFileDialog* dialog = editor->exportPanel();
    dialog->selectFile(QString::fromStdString((dir / "out.mp4").string()));
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(waitUntil([&] { return exportSheet() != nullptr; }, 5));
    ASSERT_TRUE(waitUntil([&] { return !store.exporting(); }, 120));
    ASSERT_EQ(exportSheet()->state(), ExportSheet::State::finished);
    ASSERT_TRUE(waitUntil([&] { return inside(exportSheet(), focus()); }, 5)) << "the sheet does not hold the focus";
    d.save(d.grab(*d.windowRect(editor->winId())), GetParam() ? "sheets-exported-studio" : "sheets-exported-classic");
    d.press("Return");
    ASSERT_TRUE(waitUntil([&] { return exportSheet() == nullptr; }, 5)) << "Return did not close the sheet";
    settleFor(0.3);
    EXPECT_EQ(editor->exportPanel(), nullptr) << "Return opened a second save dialog";
    EXPECT_EQ(focus(), exportButton) << "the focus did not go back to Export";

    // Export clicked with the pointer: the finished sheet takes the focus all the
    // same, and Escape closes it and gives the focus back.
    d.click(exportButton->mapToGlobal(exportButton->rect().center()));
    ASSERT_TRUE(waitUntil([&] { return editor->exportPanel() != nullptr; }, 5)) << "no save dialog";
    dialog = editor->exportPanel();
    dialog->selectFile(QString::fromStdString((dir / "again.mp4").string()));
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(waitUntil([&] { return exportSheet() != nullptr; }, 5));
    ASSERT_TRUE(waitUntil([&] { return !store.exporting(); }, 120));
    ASSERT_TRUE(waitUntil([&] { return inside(exportSheet(), focus()); }, 5)) << "the sheet does not hold the focus";
    QWidget* before = focus();
    d.press("Tab");
    waitUntil([&] { return focus() != before; }, 2);
    EXPECT_TRUE(inside(exportSheet(), focus())) << "Tab left the sheet";
    d.press("Escape");
    ASSERT_TRUE(waitUntil([&] { return exportSheet() == nullptr; }, 5)) << "Escape did not close the sheet";
    settleFor(0.3);
    EXPECT_TRUE(inside(root, focus())) << "the focus did not come back to the editor";
}

// The control a screen reader finds focused inside `sheet` (what it asks the
// dialog for), if any: its node reports the focused state.
QWidget* accessibleFocusIn(QWidget* sheet) {
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(sheet);
    QAccessibleInterface* child = node ? node->focusChild() : nullptr;
    if (!child || !child->state().focused) return nullptr;
    return qobject_cast<QWidget*>(child->object());
}

// What the keys of the editor would change: the project, its undo steps, the
// playhead, the selection and playing.
struct EditorState {
    EditorSettings settings;
    int undoDepth = 0;
    double time = 0;
    std::optional<TimeRange> segment;
    bool playing = false;

    explicit EditorState(const EditorStore& s)
        : settings(s.settings()),
          undoDepth(s.undoDepth()),
          time(s.currentTime()),
          segment(s.selectedSegment()),
          playing(s.isPlaying()) {}
    void expectSame(const EditorState& now) const {
        EXPECT_TRUE(now.settings == settings) << "the project changed beneath the sheet";
        EXPECT_EQ(now.undoDepth, undoDepth) << "an undo step was added beneath the sheet";
        EXPECT_EQ(now.time, time) << "the playhead moved beneath the sheet";
        EXPECT_TRUE(now.segment == segment) << "the selection changed beneath the sheet";
        EXPECT_EQ(now.playing, playing) << "playing changed beneath the sheet";
    }
};

TEST_P(SheetsDesktop, NoKeyReachesTheEditorBeneathASheet) {
    Desktop& d = *desktop();
    const Recording rec(dir / "20240315-093000", 90);  // 3 s
    EditorWindowController* editor = EditorWindowController::show(rec.session());
    ASSERT_EQ(editor->isStudio(), GetParam());
    editor->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return editor->isActiveWindow(); }))
        << "the editor never got the keyboard: " << d.describe(editor->winId());
    settleFor(0.3);
    EditorStore& store = editor->store();
    store.pause();
    store.edit([](EditorSettings& s) { s.cutPoints = {1, 2}; });
    store.seek(1.5);
    const std::vector<TimelineEdit::Segment> clips = store.segments();
    ASSERT_EQ(clips.size(), 3u);
    store.selectSegment(clips[1]);
    ASSERT_TRUE(store.selectedSegment().has_value());

    QWidget* root = GetParam() ? static_cast<QWidget*>(&editor->studio()) : &editor->root();
    VBtn* exportButton =
        GetParam() ? editor->studio().toolbar()->exportButton() : editor->root().topBar()->exportButton();
    QWidget* shortcutsButton = GetParam() ? static_cast<QWidget*>(editor->studio().toolbar()->shortcutsButton())
                                          : editor->root().topBar()->shortcutsButton();
    auto shortcuts = [&]() -> ModalCard* {
        return GetParam() ? static_cast<ModalCard*>(editor->studio().shortcutsSheet())
                          : editor->root().shortcutsSheet();
    };
    auto exportSheet = [&]() -> ModalCard* {
        return GetParam() ? editor->studio().exportSheet() : editor->root().exportSheet();
    };
    // Export from its button, its save dialog answered; waits for the finished card.
    int exports = 0;
    auto exportFrom = [&](bool byPointer) {
        if (byPointer) {
            d.click(exportButton->mapToGlobal(exportButton->rect().center()));
        } else {
            ASSERT_EQ(tabTo([&](QWidget* w) { return w == exportButton; }), exportButton);
            d.press("space");
        }
        ASSERT_TRUE(waitUntil([&] { return editor->exportPanel() != nullptr; }, 5)) << "no save dialog";
        QFileDialog* dialog = editor->exportPanel();
        dialog->selectFile(QString::fromStdString((dir / ("out" + std::to_string(++exports) + ".mp4")).string()));
        QMetaObject::invokeMethod(dialog, "accept");
        ASSERT_TRUE(waitUntil([&] { return exportSheet() != nullptr; }, 5));
        ASSERT_TRUE(waitUntil([&] { return !store.exporting(); }, 120));
    };

    struct Way {
        const char* name;
        std::function<ModalCard*()> sheet;
        std::function<void()> open;
    };
    const std::vector<Way> ways{
        {"shortcuts by key", shortcuts, [&] { d.press("question"); }},
        {"shortcuts by pointer", shortcuts,
         [&] { d.click(shortcutsButton->mapToGlobal(shortcutsButton->rect().center())); }},
        {"export by pointer", exportSheet, [&] { exportFrom(true); }},
        {"export by key", exportSheet, [&] { exportFrom(false); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.open();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitUntil([&] { return way.sheet() && inside(way.sheet(), focus()); }, 5))
            << "the sheet did not take the focus";
        QPointer<ModalCard> sheet = way.sheet();
        const EditorState opened(store);
        EXPECT_NE(focus(), sheet.data()) << "the sheet rests the focus on itself, not on a control of its own";
        EXPECT_EQ(accessibleFocusIn(sheet), focus()) << "a screen reader finds no focus inside the sheet";

        // The editor's keys: split, delete the clip, cut, double speed. Space
        // last: the sheet's focused button takes it (Close, Done) and the sheet goes.
        for (const char* key : {"s", "Delete", "x", "2", "space"}) d.press(key);
        ASSERT_TRUE(waitUntil([&] { return !sheet; }, 10)) << "Space did not press the sheet's button";
        opened.expectSame(EditorState(store));
        EXPECT_TRUE(inside(root, focus())) << "the focus did not come back to the editor";
    }
}

// A sheet on its way out has given the keyboard back: Open had the focus on
// the finished card, Escape closes it, and Space while the card still goes
// away plays the video rather than opening the file.
TEST_P(SheetsDesktop, ALeavingSheetGivesTheKeyboardBackAtOnce) {
    Desktop& d = *desktop();
    int opened = 0;
    EditorWindowController::hooks().open = [&](const std::filesystem::path&) { ++opened; };
    const Recording rec(dir / "20240315-093000", 30);
    EditorWindowController* editor = EditorWindowController::show(rec.session());
    editor->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return editor->isActiveWindow(); }))
        << "the editor never got the keyboard: " << d.describe(editor->winId());
    settleFor(0.3);
    EditorStore& store = editor->store();
    store.pause();
    VBtn* exportButton =
        GetParam() ? editor->studio().toolbar()->exportButton() : editor->root().topBar()->exportButton();
    auto exportSheet = [&]() -> ExportSheet* {
        return GetParam() ? editor->studio().exportSheet() : editor->root().exportSheet();
    };
    d.click(exportButton->mapToGlobal(exportButton->rect().center()));
    ASSERT_TRUE(waitUntil([&] { return editor->exportPanel() != nullptr; }, 5)) << "no save dialog";
    QFileDialog* dialog = editor->exportPanel();
    dialog->selectFile(QString::fromStdString((dir / "out.mp4").string()));
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(waitUntil([&] { return exportSheet() != nullptr; }, 5));
    ASSERT_TRUE(waitUntil([&] { return !store.exporting(); }, 120));
    QPointer<ExportSheet> sheet = exportSheet();
    ASSERT_EQ(sheet->state(), ExportSheet::State::finished);
    for (int i = 0; i < 10 && focus() != sheet->openButton(); ++i) {
        QWidget* was = focus();
        d.press("Tab");
        waitUntil([&] { return focus() != was; }, 2);
    }
    ASSERT_EQ(focus(), sheet->openButton());

    // The card's motion waits on a clock the test holds still.
    VirtualAnimationClock motion;
    Springs::setAnimationsEnabled(true);
    d.press("Escape");
    d.press("space");
    const bool answered = waitUntil([&] { return store.isPlaying() || opened > 0; }, 10);
    Springs::setAnimationsEnabled(false);
    ASSERT_TRUE(answered) << "Space did nothing";
    EXPECT_EQ(opened, 0) << "Space opened the file from the leaving card";
    EXPECT_TRUE(store.isPlaying()) << "Space did not play";
    EXPECT_TRUE(sheet && sheet->leaving()) << "the card was gone already: its motion was not under way";
    store.pause();
    motion.advance(1000);
    EXPECT_TRUE(waitUntil([&] { return !sheet; }, 5)) << "the card never went";

    // The shortcuts sheet closed with Escape: Tab while it goes away walks the
    // editor, not the leaving card.
    auto shortcuts = [&]() -> ModalCard* {
        return GetParam() ? static_cast<ModalCard*>(editor->studio().shortcutsSheet())
                          : editor->root().shortcutsSheet();
    };
    d.press("question");
    ASSERT_TRUE(waitUntil([&] { return shortcuts() && inside(shortcuts(), focus()); }, 5));
    QPointer<ModalCard> leaving = shortcuts();
    Springs::setAnimationsEnabled(true);
    d.press("Escape");
    const bool gaveBack = waitUntil([&] { return leaving && leaving->leaving() && !inside(leaving, focus()); }, 5);
    QWidget* was = focus();
    d.press("Tab");
    waitUntil([&] { return focus() != was; }, 2);
    Springs::setAnimationsEnabled(false);
    EXPECT_TRUE(gaveBack) << "the leaving sheet kept the focus";
    EXPECT_TRUE(leaving && leaving->leaving()) << "the sheet was gone already: its motion was not under way";
    EXPECT_FALSE(inside(leaving, focus())) << "Tab went round the leaving sheet";
    motion.advance(1000);
    EXPECT_TRUE(waitUntil([&] { return !leaving; }, 5)) << "the sheet never went";
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, SheetsDesktop, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "studio" : "classic"; });

}  // namespace
