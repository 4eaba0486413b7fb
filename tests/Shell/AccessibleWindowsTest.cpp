// The windows as a screen reader meets them, walked through QAccessible from
// each top level: the home, settings, recording toolbar and editor windows on
// generated recordings. Every node a user presses, checks or types into has a
// role a screen reader knows and a name in words; toggles and pickers tell
// their state as it changes; counts read as words; in the editor the open tool
// is the chosen one on the rail and a click leaves the keyboard focus where it
// was.
#include "ShellTestSupport.h"

#include "App/HomeWindowController.h"
#include "App/SettingsWindowController.h"
#include "Design/KeyboardFocus.h"
#include "Design/Theme.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Views/EditorRootView.h"
#include "Editor/Window/EditorWindowController.h"
#include "Editor/Services/PlaybackServices.h"
#include "Home/HomeView.h"
#include "Library/Library.h"
#include "Platform/Audio/NullAudioOutput.h"
#include "Recording/Windows/RecordingToolbar.h"
#include "Support/AccessibleTree.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>

using namespace vantrel;
using namespace vantrel::test;
using Kind = RecorderStore::Phase::Kind;
using Role = QAccessible::Role;

namespace {

// Role and name must both match on the same node, and the name is compared exactly, so the "×" in
// "1280 × 720" counts.
struct Control {
    Role role;
    QString name;
};

// What every window must hold to a screen reader: a named frame (by its title),
// every control in a known role and named in words, no symbol's identifier
// anywhere, and `expected` among its controls.
void expectSpeakable(QWidget* top, const std::vector<Control>& expected) {
    const std::vector<AccessibleNode> tree = accessibleTree(top);
    // ASSERT in a void helper returns from the helper only, so the calling test goes on. It keeps
    // front() from being called on an empty vector.
    ASSERT_FALSE(tree.empty());
    EXPECT_EQ(tree.front().role, QAccessible::Window);
    EXPECT_EQ(tree.front().name, top->accessibleName().isEmpty() ? top->windowTitle() : top->accessibleName());
    EXPECT_FALSE(tree.front().name.isEmpty());
    for (const AccessibleNode& n : tree) {
        EXPECT_FALSE(looksLikeSymbolName(n.name)) << "a symbol's identifier as a name: " << n.name.toStdString();
        if (!n.interactive()) continue;
        EXPECT_TRUE(allowedInteractiveRole(n.role)) << n.name.toStdString() << " has role " << int(n.role);
        // Trimming makes a name of spaces alone count as unnamed. A node may have no widget of its
        // own, and the message then says "part" in place of a class name.
        EXPECT_FALSE(n.name.trimmed().isEmpty()) << "an unnamed control of role " << int(n.role) << " ("
                                                 << (n.widget ? n.widget->metaObject()->className() : "part") << ")";
    }
    for (const Control& c : expected) {
        // One match is enough, so order, repeats and further controls don't matter. The role has
        // to match too: the editor holds "Export" both as a button and as a radio button, and each
        // entry needs its own node.
        const bool found = std::any_of(tree.begin(), tree.end(),
                                       [&](const AccessibleNode& n) { return n.role == c.role && n.name == c.name; });
        EXPECT_TRUE(found) << "missing " << c.name.toStdString() << " (role " << int(c.role) << ")";
    }
}

// Finds by name alone. The check is EXPECT because gtest's ASSERT can't be used in a function that
// returns a value, so the node comes back after a failed lookup too.
AccessibleNode node(QWidget* top, const QString& name) {
    AccessibleNode n = findNode(top, name);
    EXPECT_NE(n.iface, nullptr) << "no node named " << name.toStdString();
    return n;
}

// Looks the node up again on each call, so a check after a press doesn't read the state kept in an
// AccessibleNode from before it.
bool checked(QWidget* top, const QString& name) { return node(top, name).state.checked; }

// The editors these checks walk are classic ones (the Studio layout has checks of its own).
void useQuietEditors() {
    // Both statics must outlive this call, since the hooks keep a pointer to the store. The folder
    // comes first because the store's path is built from it, and it is destroyed last.
    static QTemporaryDir folder;
    static SettingsStore classic(folder.filePath(QStringLiteral("layout.ini")));
    classic.setValue("editorLayout", QStringLiteral("classic"));
    EditorWindowController::hooks().settings = &classic;
    // Each call of the factory builds a fresh EditorServices on the test world's clock. The
    // settings store handed over here is the shared one, not the `classic` store set in the hook
    // above.
    EditorWindowController::hooks().services = [] {
        EditorServices s;
        s.scheduler = &world().clock;
        s.settingsStore = &SettingsStore::shared();
        usePlayback(s, [](Scheduler& sc) { return std::make_unique<NullAudioOutput>(sc); });
        return s;
    };
}

QMainWindow* homeWithRecordings(int count) {
    launched();
    clearLibrary();
    // The index ends the date and sets length and clicks: 0 gives 20250310-120000 with 12 seconds
    // and 0 clicks, 1 gives 20250311-120000 with 13 seconds and 1 click. Past ten recordings the
    // date would gain a ninth digit.
    for (int i = 0; i < count; ++i) makeRecording("2025031" + std::to_string(i) + "-120000", 12 + i, i);
    Library::shared().reload();
    HomeWindowController::shared().show();
    settle();
    return HomeWindowController::shared().window();
}

}  // namespace

TEST(AccessibleWindows, EveryControlHasAKnownRoleAndANameInWords) {
    // Home, with two recordings and two displays.
    QMainWindow* home = homeWithRecordings(2);
    expectSpeakable(home, {
                              {Role::Button, "Open…"},
                              {Role::Button, "Settings"},
                              {Role::RadioButton, "Main display, 1280 × 720"},
                              {Role::RadioButton, "Display 2, 1280 × 720"},
                              {Role::CheckBox, "Microphone"},
                              {Role::CheckBox, "System audio"},
                              {Role::RadioButton, "30 fps"},
                              {Role::RadioButton, "60 fps"},
                              {Role::CheckBox, "3-second countdown"},
                              {Role::Button, "Start recording"},
                              {Role::Button, "Test 15 seconds"},
                              {Role::Button, "Refresh"},
                              {Role::Button, "Show the recordings folder"},
                              {Role::MenuItem, "File"},
                              {Role::StaticText, "Display"},
                              {Role::StaticText, "2 recordings"},
                              {Role::Grouping, "New recording"},
                          });

    // Settings.
    AppDelegate& d = launched();
    d.showSettings();
    settle();
    QWidget* settings = SettingsWindowController::shared().window();
    expectSpeakable(settings, {
                                  {Role::RadioButton, "Vezar theme"},
                                  {Role::RadioButton, "Vantrel Violet theme"},
                                  {Role::RadioButton, "Vezar Dark theme"},
                                  {Role::Button, "Accent color #FF7A1A"},
                                  {Role::CheckBox, "Dark Studio editor"},
                                  {Role::CheckBox, "Tray icon"},
                                  {Role::RadioButton, "60 fps"},
                                  {Role::StaticText, "Ctrl+Alt+S"},
                              });

    // The recording toolbar during a take: named and pressable, never focusable.
    RecorderStore& r = *world().recorder;
    // Without the countdown the take goes from start to recording with no counting phase. The
    // script has to be in place before the start that uses it.
    r.setCountdown(false);
    world().fake->script(takeScript("5"));
    r.start(false);
    ASSERT_TRUE(pumpUntil([&] { return r.phase().is(Kind::recording); }));
    QWidget* toolbar = d.recordingToolbar()->panel();
    ASSERT_TRUE(toolbar && toolbar->isVisible());
    expectSpeakable(toolbar, {{Role::Button, "Zoom"},
                              {Role::Button, "Pause"},
                              {Role::Button, "Restart this take"},
                              {Role::Button, "Stop"},
                              {Role::StaticText, "0 clicks"}});
    // findChildren goes down through every level but leaves out the toolbar itself. Qt::NoFocus
    // means neither Tab nor a click moves the keyboard focus to the widget.
    for (QWidget* w : toolbar->findChildren<QWidget*>())
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus) << w->metaObject()->className();
    node(toolbar, "Pause").press();
    EXPECT_TRUE(pumpUntil([&] { return r.isPaused(); }));
    EXPECT_NE(findNode(toolbar, "Resume").iface, nullptr);
    node(toolbar, "Stop").press();
    ASSERT_TRUE(pumpUntil([&] { return r.phase().is(Kind::idle); }));

    // The editor of a recording.
    useQuietEditors();
    const Session session = makeRecording("20250401-090000", 2, 3);
    auto* editor = EditorWindowController::show(session);
    settle();
    expectSpeakable(editor, {{Role::Button, "Back"},
                             {Role::RadioButton, "Auto"},
                             {Role::RadioButton, "16:9"},
                             {Role::Button, "Undo"},
                             {Role::Button, "Keyboard shortcuts"},
                             {Role::Button, "Export"},
                             {Role::RadioButton, "AI Edit"},
                             {Role::RadioButton, "Zoom"},
                             {Role::RadioButton, "Export"}});
    editor->close();
    // close() may leave the deletion to deleteLater; sending those events for all objects (null
    // receiver) finishes it before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(AccessibleWindows, TogglesAndPickersTellTheirStateWhenUsed) {
    QMainWindow* home = homeWithRecordings(1);
    RecorderStore& r = *world().recorder;
    // The store is shared between tests, so the starting values are set rather than assumed; the
    // presses below then make a real change.
    r.setMic(false);
    r.setFps(30);
    settle(0.05);

    EXPECT_FALSE(checked(home, "Microphone"));
    node(home, "Microphone").press();
    EXPECT_TRUE(r.options().mic);
    EXPECT_TRUE(checked(home, "Microphone"));

    EXPECT_TRUE(checked(home, "30 fps"));
    node(home, "60 fps").press();
    EXPECT_EQ(r.options().fps, 60);
    EXPECT_TRUE(checked(home, "60 fps"));
    EXPECT_FALSE(checked(home, "30 fps"));

    node(home, "Display 2, 1280 × 720").press();
    EXPECT_EQ(r.options().displayIndex, 1);
    EXPECT_TRUE(checked(home, "Display 2, 1280 × 720"));
    EXPECT_FALSE(checked(home, "Main display, 1280 × 720"));

    // One recording reads in the singular, on the list and on its card.
    EXPECT_NE(findNode(home, "1 recording").iface, nullptr);
    bool card = false;
    // The only recording has index 0 in homeWithRecordings, hence 0 clicks. The flag starts false,
    // so a missing card fails just as a card with the wrong role or ending does.
    for (const AccessibleNode& n : accessibleTree(home))
        if (n.name.startsWith("Recording of ")) card = n.role == Role::Button && n.name.endsWith(", 0 clicks");
    EXPECT_TRUE(card);

    // Settings: the chosen theme is the checked tile.
    AppDelegate& d = launched();
    d.showSettings();
    settle();
    QWidget* settings = SettingsWindowController::shared().window();
    Theme::shared().apply(Theme::Preset::vezar);
    EXPECT_TRUE(checked(settings, "Vezar theme"));
    node(settings, "Vezar Dark theme").press();
    EXPECT_EQ(Theme::shared().preset(), Theme::Preset::vezarDark);
    EXPECT_TRUE(checked(settings, "Vezar Dark theme"));
    EXPECT_FALSE(checked(settings, "Vezar theme"));
    // The toggle's starting value isn't known here, so the test checks that a press flips it,
    // whichever way it stood.
    const bool studio = checked(settings, "Dark Studio editor");
    node(settings, "Dark Studio editor").press();
    EXPECT_EQ(checked(settings, "Dark Studio editor"), !studio);
    // The preset is held by a shared object, so it is set back to vezar for the tests that follow.
    Theme::shared().apply(Theme::Preset::vezar);
}

TEST(AccessibleWindows, AltAndAMenusUnderlinedLetterOpenIt) {
    QMainWindow* home = homeWithRecordings(0);
    home->activateWindow();
    // A menu's Alt shortcut works only in the active window, so the key waits for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(home));
    QTest::keyClick(home, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(pumpUntil([] { return QApplication::activePopupWidget() != nullptr; }, 10));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // The title keeps the "&" that marks F as the underlined letter, while the accessible name in
    // the first test is plain "File".
    EXPECT_EQ(menu->title(), "&File");
    menu->close();
}

TEST(AccessibleWindows, TheEditorsOpenToolIsChosenAndAClickLeavesTheFocusAtRest) {
    launched();
    useQuietEditors();
    const Session session = makeRecording("20250401-090000", 2, 3);
    auto* editor = EditorWindowController::show(session);
    editor->activateWindow();
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // focus checks below depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    settle();
    EXPECT_TRUE(checked(editor, "Zoom"));
    node(editor, "Background").press();
    EXPECT_EQ(editor->store().tool(), EditorTool::background);
    EXPECT_TRUE(checked(editor, "Background"));
    EXPECT_FALSE(checked(editor, "Zoom"));

    // The focus rests on the editor's content; clicking a rail button and the
    // aspect choice leaves it there, so Space still plays.
    QWidget* rest = QApplication::focusWidget();
    EXPECT_EQ(rest, &editor->root());
    // The order matters: "1:1" first moves the aspect choice away, so auto_ below is the result of
    // a click and not the opening value. Music comes last and is the tool expected at the end.
    for (const QString& name : {QStringLiteral("1:1"), QStringLiteral("Auto"), QStringLiteral("Music")}) {
        const AccessibleNode n = node(editor, name);
        // A part drawn inside a picker has no widget, so the click goes to the widget of its
        // accessible parent.
        QWidget* target = n.widget ? n.widget : qobject_cast<QWidget*>(n.iface->parent()->object());
        ASSERT_NE(target, nullptr);
        // A real mouse click is needed, since that is what can move the focus by a widget's focus
        // policy. The node's rectangle is in screen coordinates and has to be mapped into the
        // target.
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(n.iface->rect().center()));
    }
    EXPECT_EQ(QApplication::focusWidget(), rest);
    EXPECT_EQ(editor->store().settings().aspectRatio, AspectRatio::auto_);
    EXPECT_EQ(editor->store().tool(), EditorTool::music);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(editor->store().isPlaying());
    editor->store().pause();
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
