// The sheets from the keyboard, in both editor layouts, over a real export of
// a generated barcode recording: a sheet takes the focus however it opened,
// Tab stays inside it, Return and Escape act on it and no control beneath,
// and the focus goes back to the control that opened it.
#include "Design/Theme.h"
#include "Design/VBtn.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/Inspector/PanelFactory.h"
#include "Editor/Studio/StudioEditorView.h"
#include "Editor/Studio/StudioToolbar.h"
#include "Editor/Views/EditorRootView.h"
#include "Editor/Views/EditorTopBar.h"
#include "Editor/Views/ExportSheet.h"
#include "Editor/Views/ShortcutsSheet.h"
#include "Export/Exporter.h"
#include "Views/ViewsTestSupport.h"

#include <QtGui/QAccessible>

#include <set>

namespace vantrel::test {
namespace {

// The parameter picks the layout: true is Studio, false the classic one. Members are destroyed in
// reverse order, so the view goes before the store it refers to, and the store before the clock
// and the settings it holds pointers to.
struct SheetFocus : ::testing::TestWithParam<bool> {
    TempDir dir;
    VirtualScheduler clock;
    SettingsStore prefs{QString::fromStdString(dir.file("prefs.ini"))};
    std::unique_ptr<Recording> rec;
    std::unique_ptr<EditorStore> store;
    std::unique_ptr<QWidget> root;
    // Owned by the view in `root`, so it is valid only until TearDown resets that.
    VBtn* exportButton = nullptr;
    // Functions rather than pointers, because sheets come and go during a test: each call asks the
    // view for its current sheet and gives null when there is none. They also hide which layout is
    // under test.
    std::function<ExportSheet*()> exportSheet;
    std::function<ShortcutsSheet*()> shortcutsSheet;
    int exportPresses = 0;

    void SetUp() override {
        Theme::shared().apply(Theme::Preset::vezar);
        rec = std::make_unique<Recording>(dir / "20240101-120000", 30);
        EditorServices s;
        s.scheduler = &clock;
        s.settingsStore = &prefs;
        store = std::make_unique<EditorStore>(rec->session(), s);
        auto panels = [this](EditorTool tool) { return makeInspectorPanel(tool, PanelContext{*store, {}}); };
        // In the application Export opens a save dialog; here it only counts.
        auto onExport = [this] { ++exportPresses; };
        if (GetParam()) {
            StudioEditorView::Actions a;
            a.stillPreview = true;
            a.panels = panels;
            a.onExport = onExport;
            auto* v = new StudioEditorView(*store, std::move(a));
            exportButton = v->toolbar()->exportButton();
            exportSheet = [v] { return v->exportSheet(); };
            shortcutsSheet = [v] { return v->shortcutsSheet(); };
            root.reset(v);
        } else {
            EditorRootView::Actions a;
            a.stillPreview = true;
            a.panels = panels;
            a.onExport = onExport;
            auto* v = new EditorRootView(*store, std::move(a));
            exportButton = v->topBar()->exportButton();
            exportSheet = [v] { return v->exportSheet(); };
            shortcutsSheet = [v] { return v->shortcutsSheet(); };
            root.reset(v);
        }
        root->resize(1440, 900);
        root->show();
        root->activateWindow();
        // Until the window is active there is no focus widget, and key() would have nowhere to
        // send its keys.
        ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    }
    void TearDown() override {
        // SetUp can stop early at a failed ASSERT, so the store may not exist.
        if (store) {
            // A test may end with its export still running or just cancelled. It is stopped and
            // waited for while the view and the store are both alive.
            if (auto e = store->exporter()) e->cancelled = true;
            waitFor([&] { return !store->exporting(); }, 120);
        }
        root.reset();
        // Widgets given to deleteLater() are not freed by simply handling events outside a running
        // event loop, so their deletion is forced here, before the store they may refer to goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (store) settle(*store);
    }

    static QWidget* focus() { return QApplication::focusWidget(); }
    // Sends the key to whatever has the focus at that moment, as a real key press would. The
    // forced deletion afterwards means a sheet closed by the key is gone when the caller looks. A
    // failed ASSERT here leaves only this function; the test goes on.
    static void key(int k, Qt::KeyboardModifiers m = {}) {
        ASSERT_NE(focus(), nullptr);
        QTest::keyClick(focus(), Qt::Key(k), m);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The sheet itself counts as inside, which the running export sheet needs. A null sheet or a
    // null widget gives false, so a lost focus fails the checks.
    static bool inside(QWidget* sheet, QWidget* w) { return sheet && w && (sheet == w || sheet->isAncestorOf(w)); }
    // Tab goes round the sheet's own stops: `n` presses never leave it and
    // reach more than one control.
    static void expectTabStaysIn(QWidget* sheet, int n = 8) {
        std::set<QWidget*> met;
        for (int i = 0; i < n; ++i) {
            // Every third press goes backwards. Eight presses are six Tabs and two Backtabs, a net
            // four stops forward, so both directions are tried and a short ring of controls is
            // walked past its end.
            key(i % 3 == 2 ? Qt::Key_Backtab : Qt::Key_Tab);
            EXPECT_TRUE(inside(sheet, focus())) << "Tab left the sheet for " << focus()->metaObject()->className();
            met.insert(focus());
        }
        // Rules out a sheet that holds the focus merely by ignoring Tab.
        EXPECT_GE(met.size(), 2u);
    }
    // Does what the application does once its save dialog is answered. The sheet has to be there
    // as soon as exportTo() returns, since no events are handled in between.
    void exportNow() {
        store->exportTo(dir / "out.mp4");
        ASSERT_NE(exportSheet(), nullptr);
    }
    void finishExport() {
        ASSERT_TRUE(waitFor([&] { return !store->exporting(); }, 120));
        ASSERT_EQ(exportSheet()->state(), ExportSheet::State::finished);
    }
};

TEST_P(SheetFocus, FromTheKeyboardReturnOnTheFinishedSheetIsDoneAndTheFocusGoesBackToExport) {
    // The limit keeps a Tab chain that never reaches Export from looping forever; the ASSERT below
    // then fails the test.
    for (int i = 0; i < 200 && focus() != exportButton; ++i) key(Qt::Key_Tab);
    ASSERT_EQ(focus(), exportButton);
    key(Qt::Key_Space);
    EXPECT_EQ(exportPresses, 1);
    exportNow();
    ExportSheet* sheet = exportSheet();
    EXPECT_EQ(focus(), sheet) << "the running sheet takes the focus itself, not its Cancel button";
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(sheet);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Dialog);
    EXPECT_EQ(node->text(QAccessible::Name), "Export");
    finishExport();
    // A fatal failure inside finishExport() only returns from that helper, so the test has to stop
    // itself before it uses the sheet.
    ASSERT_FALSE(HasFatalFailure());
    // The same sheet object has gone from running to finished, and the focus has moved from the
    // sheet to its button without a key press.
    EXPECT_EQ(focus(), sheet->doneButton()) << "the finished card's default button takes the focus";
    key(Qt::Key_Return);
    EXPECT_EQ(exportSheet(), nullptr) << "Return is Done";
    EXPECT_EQ(exportPresses, 1) << "Return pressed Export beneath the sheet again";
    EXPECT_EQ(focus(), exportButton) << "the focus goes back to the opener";
}

// Space or Return pressed out of habit (to pause the preview) keeps a running
// export going; Escape cancels it as Cancel does. A screen reader reads the
// sheet's progress where the focus is.
TEST_P(SheetFocus, ARunningExportsSheetHoldsTheFocusSpaceAndReturnKeepItGoingEscapeCancels) {
    exportNow();
    ExportSheet* sheet = exportSheet();
    // A shared pointer of the test's own, so `cancelled` can still be read after Escape, whatever
    // the store does with its exporter.
    const std::shared_ptr<Exporter> exporter = store->exporter();
    ASSERT_NE(exporter, nullptr);
    ASSERT_EQ(focus(), sheet);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(sheet);
    EXPECT_TRUE(node->state().focused);
    EXPECT_EQ(node->text(QAccessible::Name), "Export");
    EXPECT_TRUE(node->text(QAccessible::Description).contains(ExportSheet::percentText(store->exportProgress())))
        << node->text(QAccessible::Description).toStdString();
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(sheet->progressBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
    EXPECT_NE(bar->valueInterface(), nullptr);

    // The focus is on the sheet itself, as asserted above, so these keys reach it and not a
    // button.
    for (const int k : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) key(k);
    EXPECT_FALSE(exporter->cancelled) << "a habitual key cancelled the export";
    EXPECT_EQ(exportSheet(), sheet);
    EXPECT_FALSE(store->isPlaying()) << "the key reached the editor beneath";
    key(Qt::Key_Escape);
    EXPECT_TRUE(exporter->cancelled) << "Escape did not cancel";
}

TEST_P(SheetFocus, FromThePointerTabStaysInsideAndEscapeGivesTheFocusBack) {
    // The control that has the focus at rest. Clicking Export is not meant to move it, so this,
    // and not the Export button, is where Escape must return.
    QWidget* before = focus();
    QTest::mouseClick(exportButton, Qt::LeftButton, {}, exportButton->rect().center());
    EXPECT_EQ(exportPresses, 1);
    exportNow();
    ExportSheet* sheet = exportSheet();
    EXPECT_TRUE(inside(sheet, focus()));
    finishExport();
    ASSERT_FALSE(HasFatalFailure());
    // Leaves the focus on any one of the sheet's controls, so the Escape below has to work from
    // there too.
    expectTabStaysIn(sheet);
    key(Qt::Key_Escape);
    EXPECT_EQ(exportSheet(), nullptr);
    EXPECT_EQ(focus(), before);

    // The shortcuts sheet, opened with its key: the same rules.
    key(Qt::Key_Question, Qt::ShiftModifier);
    ShortcutsSheet* shortcuts = shortcutsSheet();
    ASSERT_NE(shortcuts, nullptr);
    // Unlike the running export sheet, this one must put the focus on a control and not on itself.
    EXPECT_TRUE(inside(shortcuts, focus()) && focus() != shortcuts) << "no control of the sheet has the focus";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(shortcuts)->role(), QAccessible::Dialog);
    for (int i = 0; i < 3; ++i) {
        key(Qt::Key_Tab);
        EXPECT_TRUE(inside(shortcuts, focus()));
    }
    key(Qt::Key_Escape);
    EXPECT_EQ(shortcutsSheet(), nullptr);
    EXPECT_EQ(focus(), before);
    // Back at rest the editor's keys work again.
    key(Qt::Key_Space);
    // Shows that the keys were held back only by the sheet: the same Space now starts playback.
    EXPECT_TRUE(store->isPlaying());
    store->pause();
}

// Under the shortcuts sheet the editor's keys change nothing: not where the
// sheet keeps the focus (its Close button), nor with the focus put back on the
// editor's root while the sheet is up.
TEST_P(SheetFocus, UnderASheetTheEditorsKeysChangeNothing) {
    // Two cuts make three clips: up to 0.3, 0.3 to 0.6, and the rest. With the playhead at 0.45,
    // inside the selected middle clip, the editor's keys would have something to split, delete or
    // move if they got through.
    store->edit([](EditorSettings& s) { s.cutPoints = {0.3, 0.6}; });
    store->seek(0.45);
    const std::vector<TimelineEdit::Segment> clips = store->segments();
    ASSERT_EQ(clips.size(), 3u);
    store->selectSegment(clips[1]);
    // Taken after the setup above, so every later difference comes from a key pressed under the
    // sheet.
    const EditorSettings settings = store->settings();
    const int undoDepth = store->undoDepth();
    const double time = store->currentTime();
    const auto segment = store->selectedSegment();

    key(Qt::Key_Question, Qt::ShiftModifier);
    ShortcutsSheet* sheet = shortcutsSheet();
    ASSERT_NE(sheet, nullptr);
    QWidget* own = focus();
    ASSERT_TRUE(inside(sheet, own) && own != sheet);
    // Space is missing from the first list because it would press the focused button of the sheet
    // and close it. On the root there is no such button, so it is tried there.
    const std::vector<std::pair<QWidget*, std::vector<int>>> trials{
        {own, {Qt::Key_S, Qt::Key_Delete, Qt::Key_X, Qt::Key_2, Qt::Key_Right, Qt::Key_K}},
        {root.get(), {Qt::Key_Space, Qt::Key_S, Qt::Key_Delete, Qt::Key_X, Qt::Key_2, Qt::Key_Right, Qt::Key_K}},
    };
    for (const auto& [at, keys] : trials) {
        SCOPED_TRACE(at == own ? "on the sheet's control" : "on the editor's root");
        at->setFocus(Qt::OtherFocusReason);
        for (const int k : keys) key(k);
        EXPECT_EQ(shortcutsSheet(), sheet) << "the sheet went";
        EXPECT_TRUE(store->settings() == settings) << "the project changed beneath the sheet";
        EXPECT_EQ(store->undoDepth(), undoDepth);
        // Exact comparison of doubles is right here: the time must not have been written at all.
        EXPECT_EQ(store->currentTime(), time);
        EXPECT_TRUE(store->selectedSegment() == segment);
        EXPECT_FALSE(store->isPlaying());
    }
    // The last trial put the focus on the editor's root, so this Escape starts beneath the sheet
    // and must still close it.
    key(Qt::Key_Escape);
    EXPECT_EQ(shortcutsSheet(), nullptr) << "Escape on the root beneath did not close the sheet";
}

// Runs every test once per layout, and the names tell in the results which one failed.
INSTANTIATE_TEST_SUITE_P(BothLayouts, SheetFocus, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "studio" : "classic"; });

}  // namespace
}  // namespace vantrel::test
