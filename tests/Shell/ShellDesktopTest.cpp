// The assembled application on a desktop with a window manager: editor
// windows with the menu bar the application gives them, keys typed through
// XTest, Tab walking the classic frame with its rings on the screen, the
// editor window in each preset, menus clicked on the screen, what happens when the last window
// closes, the home window as the screen shows it, and a second launch.
#include "Recording/StoreFixture.h"

#include "App/AppDelegate.h"
#include "App/EditorWindows.h"
#include "App/HomeWindowController.h"
#include "App/SettingsWindowController.h"
#include "App/ShellServices.h"
#include "Cloud/VantrelAccount.h"
#include "Design/Fonts/FontLoader.h"
#include "Design/KeyboardFocus.h"
#include "Design/Springs.h"
#include "Design/Theme.h"
#include "Design/Tokens.h"
#include "Design/VSlider.h"
#include "Design/KeyCap.h"
#include "Design/ThemedLabel.h"
#include "Design/VBtn.h"
#include "Design/VChip.h"
#include "Editor/Inspector/ExportPanel.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Studio/StudioEditorView.h"
#include "Editor/Studio/StudioLayersPanel.h"
#include "Editor/Studio/StudioTimeline.h"
#include "Editor/Studio/StudioToolbar.h"
#include "Editor/Views/ExportSheet.h"
#include "Editor/Views/EditorKeyboard.h"
#include "Editor/Views/EditorRootView.h"
#include "Editor/Views/InspectorView.h"
#include "Editor/Views/TimelinePanel.h"
#include "Editor/Views/EditorTopBar.h"
#include "Editor/Views/StoreBinding.h"
#include "Editor/Views/ToolRail.h"
#include "Editor/Views/StageView.h"
#include "Editor/Window/EditorWindowController.h"
#include "Home/HomeView.h"
#include "Home/FailureBanner.h"
#include "Home/NewRecordingCard.h"
#include "Home/SoundServerProbe.h"
#include "Home/ToggleRow.h"
#include "Library/Library.h"
#include "Support/BarcodeMovie.h"
#include "Support/LongSpokenRecording.h"
#include "Support/Desktop.h"
#include "Support/RunCommand.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAccessible>
#include <QtCore/QThreadPool>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSystemTrayIcon>

#include <gmock/gmock.h>

#include <cmath>
#include <map>
#include <set>

using namespace vantrel;
using namespace vantrel::test;

namespace {

using Kind = RecorderStore::Phase::Kind;

// The application's world in this process: a recording store on virtual
// time with the scripted capture program, the real editor windows.
struct World {
    VirtualScheduler clock{100};
    std::unique_ptr<FakeCaptureProgram> fake;
    std::shared_ptr<FakeDevices> devices = std::make_shared<FakeDevices>();
    std::unique_ptr<RecorderStore> recorder;
    std::unique_ptr<AppDelegate> delegate;
    int reveals = 0;
};
World* gWorld = nullptr;

AppDelegate& launched() {
    World& w = *gWorld;
    if (!w.delegate) {
        w.delegate = std::make_unique<AppDelegate>();
        w.delegate->applicationDidFinishLaunching();
        // Showing a file in the file manager is counted, not done.
        EditorWindowController::hooks().reveal = [&w](const std::filesystem::path&) { ++w.reveals; };
    }
    return *w.delegate;
}

// A recording of `seconds` in the library: a small movie whose frames show
// their index.
Session makeRecording(const std::string& name, double seconds) {
    const auto folder = Session::root() / name;
    std::filesystem::create_directories(folder);
    MovieWriterOptions o;
    o.width = 320;
    o.height = 200;
    writeBarcodeMovie((folder / "screen.mp4").string(), int(seconds * 30), o);
    VantrelMeta meta;
    meta.duration = seconds;
    meta.width = 320;
    meta.height = 200;
    EXPECT_TRUE(meta.save(folder));
    return Session::load(folder).value_or(Session{});
}

Desktop& screen() { return *desktop(); }

// Makes `window` the active window as a user would by picking it, and waits
// until Qt has the keyboard there.
void activate(QWidget* window) {
    window->show();
    if (!waitUntil([&] { return screen().windowRect(window->winId()).has_value(); })) {
        ADD_FAILURE() << "the window never reached the screen: " << screen().describe(window->winId());
        return;
    }
    // The window manager ignores the request for a window it has not taken in
    // yet, which a busy machine makes likely: ask again until it is heard.
    bool active = false;
    for (int attempt = 0; attempt < 20 && !active; ++attempt) {
        screen().activate(window->winId());
        active = waitUntil([&] { return window->isActiveWindow(); }, 1);
    }
    EXPECT_TRUE(active) << "the window did not get the keyboard";
    settleFor(0.1);
}

// Types keys; the application has taken them once `taken` holds (a wide
// bound), and a moment later nothing more follows from them.
void type(const std::string& keys, const std::function<bool()>& taken) {
    screen().press(keys);
    EXPECT_TRUE(waitUntil(taken, 10)) << keys << " reached nothing";
    settleFor(0.2);
}

// What an editor key can change, to see that a press was taken.
struct EditorState {
    double time;
    bool playing, addingZoom, cropping, shortcuts, exportPanel;
    int undo, redo;
    std::optional<TimeRange> selected;
    double timelineZoom;
    EditorTool tool;
    EditorSettings settings;
    bool operator==(const EditorState&) const = default;
    static EditorState of(EditorWindowController& e) {
        EditorStore& s = e.store();
        return {s.currentTime(),     s.isPlaying(),         s.addingZoom(), s.cropping(),
                s.showShortcuts(),   bool(e.exportPanel()), s.undoDepth(),  s.redoDepth(),
                s.selectedSegment(), s.timelineZoom(),      s.tool(),       s.settings()};
    }
};

// The keys of a shortcut, written as the desktop's press() takes them.
std::string keysOf(const QKeySequence& sequence) {
    const QKeyCombination k = sequence[0];
    std::string out;
    if (k.keyboardModifiers() & Qt::ControlModifier) out += "ctrl+";
    if (k.keyboardModifiers() & Qt::AltModifier) out += "alt+";
    if (k.keyboardModifiers() & Qt::ShiftModifier) out += "shift+";
    const Qt::Key key = k.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return out + char('a' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return out + char('0' + (key - Qt::Key_0));
    switch (key) {
        case Qt::Key_Comma: return out + "comma";
        case Qt::Key_Question: return out + "question";
        case Qt::Key_F11: return out + "F11";
        default: break;
    }
    ADD_FAILURE() << "no key name for " << sequence.toString().toStdString();
    return out;
}

QRect onScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

class ShellDesktop : public ::testing::Test {
protected:
    AppDelegate& d = launched();
    RecorderStore& recorder = *gWorld->recorder;

    void TearDown() override {
        for (auto* e : std::vector<EditorWindowController*>(EditorWindowController::openEditors())) e->close();
        settleFor(0.2);
    }

    enum class Layout { studio, classic };
    // An editor window in the default (Studio) layout, or in the classic one.
    EditorWindowController* openEditor(const std::string& name, double seconds = 12, Layout layout = Layout::studio) {
        SettingsStore& prefs = *EditorWindowController::hooks().settings;
        if (layout == Layout::classic) prefs.setValue("editorLayout", QStringLiteral("classic"));
        EditorWindowController* editor = d.openEditor(makeRecording(name, seconds));
        prefs.remove("editorLayout");
        if (editor) EXPECT_EQ(editor->isStudio(), layout == Layout::studio);
        EXPECT_NE(editor, nullptr);
        if (editor) activate(editor);
        return editor;
    }
};

// ---- Keys ---------------------------------------------------------------------------

TEST_F(ShellDesktop, EveryEditorShortcutActsOnceThroughTheKeyboard) {
    EditorWindowController* editor = openEditor("keys");
    ASSERT_NE(editor, nullptr);
    EditorStore& s = editor->store();
    s.pause();
    s.seek(6);
    const double frame = 1.0 / 60;

    struct Step {
        const char* keys;
        std::function<void()> before;  // puts the store where the step starts
        std::function<void()> check;
    };
    int depth = 0;  // the undo depth before the step
    auto undoSteps = [&](int n) { EXPECT_EQ(s.undoDepth(), depth + n); };
    auto at = [&](double t) { EXPECT_NEAR(s.currentTime(), t, 1e-6); };
    const std::vector<Step> steps = {
        {"l", {}, [&] { at(7); }},
        {"j", {}, [&] { at(6); }},
        {"Right", {}, [&] { at(7); }},
        {"Left", {}, [&] { at(6); }},
        {"shift+Right", {}, [&] { at(11); }},
        {"shift+Left", {}, [&] { at(6); }},
        {"alt+Right", {}, [&] { at(6 + frame); }},
        {"comma", {}, [&] { at(6); }},
        {"period", {}, [&] { at(6 + frame); }},
        {"s", [&] { s.seek(6); },
         [&] {
             undoSteps(1);
             EXPECT_EQ(s.segments().size(), 2u);
         }},
        {"Up", {}, [&] { at(0); }},
        {"Down", {}, [&] { at(6); }},
        {"End", {}, [&] { at(s.editEnd()); }},
        {"Home", {}, [&] { at(0); }},
        {"ctrl+b", [&] { s.seek(3); },
         [&] {
             undoSteps(1);
             EXPECT_EQ(s.segments().size(), 3u);
         }},
        {"x",
         {},
         [&] {
             undoSteps(1);
             at(3);
         }},
        {"q", [&] { s.seek(1); },
         [&] {
             undoSteps(1);
             EXPECT_DOUBLE_EQ(s.settings().trimStart, 1);
         }},
        {"w", [&] { s.seek(10); },
         [&] {
             undoSteps(1);
             EXPECT_DOUBLE_EQ(s.settings().trimEnd, 10);
         }},
        {"2", [&] { s.seek(8); },
         [&] {
             undoSteps(1);
             EXPECT_EQ(s.selectedSegmentSpeed(), std::optional<double>(2));
         }},
        {"3", {}, [&] { EXPECT_EQ(s.selectedSegmentSpeed(), std::optional<double>(3)); }},
        {"1", {}, [&] { EXPECT_EQ(s.selectedSegmentSpeed(), std::nullopt); }},
        {"bracketleft", {}, [&] { EXPECT_EQ(s.selectedSegment()->start, 3); }},
        {"bracketright", {}, [&] { EXPECT_EQ(s.selectedSegment()->start, 6); }},
        {"Delete",
         {},
         [&] {
             undoSteps(1);
             EXPECT_FALSE(s.selectedSegment());
         }},
        {"z", {}, [&] { EXPECT_TRUE(s.addingZoom()); }},
        {"Escape", {}, [&] { EXPECT_FALSE(s.addingZoom()); }},
        {"Z",
         {},
         [&] {
             undoSteps(1);
             EXPECT_TRUE(s.settings().autoZoomEnabled);
         }},
        {"c", [&] { s.seek(7); },
         [&] {
             EXPECT_EQ(s.settings().captions.size(), 1u);
             EXPECT_EQ(s.tool(), EditorTool::captions);
         }},
        {"r", {}, [&] { EXPECT_TRUE(s.cropping()); }},
        {"Return", {}, [&] { EXPECT_FALSE(s.cropping()); }},
        {"equal", {}, [&] { EXPECT_DOUBLE_EQ(s.timelineZoom(), 1.5); }},
        {"equal", {}, [&] { EXPECT_DOUBLE_EQ(s.timelineZoom(), 2.25); }},
        {"minus", {}, [&] { EXPECT_DOUBLE_EQ(s.timelineZoom(), 1.5); }},
        {"backslash", {}, [&] { EXPECT_DOUBLE_EQ(s.timelineZoom(), 1); }},
        {"ctrl+1", {}, [&] { EXPECT_EQ(s.tool(), s.availableTools()[0]); }},
        {"ctrl+3", {}, [&] { EXPECT_EQ(s.tool(), s.availableTools()[2]); }},
        {"question", {}, [&] { EXPECT_TRUE(s.showShortcuts()); }},
        {"question", {}, [&] { EXPECT_FALSE(s.showShortcuts()); }},
        // Undo and Redo belong to the menu bar; they reach this window's store.
        {"ctrl+z", {}, [&] { undoSteps(-1); }},
        {"ctrl+shift+z", {}, [&] { undoSteps(1); }},
        {"space", {}, [&] { EXPECT_TRUE(s.isPlaying()); }},
        {"k", {}, [&] { EXPECT_FALSE(s.isPlaying()); }},
        // Export belongs to the menu bar too: one panel.
        {"ctrl+e",
         {},
         [&] {
             EXPECT_NE(editor->exportPanel(), nullptr);
             EXPECT_EQ(editor->findChildren<QFileDialog*>().size(), 1);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        if (step.before) step.before();
        depth = s.undoDepth();
        const EditorState before = EditorState::of(*editor);
        type(step.keys, [&] { return !(EditorState::of(*editor) == before); });
        step.check();
    }
    editor->exportPanel()->reject();
    settleFor(0.3);
    // The Studio window as the screen shows it, for a person to look at.
    screen().save(screen().grabWindow(editor->winId()), "studio-editor");
}

TEST_F(ShellDesktop, EveryMenuShortcutActsOnceInAnEditorWindow) {
    EditorWindowController* editor = openEditor("menu-keys");
    ASSERT_NE(editor, nullptr);
    QMenuBar* bar = editor->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    std::vector<QAction*> actions;
    std::map<QAction*, int> fired;
    std::function<void(QMenu*, std::vector<QAction*>&)> collect = [&](QMenu* menu, std::vector<QAction*>& into) {
        for (QAction* a : menu->actions()) {
            if (a->menu()) collect(a->menu(), into);
            if (a->shortcut().isEmpty()) continue;
            into.push_back(a);
            QObject::connect(a, &QAction::triggered, [&fired, a] { ++fired[a]; });
        }
    };
    for (QAction* top : bar->actions()) collect(top->menu(), actions);
    // A step to undo: Undo is on only while there is one, and Redo after it.
    editor->store().edit([](EditorSettings& s) { s.trimStart = 1; });
    // Every command with a key ("Enter Full Screen" has one only where the
    // platform names one).
    ASSERT_GE(actions.size(), 17u);
    // Quit and Close Window end what the others need: they come last.
    std::stable_partition(actions.begin(), actions.end(),
                          [](QAction* a) { return a->text() != "Quit Vantrel" && a->text() != "Close Window"; });
    // Their titles, read while their bar is there.
    std::vector<QString> titles;
    for (QAction* a : actions) titles.push_back(a->text());
    recorder.setCountdown(true);
    gWorld->fake->script("wait stop\n");
    int quits = 0;
    QObject::connect(&d, &AppDelegate::quitReady, [&] { ++quits; });

    for (size_t i = 0; i < actions.size(); ++i) {
        // Close Window and Quit take the window and its bar with them: nothing
        // of them is read after the key.
        QAction* action = actions[i];
        const QString t = titles[i];
        const std::string keys = keysOf(action->shortcut());
        SCOPED_TRACE(t.toStdString() + " " + keys);
        activate(editor);
        const int depth = editor->store().undoDepth();
        fired.clear();
        type(keys, [&] { return fired[action] > 0; });
        EXPECT_EQ(fired[action], 1);
        int others = 0;
        for (const auto& [a, n] : fired) others += a != action ? n : 0;
        EXPECT_EQ(others, 0);
        if (t == "Close Window") {
            EXPECT_TRUE(EditorWindowController::openEditors().empty());
            continue;
        }
        if (t == "Quit Vantrel") {
            // Quitting closes the editor first; what is left is tried on a new one.
            EXPECT_EQ(quits, 1);
            EXPECT_TRUE(EditorWindowController::openEditors().empty());
            editor = openEditor("menu-keys-after-quit");
            ASSERT_NE(editor, nullptr);
            QMenuBar* next = editor->findChild<QMenuBar*>();
            ASSERT_NE(next, nullptr);
            std::vector<QAction*> fresh;
            for (QAction* top : next->actions()) collect(top->menu(), fresh);
            for (size_t j = i + 1; j < actions.size(); ++j)
                for (QAction* a : fresh)
                    if (a->text() == titles[j]) actions[j] = a;
            continue;
        }
        if (!t.contains("Undo") && !t.contains("Redo"))
            EXPECT_EQ(editor->store().undoDepth(), depth) << "the editor's handler took the key too";
        // Put back what the command opened.
        if (t == "Start Recording") {
            EXPECT_TRUE(recorder.phase().is(Kind::countingDown));
            recorder.cancelCountdown();
        } else if (t == "Show Recording in File Manager") {
            EXPECT_EQ(gWorld->reveals, 1);
        } else if (t == "Export…") {
            ASSERT_NE(editor->exportPanel(), nullptr);
            editor->exportPanel()->reject();
        } else if (t == "Open Recording…") {
            ASSERT_NE(d.openPanel(), nullptr);
            d.openPanel()->reject();
        } else if (t == "Settings…") {
            EXPECT_TRUE(SettingsWindowController::shared().window()->isVisible());
            SettingsWindowController::shared().window()->hide();
        } else if (t == "Minimize") {
            EXPECT_TRUE(waitUntil([&] { return editor->isMinimized(); }, 5));
            editor->showNormal();
        } else if (t == "Enter Full Screen") {
            EXPECT_TRUE(waitUntil([&] { return editor->isFullScreen(); }, 5));
            editor->showNormal();
        }
        if (HomeWindowController::shared().window()->isVisible()) HomeWindowController::shared().window()->hide();
        settleFor(0.2);
    }
}

// Under a sheet the window's commands wait, as under a modal dialog: Ctrl+Z,
// Ctrl+Shift+Z, Ctrl+E, Ctrl+Shift+R and Ctrl+O typed over the shortcuts sheet
// change nothing, start nothing and open nothing. Once it goes, each is back in
// its own state: Undo only while there is a step to undo, Export while its
// panel is not up; Open Recording and Start Recording act again.
TEST_F(ShellDesktop, UnderASheetTheWindowsCommandsWaitAndComeBackInTheirOwnStateAfter) {
    EditorWindowController* editor = openEditor("sheet-commands");
    ASSERT_NE(editor, nullptr);
    EditorStore& s = editor->store();
    const double untrimmed = s.settings().trimStart;
    s.edit([](EditorSettings& e) { e.trimStart = 2; });
    s.edit([](EditorSettings& e) { e.trimStart = 3; });
    s.undo();  // a step each way
    ASSERT_TRUE(s.canUndo() && s.canRedo());
    recorder.setCountdown(true);
    gWorld->fake->script("wait stop\n");
    ASSERT_TRUE(recorder.phase().is(Kind::idle));
    QMenuBar* bar = editor->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    std::vector<QAction*> commands;
    for (const char* name : {"undo", "redo", "exportVideo", "toggleRecording", "openRecording"}) {
        commands.push_back(bar->findChild<QAction*>(name));
        ASSERT_NE(commands.back(), nullptr) << name;
    }
    QAction* exportItem = commands[2];
    auto enabled = [&] {
        std::vector<bool> on;
        for (QAction* a : commands) on.push_back(a->isEnabled());
        return on;
    };
    const auto openPanelShows = [&] { return d.openPanel() && d.openPanel()->isVisible(); };
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true, true}));

    type("question", [&] { return editor->sheetUp(); });
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false, false, false}));
    const EditorSettings settings = s.settings();
    const int depth = s.undoDepth();
    for (const char* keys : {"ctrl+z", "ctrl+shift+z", "ctrl+e", "ctrl+shift+r", "ctrl+o"}) {
        SCOPED_TRACE(keys);
        screen().press(keys);
        settleFor(0.3);
        EXPECT_TRUE(s.settings() == settings) << "the project changed beneath the sheet";
        EXPECT_EQ(s.undoDepth(), depth);
        EXPECT_EQ(editor->exportPanel(), nullptr) << "Export opened beneath the sheet";
        EXPECT_TRUE(recorder.phase().is(Kind::idle)) << "a take began beneath the sheet";
        EXPECT_FALSE(openPanelShows()) << "Open Recording opened beneath the sheet";
        EXPECT_TRUE(s.showShortcuts()) << "the sheet went";
    }

    type("Escape", [&] { return !editor->sheetUp(); });
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true, true}));
    type("ctrl+z", [&] { return s.settings().trimStart == untrimmed; });
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, true, true, true})) << "Undo with nothing left to undo";
    type("ctrl+e", [&] { return editor->exportPanel() != nullptr; });
    EXPECT_FALSE(exportItem->isEnabled()) << "Export while its panel shows";
    editor->exportPanel()->reject();
    settleFor(0.2);
    EXPECT_TRUE(exportItem->isEnabled());
    // The recording commands act again, from the window that had the sheet.
    activate(editor);
    type("ctrl+o", openPanelShows);
    d.openPanel()->reject();
    settleFor(0.2);
    activate(editor);
    type("ctrl+shift+r", [&] { return recorder.phase().is(Kind::countingDown); });
    recorder.cancelCountdown();
    if (HomeWindowController::shared().window()->isVisible()) HomeWindowController::shared().window()->hide();
    settleFor(0.2);
}

// Every clip deleted from the keyboard, in each editor (the Studio's clips
// with Return and Delete, the classic timeline with X at each split): the
// length reads 0:00, Space starts nothing, and Ctrl+E, the Export button and
// the export tool's button each show why there is nothing to export in place
// of a save panel, with no file written. Ctrl+Z brings the last clip back:
// Space plays and Ctrl+E exports it.
TEST_F(ShellDesktop, WithEveryClipDeletedNothingPlaysAndExportSaysWhyUntilUndo) {
    const QString nothing = QString::fromLatin1(EditorStore::nothingToExport);
    const auto descriptionOf = [](QWidget* w) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(w);
        return node ? node->text(QAccessible::Description) : QString();
    };
    const auto exportsWritten = [] {
        int n = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Session::root()))
            n += entry.path().filename().string().ends_with("-vantrel.mp4");
        return n;
    };
    for (Layout layout : {Layout::studio, Layout::classic}) {
        const bool studio = layout == Layout::studio;
        const std::string name = studio ? "nothing-kept-studio" : "nothing-kept-classic";
        SCOPED_TRACE(name);
        EditorWindowController* editor = openEditor(name, 6, layout);
        ASSERT_NE(editor, nullptr);
        EditorStore& s = editor->store();
        s.pause();
        s.edit([](EditorSettings& e) { e.cutPoints = {2, 4}; });
        auto sheet = [&] { return studio ? editor->studio().exportSheet() : editor->root().exportSheet(); };
        VBtn* exportButton =
            studio ? editor->studio().toolbar()->exportButton() : editor->root().topBar()->exportButton();
        const QString lengthBefore = studio ? editor->studio().layers()->lengthText() : QString();
        const int written = exportsWritten();

        if (studio) {
            // Onto the clips with Tab; Return chooses the focused clip, Delete cuts it
            // and hands the focus to the next.
            const StudioLayersPanel& layers = *editor->studio().layers();
            const auto inClips = [&](QWidget* w) {
                const auto& items = layers.clips().items;
                return std::find(items.begin(), items.end(), w) != items.end();
            };
            for (int i = 0; i < 60 && !inClips(QApplication::focusWidget()); ++i) {
                QWidget* before = QApplication::focusWidget();
                screen().press("Tab");
                waitUntil([&] { return QApplication::focusWidget() != before; }, 2);
            }
            ASSERT_TRUE(inClips(QApplication::focusWidget())) << "Tab never reached the clips";
            for (size_t left = 3; left > 0; --left) {
                type("Return", [&] { return s.selectedSegment().has_value(); });
                type("Delete", [&] { return layers.clips().items.size() == left - 1; });
            }
            EXPECT_EQ(layers.lengthText(), QStringLiteral("0:00")) << "it read " << lengthBefore.toStdString();
            ASSERT_NE(layers.clips().empty, nullptr);
            EXPECT_TRUE(layers.clips().empty->isVisible());
        } else {
            // X cuts the clip at the playhead; Down goes to the next split.
            type("Home", [&] { return s.currentTime() == 0; });
            type("x", [&] { return s.segments()[0].removed; });
            type("Down", [&] { return s.currentTime() == 2; });
            type("x", [&] { return s.segments()[1].removed; });
            type("Down", [&] { return s.currentTime() == 4; });
            type("x", [&] { return s.segments()[2].removed; });
            EXPECT_TRUE(editor->root().stage()->aspectChip().chipStyle().text.endsWith(QStringLiteral(" 0:00")))
                << editor->root().stage()->aspectChip().chipStyle().text.toStdString();
        }
        ASSERT_TRUE(s.keepsNothing());
        EXPECT_EQ(exportButton->toolTip(), nothing);
        EXPECT_EQ(descriptionOf(exportButton), nothing);
        screen().save(screen().grabWindow(editor->winId()), name + "-every-clip-deleted");

        // The Play button says why it plays nothing, and a click on it starts nothing.
        QWidget* playButton = studio ? static_cast<QWidget*>(editor->studio().timeline()->playButton())
                                     : editor->root().timeline()->playButton();
        EXPECT_EQ(descriptionOf(playButton), QString::fromLatin1(EditorStore::nothingToPlay));
        screen().click(onScreen(playButton).center());
        settleFor(0.3);
        EXPECT_FALSE(s.isPlaying()) << "the Play button played an edit with every clip deleted";

        // Space plays nothing: L, typed after it, moves the playhead one second on from where it stood.
        const double at = s.currentTime();
        screen().press("space");
        type("l", [&] { return s.currentTime() != at; });
        EXPECT_FALSE(s.isPlaying()) << "Space played an edit with every clip deleted";
        EXPECT_DOUBLE_EQ(s.currentTime(), at + 1);

        // Each way into export tells why, on the export sheet, and asks for no file.
        const auto expectRefused = [&](const std::string& how) {
            SCOPED_TRACE(how);
            ASSERT_NE(sheet(), nullptr);
            EXPECT_EQ(sheet()->state(), ExportSheet::State::failed);
            EXPECT_EQ(sheet()->failedTitleLabel()->text(), "Nothing to export");
            EXPECT_EQ(sheet()->errorLabel()->text(), nothing);
            EXPECT_TRUE(sheet()->errorLabel()->isVisible());
            EXPECT_EQ(editor->exportPanel(), nullptr) << "a save panel was offered";
            EXPECT_TRUE(editor->findChildren<QFileDialog*>().isEmpty());
            EXPECT_EQ(exportsWritten(), written);
        };
        type("ctrl+e", [&] { return sheet() != nullptr; });
        expectRefused("ctrl+e");
        settleFor(0.3);
        screen().save(screen().grabWindow(editor->winId()), name + "-nothing-to-export");
        type("Return", [&] { return sheet() == nullptr; });

        screen().click(onScreen(exportButton).center());
        EXPECT_TRUE(waitUntil([&] { return sheet() != nullptr; }, 10)) << "the Export button showed nothing";
        expectRefused("the Export button");
        type("Escape", [&] { return sheet() == nullptr; });

        // The export tool tells it before its button is pressed.
        s.setTool(EditorTool::export_);
        ExportPanel* panel = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (ExportPanel* p : editor->findChildren<ExportPanel*>())
                    if (p->isVisible()) panel = p;
                return panel != nullptr;
            },
            10));
        EXPECT_TRUE(panel->summary()->text().startsWith(QStringLiteral("0:00 ")))
            << panel->summary()->text().toStdString();
        EXPECT_TRUE(panel->refusal()->isVisible());
        EXPECT_EQ(panel->refusal()->text(), nothing);
        EXPECT_EQ(descriptionOf(panel->exportButton()), nothing);
        settleFor(0.3);
        screen().save(screen().grabWindow(editor->winId()), name + "-export-tool-nothing-to-export");
        // Its button reached with Tab and pressed with Space.
        for (int i = 0; i < 150 && QApplication::focusWidget() != panel->exportButton(); ++i) {
            QWidget* before = QApplication::focusWidget();
            screen().press("Tab");
            waitUntil([&] { return QApplication::focusWidget() != before; }, 2);
        }
        ASSERT_EQ(QApplication::focusWidget(), panel->exportButton()) << "Tab never reached the export tool's button";
        screen().press("space");
        EXPECT_TRUE(waitUntil([&] { return sheet() != nullptr; }, 10)) << "the export tool's button showed nothing";
        expectRefused("the export tool's button");
        type("Escape", [&] { return sheet() == nullptr; });

        // Ctrl+Z: the last clip is back, plays and exports.
        activate(editor);
        type("ctrl+z", [&] { return !s.keepsNothing(); });
        EXPECT_FALSE(panel->refusal()->isVisible());
        EXPECT_EQ(exportButton->toolTip(), QStringLiteral("Export (Ctrl+E)"));
        EXPECT_EQ(descriptionOf(playButton), QStringLiteral("Play (Space)"));
        if (studio) {
            EXPECT_EQ(editor->studio().layers()->lengthText(), QStringLiteral("0:02"));
        }
        // K plays and pauses (Space would press the export tool's button, which has the focus).
        type("k", [&] { return s.isPlaying(); });
        type("k", [&] { return !s.isPlaying(); });
        type("ctrl+e", [&] { return editor->exportPanel() != nullptr; });
        // The save panel's Save, with the name it proposes.
        static_cast<QDialog*>(editor->exportPanel())->accept();
        ASSERT_TRUE(waitUntil([&] { return sheet() && sheet()->state() == ExportSheet::State::finished; }, 120))
            << s.exportError().value_or("");
        EXPECT_EQ(exportsWritten(), written + 1);
        type("Return", [&] { return sheet() == nullptr; });
        editor->close();
        settleFor(0.2);
    }
}

TEST_F(ShellDesktop, EditUndoAndRedoClickedReachTheKeyEditorAndATextFieldKeepsItsKeys) {
    EditorWindowController* first = openEditor("first");
    EditorWindowController* second = openEditor("second");
    ASSERT_TRUE(first && second);
    for (EditorWindowController* e : {first, second}) e->store().edit([](EditorSettings& s) { s.trimStart = 2; });
    activate(second);

    // Edit ▸ Undo clicked on the screen undoes the second editor's edit only.
    QMenuBar* bar = second->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QAction* editMenu = bar->actions()[2];
    ASSERT_EQ(editMenu->text(), "&Edit");
    auto clickMenuItem = [&](const QString& title) {
        screen().click(bar->mapToGlobal(bar->actionGeometry(editMenu).center()));
        QMenu* menu = editMenu->menu();
        ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }, 5)) << "the Edit menu did not open";
        settleFor(0.2);
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == title) item = a;
        ASSERT_NE(item, nullptr);
        screen().click(menu->mapToGlobal(menu->actionGeometry(item).center()));
        ASSERT_TRUE(waitUntil([&] { return !menu->isVisible(); }, 5));
        settleFor(0.2);
    };
    clickMenuItem("Undo");
    EXPECT_EQ(second->store().settings().trimStart, 0);
    EXPECT_EQ(first->store().settings().trimStart, 2);
    clickMenuItem("Redo");
    EXPECT_EQ(second->store().settings().trimStart, 2);
    EXPECT_EQ(first->store().settings().trimStart, 2);

    // A text field in the window keeps its keys: letters, Space and Ctrl+Z
    // are its own, and the editor's store stays as it was.
    auto* field = new QLineEdit(second);
    field->setAccessibleName("Caption text");
    second->layout()->addWidget(field);
    field->show();
    activate(second);
    screen().click(onScreen(field).center());
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }, 5));
    const int depth = second->store().undoDepth();
    const double time = second->store().currentTime();
    QString typed;
    for (const char* k : {"s", "space", "x", "j"}) {
        typed += std::string(k) == "space" ? QStringLiteral(" ") : QString::fromLatin1(k);
        type(k, [&] { return field->text() == typed; });
    }
    EXPECT_EQ(field->text(), "s xj");
    type("ctrl+z", [&] { return field->text() != typed; });
    EXPECT_NE(field->text(), "s xj") << "Ctrl+Z in the field undoes the typing";
    EXPECT_EQ(second->store().undoDepth(), depth);
    EXPECT_EQ(second->store().settings().trimStart, 2);
    EXPECT_EQ(second->store().currentTime(), time);
    EXPECT_FALSE(second->store().isPlaying());
}

// ---- The classic frame --------------------------------------------------------------

// How many pixels of `a` are the colour `c` (within a small tolerance) where
// `b` shows something else: what appeared between two pictures of one place.
int appearedIn(const QImage& a, const QImage& b, const QColor& c) {
    auto near = [](QColor x, QColor y, int tolerance) {
        return std::abs(x.red() - y.red()) <= tolerance && std::abs(x.green() - y.green()) <= tolerance &&
               std::abs(x.blue() - y.blue()) <= tolerance;
    };
    int n = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            n += near(a.pixelColor(x, y), c, 40) && !near(b.pixelColor(x, y), c, 40);
    return n;
}

TEST_F(ShellDesktop, TabWalksTheClassicFrameInReadingOrderWithARingOnEveryStop) {
    EditorWindowController* editor = openEditor("tab", 12, Layout::classic);
    ASSERT_NE(editor, nullptr);
    editor->store().pause();
    EditorRootView& root = editor->root();
    screen().moveTo(QPoint(screen().size().width() - 2, screen().size().height() - 2));  // no hover
    ASSERT_EQ(QApplication::focusWidget(), &root) << "the window opens with the focus at rest";

    std::vector<QWidget*> stops;
    for (QWidget* w : KeyboardFocus::readingOrder(&root))
        if (w->isVisible() && w->isEnabled()) stops.push_back(w);
    ASSERT_GE(stops.size(), 8u);
    const QColor ringColor = KeyboardFocus::ringColors(Tokens::live()).ring;
    std::vector<QWidget*> visited;
    QWidget* previous = nullptr;
    QImage previousWithRing;
    auto around = [](QWidget* w) { return onScreen(w).adjusted(-4, -4, 4, 4); };
    for (size_t i = 0; i < stops.size(); ++i) {
        QWidget* before = QApplication::focusWidget();
        type("Tab", [&] { return QApplication::focusWidget() != before; });
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(focus);
        ASSERT_NE(spoken, nullptr);
        const QString name = spoken->text(QAccessible::Name);
        SCOPED_TRACE(name.toStdString() + " (" + focus->metaObject()->className() + ")");
        visited.push_back(focus);
        EXPECT_FALSE(name.isEmpty()) << "a stop without a name a screen reader can say";
        ASSERT_EQ(KeyboardFocus::ringedControl(), focus);
        ASSERT_TRUE(KeyboardFocus::ringView() && KeyboardFocus::ringView()->isVisible());
        const QImage ringed = screen().grab(around(focus));
        // The ring of the stop before is gone from the screen: what it showed in
        // its colour is not there any more.
        if (previous) {
            EXPECT_GE(appearedIn(previousWithRing, screen().grab(around(previous)), ringColor), 20)
                << "no ring seen on the screen around the stop before";
        }
        previous = focus;
        previousWithRing = ringed;
        if (i == 0) screen().save(ringed, "editor-ring-first-stop");
    }
    EXPECT_EQ(std::set<QWidget*>(visited.begin(), visited.end()), std::set<QWidget*>(stops.begin(), stops.end()))
        << "Tab missed a control or reached one twice";
    // Reading order: the top bar left to right, then the rail top to bottom,
    // then the stage, the timeline below it and the inspector.
    auto inside = [](QWidget* w, QWidget* area) { return area->isAncestorOf(w); };
    size_t i = 0;
    for (; i < visited.size() && inside(visited[i], root.topBar()); ++i)
        if (i > 0) EXPECT_GT(onScreen(visited[i]).left(), onScreen(visited[i - 1]).left());
    EXPECT_TRUE(inside(visited[0], root.topBar()));
    const size_t railStart = i;
    for (; i < visited.size() && inside(visited[i], root.rail()); ++i)
        if (i > railStart) EXPECT_GT(onScreen(visited[i]).top(), onScreen(visited[i - 1]).top());
    EXPECT_EQ(i - railStart, 1u) << "the rail's tools are one group: one stop, its chosen tool";
    const std::vector<QWidget*> areas = {root.stage(), root.timeline(), root.inspector()};
    size_t area = 0;
    for (; i < visited.size(); ++i) {
        while (area < areas.size() && !(areas[area] && inside(visited[i], areas[area]))) ++area;
        EXPECT_LT(area, areas.size()) << "out of reading order";
    }

    // Shift+Tab goes back one stop, and on to the rail's one stop.
    QWidget* last = QApplication::focusWidget();
    type("shift+Tab", [&] { return QApplication::focusWidget() != last; });
    EXPECT_EQ(QApplication::focusWidget(), visited[visited.size() - 2]);
    for (size_t back = 0; !inside(QApplication::focusWidget(), root.rail()) && back < visited.size(); ++back) {
        QWidget* at = QApplication::focusWidget();
        type("shift+Tab", [&] { return QApplication::focusWidget() != at; });
        ASSERT_TRUE(root.isAncestorOf(QApplication::focusWidget()));
    }
    ASSERT_TRUE(inside(QApplication::focusWidget(), root.rail()));
    // The arrows move the focus and the tool down the rail; Space, of no use
    // to a group of options, plays and leaves the tool alone.
    RailButton* music = root.rail()->button(EditorTool::music);
    for (size_t down = 0; QApplication::focusWidget() != music && down < root.rail()->buttons().size(); ++down) {
        QWidget* at = QApplication::focusWidget();
        type("Down", [&] { return QApplication::focusWidget() != at; });
        EXPECT_EQ(KeyboardFocus::ringedControl(), QApplication::focusWidget());
    }
    ASSERT_EQ(QApplication::focusWidget(), music);
    EXPECT_EQ(editor->store().tool(), EditorTool::music) << "the tool follows the arrows";
    type("space", [&] { return editor->store().isPlaying(); });
    EXPECT_EQ(QApplication::focusWidget(), music);
    EXPECT_TRUE(music->selected());
    EXPECT_EQ(editor->store().tool(), EditorTool::music);
    type("space", [&] { return !editor->store().isPlaying(); });
}

TEST_F(ShellDesktop, TheClassicFramesKeysAfterAClickHeldDownOnASliderAndInAField) {
    EditorWindowController* editor = openEditor("frame-keys", 30, Layout::classic);
    ASSERT_NE(editor, nullptr);
    EditorStore& s = editor->store();
    EditorRootView& root = editor->root();
    s.pause();
    s.seek(10);

    // A click on a rail button chooses its tool and leaves the focus at rest:
    // Space plays.
    RailButton* background = root.rail()->button(EditorTool::background);
    screen().click(onScreen(background).center());
    ASSERT_TRUE(waitUntil([&] { return s.tool() == EditorTool::background; }, 10));
    EXPECT_EQ(QApplication::focusWidget(), &root);
    type("space", [&] { return s.isPlaying(); });
    type("space", [&] { return !s.isPlaying(); });
    s.seek(10);

    // A held key repeats: every repeat steps a frame, the release nothing. A
    // held Space plays once and letting go of it pauses nothing.
    const int handled = root.keyboard()->handled();
    screen().hold("period", 1.2);
    settleFor(0.5);
    const int presses = root.keyboard()->handled() - handled;
    EXPECT_GE(presses, 3) << "the held key did not repeat";
    EXPECT_NEAR(s.currentTime(), 10 + presses / 60.0, 1e-6);
    screen().hold("space", 1.2);
    settleFor(0.5);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_GE(root.keyboard()->handled() - handled - presses, 3);
    s.pause();
    s.seek(10);

    // A slider reached with Tab takes the arrows: one edit each, the playhead stays.
    auto* row = new VSliderRow(QStringLiteral("Padding"), QString(), 0, 0, 40, 1);
    bindSliderRow(row, s, field(&EditorSettings::padding));
    root.inspector()->panel()->layout()->addWidget(row);
    settleFor(0.2);
    for (int tabs = 0; QApplication::focusWidget() != row->slider() && tabs < 400; ++tabs) {
        QWidget* at = QApplication::focusWidget();
        type("Tab", [&] { return QApplication::focusWidget() != at; });
    }
    ASSERT_EQ(QApplication::focusWidget(), row->slider());
    const int depth = s.undoDepth();
    type("Right", [&] { return s.settings().padding == 1; });
    type("Right", [&] { return s.settings().padding == 2; });
    EXPECT_EQ(s.undoDepth(), depth + 2);
    EXPECT_DOUBLE_EQ(s.currentTime(), 10);

    // A field keeps Up, Down and Escape: the playhead and the selection stay.
    auto* field = new QLineEdit();
    field->setAccessibleName("Caption text");
    root.inspector()->panel()->layout()->addWidget(field);
    settleFor(0.2);
    // Below a long panel the field is scrolled into sight first, as a user would.
    for (QWidget* p = field->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureWidgetVisible(field);
            break;
        }
    settleFor(0.2);
    screen().click(onScreen(field).center());
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }, 5));
    s.setSelectedMarkerID(std::string("m"));
    for (const char* k : {"Up", "Down", "Escape"}) screen().press(k);
    type("a", [&] { return field->text() == "a"; });  // the keys before it were taken too
    EXPECT_DOUBLE_EQ(s.currentTime(), 10);
    EXPECT_EQ(s.selectedMarkerID(), std::optional<std::string>("m"));
    EXPECT_EQ(s.undoDepth(), depth + 2);
}

TEST_F(ShellDesktop, TheWholeEditorWindowInEachPreset) {
    EditorWindowController* editor = openEditor("looks", 12, Layout::classic);
    ASSERT_NE(editor, nullptr);
    editor->store().pause();
    editor->store().seek(4);
    screen().moveTo(QPoint(screen().size().width() - 2, screen().size().height() - 2));
    struct Look {
        const char* name;
        Theme::Preset preset;
    };
    for (const Look& look : {Look{"vezar", Theme::Preset::vezar}, Look{"violet", Theme::Preset::violet},
                             Look{"vezarDark", Theme::Preset::vezarDark}}) {
        SCOPED_TRACE(look.name);
        Theme::shared().apply(look.preset);
        settleFor(0.5);
        const QImage shot = screen().grabWindow(editor->winId());
        ASSERT_FALSE(shot.isNull());
        screen().save(shot, std::string("editor-") + look.name);
        auto at = [&](QWidget* w, QPoint p) { return shot.pixelColor(w->mapTo(editor, p)); };
        // The open tool's rail button is filled with the look's accent.
        RailButton* open = editor->root().rail()->button(editor->store().tool());
        const QColor fill = at(open, open->buttonRect().toRect().topLeft() + QPoint(6, 6));
        EXPECT_EQ(fill, Theme::shared().accent()) << fill.name().toStdString();
        // The top bar is drawn from the look: dark under the dark preset.
        const QColor bar = at(editor->root().topBar(), QPoint(editor->root().topBar()->width() / 2, 4));
        EXPECT_EQ(bar.lightness() < 128, look.preset == Theme::Preset::vezarDark) << bar.name().toStdString();
    }
    Theme::shared().apply(Theme::Preset::vezar);
}

// ---- The last window ----------------------------------------------------------------

TEST_F(ShellDesktop, ClosingTheLastEditorBringsHomeBackAndClosingHomeQuits) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "this desktop has no tray";
    int quits = 0;
    QObject::connect(&d, &AppDelegate::quitReady, [&] { ++quits; });
    QMainWindow* home = HomeWindowController::shared().window();
    for (bool trayIcon : {true, false}) {
        SCOPED_TRACE(trayIcon ? "tray icon on, no tray" : "tray icon off");
        if (trayIcon) d.installStatusItem();
        else d.removeStatusItem();
        EditorWindowController* editor = openEditor(trayIcon ? "last-a" : "last-b");
        ASSERT_NE(editor, nullptr);
        ASSERT_FALSE(home->isVisible()) << "a new editor orders the home window out";
        screen().closeWindow(editor->winId());
        ASSERT_TRUE(waitUntil([&] { return EditorWindowController::openEditors().empty(); }));
        EXPECT_TRUE(waitUntil([&] { return screen().windowRect(home->winId()).has_value(); }))
            << "the home window did not come back: " << screen().describe(home->winId());
        settleFor(0.3);
        EXPECT_EQ(quits, 0) << "Vantrel quit with its home window coming back";
    }
    // Now the home window is the last one: closing it quits.
    screen().closeWindow(home->winId());
    EXPECT_TRUE(waitUntil([&] { return quits == 1; }));
}

TEST_F(ShellDesktop, QuitWithAnEditThatCannotBeSavedAsksEachTimeAndEndsOnceTheEditorAgrees) {
    int quits = 0;
    QObject::connect(&d, &AppDelegate::quitReady, [&] { ++quits; });
    d.removeStatusItem();
    EditorWindowController* editor = openEditor("unsaved-quit");
    ASSERT_NE(editor, nullptr);
    // A folder where the project file goes: the edit cannot be written.
    std::filesystem::create_directories(editor->store().session().directory / EditorSettings::fileName);
    editor->store().edit([](EditorSettings& s) { s.trimStart = 1; });
    const auto asking = [&] { return editor->closeQuestion() && editor->closeQuestion()->isVisible(); };
    const auto clickButton = [&](const QString& title) {
        for (QAbstractButton* b : editor->closeQuestion()->buttons())
            if (b->text() == title) return screen().click(b->mapToGlobal(b->rect().center()));
        ADD_FAILURE() << "no button " << title.toStdString();
    };

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt == 0 ? "the first Ctrl+Q" : "Ctrl+Q after Cancel");
        activate(editor);
        type("ctrl+q", asking);
        ASSERT_TRUE(asking());
        EXPECT_EQ(editor->closeQuestion()->text(), EditorWindowController::notSavedTitle);
        EXPECT_TRUE(d.quitPending());
        settleFor(0.2);
        // Cancel: the editor stays, and so does everything else.
        clickButton(QStringLiteral("Cancel"));
        ASSERT_TRUE(waitUntil([&] { return !asking(); })) << "Cancel did not close the question";
        settleFor(0.3);
        EXPECT_FALSE(d.quitPending());
        EXPECT_EQ(quits, 0);
        ASSERT_EQ(EditorWindowController::openEditors().size(), 1u);
        EXPECT_TRUE(editor->isVisible());
    }

    // Close without saving: the editor closes and the run ends with status 0.
    activate(editor);
    type("ctrl+q", asking);
    ASSERT_TRUE(asking());
    settleFor(0.2);
    QTimer::singleShot(0, [&] { clickButton(QString::fromLatin1(EditorWindowController::closeWithoutSaving)); });
    // A quit that never comes ends the loop with a status of its own.
    QTimer::singleShot(60000, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(EditorWindowController::openEditors().empty());
}

TEST_F(ShellDesktop, QuitAsksTheEditorsInTurnBeforeClosingAnyAndACancelKeepsThemAll) {
    int quits = 0;
    QObject::connect(&d, &AppDelegate::quitReady, [&] { ++quits; });
    d.removeStatusItem();
    std::vector<EditorWindowController*> editors;
    for (const char* name : {"quit-first", "quit-second"}) {
        EditorWindowController* editor = openEditor(name);
        ASSERT_NE(editor, nullptr);
        // A folder where the project file goes: the edit cannot be written.
        std::filesystem::create_directories(editor->store().session().directory / EditorSettings::fileName);
        editor->store().edit([](EditorSettings& s) { s.trimStart = 1; });
        editors.push_back(editor);
    }
    const auto asking = [](EditorWindowController* e) { return e->closeQuestion() && e->closeQuestion()->isVisible(); };
    const auto clickButton = [&](EditorWindowController* e, const char* title) {
        for (QAbstractButton* b : e->closeQuestion()->buttons())
            if (b->text() == title) return screen().click(b->mapToGlobal(b->rect().center()));
        ADD_FAILURE() << "no button " << title;
    };
    const char* dropEdit = EditorWindowController::closeWithoutSaving;

    // Ctrl+Q in the second editor: the editors are asked in the order they opened.
    type("ctrl+q", [&] { return asking(editors[0]); });
    ASSERT_TRUE(asking(editors[0]));
    EXPECT_FALSE(asking(editors[1]));
    settleFor(0.3);
    screen().save(screen().grabWindow(editors[0]->closeQuestion()->winId()), "quit-unsaved-edit");
    clickButton(editors[0], dropEdit);
    ASSERT_TRUE(waitUntil([&] { return asking(editors[1]); })) << "the second editor was not asked";
    EXPECT_EQ(EditorWindowController::openEditors().size(), 2u) << "an editor closed before every answer was in";
    // Escape is Cancel: the quit ends and both editors stay as they were.
    activate(editors[1]->closeQuestion());
    type("Escape", [&] { return !asking(editors[1]); });
    settleFor(0.3);
    EXPECT_FALSE(d.quitPending());
    EXPECT_EQ(quits, 0);
    ASSERT_EQ(EditorWindowController::openEditors().size(), 2u);
    for (EditorWindowController* e : editors) EXPECT_TRUE(e->isVisible());

    // Both answers allow it: the editors close and the run ends with status 0.
    activate(editors[1]);
    type("ctrl+q", [&] { return asking(editors[0]); });
    ASSERT_TRUE(asking(editors[0])) << "the first editor was not asked again";
    settleFor(0.2);
    clickButton(editors[0], dropEdit);
    ASSERT_TRUE(waitUntil([&] { return asking(editors[1]); }));
    settleFor(0.2);
    QTimer::singleShot(0, [&] { clickButton(editors[1], dropEdit); });
    // A quit that never comes ends the loop with a status of its own.
    QTimer::singleShot(60000, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(EditorWindowController::openEditors().empty());
}

TEST_F(ShellDesktop, QuitWhoseClosingWriteFailsKeepsVantrelRunningAndAsks) {
    int quits = 0;
    QObject::connect(&d, &AppDelegate::quitReady, [&] { ++quits; });
    d.removeStatusItem();
    EditorWindowController* first = openEditor("close-write-first");
    EditorWindowController* second = openEditor("close-write-second");
    ASSERT_TRUE(first && second);
    second->store().edit([](EditorSettings& s) { s.trimStart = 1; });
    const auto project = second->store().session().directory / EditorSettings::fileName;
    // Every edit is written when the quit looks; while the first editor
    // closes, the second one's project stops taking writes.
    struct OnClose : QObject {
        std::function<void()> act;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Close && act) std::exchange(act, {})();
            return false;
        }
    } onClose;
    onClose.act = [project] {
        std::filesystem::remove(project);
        std::filesystem::create_directories(project);
    };
    first->installEventFilter(&onClose);
    const auto asking = [second] { return second->closeQuestion() && second->closeQuestion()->isVisible(); };

    type("ctrl+q", asking);
    ASSERT_TRUE(asking()) << "the failed write was not asked about";
    EXPECT_TRUE(second->closeQuestion()->informativeText().contains("project.json is a folder"));
    settleFor(0.3);
    screen().save(screen().grabWindow(second->closeQuestion()->winId()), "quit-closing-write-failed");
    EXPECT_EQ(quits, 0) << "Vantrel quit with an edit it could not write";
    ASSERT_EQ(EditorWindowController::openEditors(), std::vector{second});
    EXPECT_TRUE(second->isVisible());
    // Escape is Cancel: Vantrel runs on.
    activate(second->closeQuestion());
    type("Escape", [&] { return !asking(); });
    settleFor(0.3);
    EXPECT_FALSE(d.quitPending());
    EXPECT_EQ(quits, 0);
    ASSERT_EQ(EditorWindowController::openEditors(), std::vector{second});

    // The folder takes the edit again: the next quit ends the run with status 0.
    std::filesystem::remove_all(project);
    activate(second);
    QTimer::singleShot(0, [] { screen().press("ctrl+q"); });
    // A quit that never comes ends the loop with a status of its own.
    QTimer::singleShot(60000, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(EditorWindowController::openEditors().empty());
    EXPECT_EQ(EditorSettings::load(project.parent_path()).settings.trimStart, 1);
}

TEST_F(ShellDesktop, FileCloseWindowClickedInAnEditorDoesWhatCtrlWDoes) {
    // Clicked with the pointer, the menu closes before the editor does, while
    // the home window is still on its way back; Vantrel keeps running.
    int quits = 0;
    QObject::connect(&d, &AppDelegate::quitReady, [&] { ++quits; });
    QMainWindow* home = HomeWindowController::shared().window();
    d.removeStatusItem();
    EditorWindowController* editor = openEditor("close-menu");
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(home->isVisible()) << "a new editor orders the home window out";
    QMenuBar* bar = editor->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QAction* fileMenu = bar->actions()[1];
    ASSERT_EQ(fileMenu->text(), "&File");
    screen().click(bar->mapToGlobal(bar->actionGeometry(fileMenu).center()));
    QMenu* menu = fileMenu->menu();
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }, 5)) << "the File menu did not open";
    settleFor(0.2);
    QAction* close = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "Close Window") close = a;
    ASSERT_NE(close, nullptr);
    screen().click(menu->mapToGlobal(menu->actionGeometry(close).center()));
    ASSERT_TRUE(waitUntil([&] { return EditorWindowController::openEditors().empty(); })) << "the editor did not close";
    EXPECT_TRUE(waitUntil([&] { return screen().windowRect(home->winId()).has_value(); }))
        << "the home window did not come back: " << screen().describe(home->winId());
    settleFor(0.5);
    EXPECT_EQ(quits, 0) << "Close Window quit Vantrel";
    EXPECT_TRUE(home->isVisible());
}

// ---- The home window ----------------------------------------------------------------

TEST_F(ShellDesktop, TheHomeWindowShowsItsNewRecordingColumnWholeAndAFailure) {
    QMainWindow* home = HomeWindowController::shared().window();
    HomeWindowController::shared().show();
    ASSERT_TRUE(waitUntil([&] { return screen().windowRect(home->winId()).has_value(); }))
        << screen().describe(home->winId());
    settleFor(0.5);
    // The content, not the window with its menu bar, has the default size.
    EXPECT_EQ(home->centralWidget()->height(), HomeWindowController::defaultHeight);
    EXPECT_EQ(home->centralWidget()->width(), HomeWindowController::defaultWidth);
    QWidget* card = HomeWindowController::shared().newRecordingCard();
    auto* scroll =
        qobject_cast<QScrollArea*>(HomeWindowController::shared().view()->leftColumn()->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    const QRect viewport = onScreen(scroll->viewport());
    EXPECT_TRUE(viewport.contains(onScreen(card))) << "the new-recording card is cut off";
    // What does not fit scrolls, and shows that it does.
    if (HomeWindowController::shared().view()->leftColumn()->height() > scroll->viewport()->height())
        EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    screen().save(screen().grabWindow(home->winId()), "home");

    // Without a sound server the sound rows say so, where "On" would be.
    ::setenv("PULSE_SERVER", "unix:/nonexistent/vantrel-no-sound-server", 1);
    SoundServerProbe& sound = SoundServerProbe::shared();
    ASSERT_TRUE(pumpUntil([&] {
        sound.check();  // asks again once an answer from before is in
        return sound.unreachable();
    }));
    auto* recording = HomeWindowController::shared().newRecordingCard();
    recorder.setMic(true);
    recorder.setSystemAudio(true);
    for (ToggleRow* row : {recording->micToggle(), recording->systemAudioToggle()})
        EXPECT_EQ(row->trailingText(), "No sound server");
    settleFor(0.3);
    screen().save(screen().grabWindow(home->winId()), "home-no-sound-server");
    ::unsetenv("PULSE_SERVER");

    // A failed take while the column is scrolled to its end: the home window
    // comes back and says why, where it can be seen.
    home->resize(home->width(), 560);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; })) << "the column does not scroll";
    bar->setValue(bar->maximum());
    settleFor(0.2);
    gWorld->fake->script("out {\"t\":\"error\",\"msg\":\"The display went away\"}\nexit 3\n");
    recorder.setCountdown(false);
    recorder.start(false);
    ASSERT_TRUE(pumpUntil([&] { return recorder.phase().is(Kind::failed); }));
    ASSERT_TRUE(waitUntil([&] { return screen().windowRect(home->winId()).has_value(); }))
        << screen().describe(home->winId());
    settleFor(0.5);
    const QImage failed = screen().grabWindow(home->winId());
    screen().save(failed, "home-after-failure");
    EXPECT_FALSE(failed.isNull());
    EXPECT_TRUE(onScreen(scroll->viewport()).contains(onScreen(recording->banner()))) << "the banner is out of view";
}

// ---- Launching again ----------------------------------------------------------------

TEST(SecondLaunch, HandsOverToTheRunningCopyWhichShowsItsHome) {
    TempDir home;
    const std::map<std::string, std::string> env = {
        {"HOME", home.path().string()},
        {"XDG_CONFIG_HOME", (home / "config").string()},
        {"XDG_DATA_HOME", (home / "data").string()},
        {"VANTREL_LIBRARY_DIR", (home / "Recordings").string()},
        {"QT_QPA_PLATFORM", "xcb"},
    };
    auto first = screen().run({VANTREL_BIN_DIR "/vantrel"}, env);
    unsigned long window = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (unsigned long w : screen().clientWindows())
                if (screen().windowTitle(w) == "Vantrel" && screen().windowPid(w) == first->pid()) window = w;
            return window && screen().windowRect(window);
        },
        60))
        << "the home window never showed: " << first->errorText();
    // A copy still starting may ask for the keyboard once more, which brings
    // its window back: minimised again until it stays so.
    ASSERT_TRUE(waitUntil(
        [&] {
            screen().minimize(window);
            return waitUntil([&] { return !screen().windowRect(window); }, 2);
        },
        30))
        << "the home window could not be minimised";

    auto second = screen().run({VANTREL_BIN_DIR "/vantrel"}, env);
    EXPECT_EQ(second->wait(30), 0) << second->errorText();
    EXPECT_TRUE(waitUntil([&] { return screen().windowRect(window).has_value(); }, 20))
        << "the running copy did not show its home window: " << screen().describe(window);
    int homes = 0;
    for (unsigned long w : screen().clientWindows()) homes += screen().windowTitle(w) == "Vantrel";
    EXPECT_EQ(homes, 1);

    // With no editor and no tray, closing the home window quits.
    screen().closeWindow(window);
    EXPECT_EQ(first->wait(30), 0) << first->errorText();
}

TEST(SecondLaunch, DuringAQuitWithRecognitionUnderWayOpensAWindowOfItsOwn) {
    TempDir home;
    for (const char* sub : {"config", "data", "run", "Recordings/long"})
        std::filesystem::create_directories(home / sub);
    std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
    const std::map<std::string, std::string> env = {
        {"HOME", home.path().string()},
        {"XDG_CONFIG_HOME", (home / "config").string()},
        {"XDG_DATA_HOME", (home / "data").string()},
        {"XDG_RUNTIME_DIR", (home / "run").string()},
        {"VANTREL_LIBRARY_DIR", (home / "Recordings").string()},
        {"QT_QPA_PLATFORM", "xcb"},
    };
    // A recording whose voice, forty minutes of noise, takes many minutes to recognise.
    const auto folder = home / "Recordings/long";
    writeLongSpokenRecording(folder);
    ASSERT_FALSE(HasFatalFailure());

    // The program, recognising that speech beside its home window.
    auto first = screen().run({VANTREL_QUIT_PROGRAM, "captions", folder.string(), "keep-window"}, env);
    const auto homeOf = [&](pid_t pid) {
        unsigned long found = 0;
        for (unsigned long w : screen().clientWindows())
            if (screen().windowTitle(w) == "Vantrel" && screen().windowPid(w) == pid && screen().windowRect(w))
                found = w;
        return found;
    };
    unsigned long window = 0;
    ASSERT_TRUE(waitUntil([&] { return (window = homeOf(first->pid())) != 0; }, 60))
        << "the home window never showed: " << first->errorText();
    const auto heard = [&] {
        const auto lines = first->rawLines();
        return std::find(lines.begin(), lines.end(), "stage: Listening\u2026") != lines.end();
    };
    ASSERT_TRUE(waitUntil(heard, 120)) << "recognition never began: " << first->errorText();

    // The user closes it, the last window: it quits. A launch as soon as it
    // stopped taking launches, while it may still be on its way out, shows a
    // home window of its own.
    screen().closeWindow(window);
    const double closed = hostNow();
    const auto socketThere = [&] {
        for (const auto& e : std::filesystem::directory_iterator(home / "run"))
            if (e.path().extension() == ".socket") return true;
        return false;
    };
    EXPECT_TRUE(waitUntil([&] { return !socketThere(); }, 10)) << "the quitting copy still takes launches";
    auto second = screen().run({VANTREL_BIN_DIR "/vantrel"}, env);
    unsigned long secondHome = 0;
    EXPECT_TRUE(waitUntil([&] { return (secondHome = homeOf(second->pid())) != 0; }, 60))
        << "the launch during the quit opened nothing: " << second->errorText();

    // The quitting copy ended soon after its window, the recognition abandoned.
    EXPECT_EQ(first->wait(10), 0) << first->errorText();
    EXPECT_LT(hostNow() - closed, 12.0);
    const auto lines = first->rawLines();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "finished"), lines.end()) << "the work was over before the quit";
    if (secondHome) {
        screen().save(screen().grabWindow(secondHome), "second-launch-during-quit");
        screen().closeWindow(secondHome);
    }
    EXPECT_EQ(second->wait(30), 0) << second->errorText();
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    const QString h = home.path();
    return runDesktopTests(
        argc, argv,
        [&] {
            QDir().mkpath(h + "/config");
            QDir().mkpath(h + "/data");
            qputenv("HOME", h.toLocal8Bit());
            qputenv("XDG_CONFIG_HOME", (h + "/config").toLocal8Bit());
            qputenv("XDG_DATA_HOME", (h + "/data").toLocal8Bit());
            qputenv("VANTREL_LIBRARY_DIR", (h + "/Recordings").toLocal8Bit());
            qputenv("BROWSER", "true");
        },
        [&] {
            QApplication::setApplicationVersion("0.1.0");
            FontLoader::registerBundledFonts();
            Springs::setAnimationsEnabled(false);
            std::filesystem::create_directories(Session::root());
            static World w;
            gWorld = &w;
            w.fake = std::make_unique<FakeCaptureProgram>();
            DisplayInfo display = testDisplay(0);
            if (Desktop* d = desktop()) {
                display.width = d->size().width();
                display.height = d->size().height();
            }
            RecorderStore::Services s;
            s.scheduler = &w.clock;
            s.listDisplays = [display] { return std::vector<DisplayInfo>{display}; };
            s.hostClock = [] { return gWorld->clock.now(); };
            s.devices = w.devices;
            w.recorder = std::make_unique<RecorderStore>(s);
            w.recorder->refresh();
            ShellServices::use({.recorder = w.recorder.get(), .scheduler = &w.clock});
        },
        [] {
            QThreadPool::globalInstance()->waitForDone();
            // The account reads the keyring on a thread of its own; the
            // process does not end in the middle of that read.
            waitUntil([] { return !VantrelAccount::shared().restoring(); }, 20);
            gWorld->delegate.reset();
            gWorld->recorder.reset();
            gWorld = nullptr;
        });
}
