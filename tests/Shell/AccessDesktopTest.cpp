// The home, settings and editor windows from the keyboard on a real desktop (a
// private X server with a window manager, keys and clicks through XTest, the
// menu bar attached as the application attaches it): Tab visits every enabled
// control once per cycle in reading order and Shift+Tab walks back, Space flips
// a focused toggle, a click leaves the focus where it was, and the focus ring,
// read from the screen, lies outside each control in the look's ring colour
// (pictures in build/test-artifacts/access/).
#include "ShellTestSupport.h"

#include "App/HomeWindowController.h"
#include "App/ShellServices.h"
#include "Home/CaptureProbe.h"
#include "App/SettingsWindowController.h"
#include "Design/KeyboardFocus.h"
#include "Design/Theme.h"
#include "Design/Tokens.h"
#include "Design/VBtn.h"
#include "Design/VOption.h"
#include "Design/VSegmented.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Window/EditorWindowController.h"
#include "Editor/Services/PlaybackServices.h"
#include "Home/HomeView.h"
#include "Home/RecordingCard.h"
#include "Home/RecordingsColumn.h"
#include "Library/Library.h"
#include "Platform/Audio/NullAudioOutput.h"
#include "Settings/SettingsView.h"
#include "Support/Desktop.h"
#include "Support/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAccessible>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

#include <fstream>
#include <set>

using namespace vantrel;
using namespace vantrel::test;

namespace {

const QString kOut = QStringLiteral(VANTREL_TEST_ARTIFACTS "/access");

Desktop& screen() { return *desktop(); }

QString nameOf(const QWidget* w) {
    if (!w) return QStringLiteral("(nothing)");
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(w));
    return i ? i->text(QAccessible::Name) : QString();
}

// The capture program's probe answers that screen and clicks are available,
// so the permissions card shows its single confirmation line.
void everythingPermitted(const TempDir& dir) {
    const std::string path = dir.file("probe.sh");
    std::ofstream(path) << "#!/bin/sh\necho '{\"t\":\"probe\",\"screenPreflight\":true,\"shareable\":true,"
                        << "\"accessibility\":true}'\n";
    QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ::setenv("VANTREL_RECORDER", path.c_str(), 1);
}

void toFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }))
        << "the window never got the keyboard: " << screen().describe(window->winId());
    settleFor(0.2);
}

// Presses keys and waits for the focus to move (a wide bound).
QWidget* pressAndFollow(const std::string& keys) {
    QWidget* before = QApplication::focusWidget();
    screen().press(keys);
    waitUntil([&] { return QApplication::focusWidget() != before; }, 5);
    return QApplication::focusWidget();
}

// What the user can reach: every visible, enabled widget of the window that
// takes the focus from the keyboard.
std::set<QWidget*> enabledStops(QWidget* window) {
    std::set<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy()) out.insert(w);
    return out;
}

// Tab from the window's resting focus around one whole cycle, then Shift+Tab
// back: the names met, in order, must be `expected` and its reverse, and every
// enabled stop must be met exactly once.
void expectTabCycle(QWidget* window, const QStringList& expected) {
    ASSERT_FALSE(expected.isEmpty());
    QWidget* rest = QApplication::focusWidget();
    EXPECT_EQ(KeyboardFocus::ringView(), nullptr) << "a ring before any key was pressed";
    QStringList forward;
    std::vector<QWidget*> met;
    for (qsizetype i = 0; i <= expected.size(); ++i) {
        QWidget* w = pressAndFollow("Tab");
        forward << nameOf(w);
        if (i < expected.size()) met.push_back(w);
    }
    EXPECT_EQ(forward.mid(0, expected.size()), expected);
    EXPECT_EQ(forward.last(), expected.first()) << "Tab after the last control goes round to the first";
    EXPECT_EQ(std::set<QWidget*>(met.begin(), met.end()).size(), met.size()) << "a control met twice";
    EXPECT_EQ(std::set<QWidget*>(met.begin(), met.end()), enabledStops(window)) << "a control never reached";

    QStringList back;
    for (qsizetype i = 0; i < expected.size(); ++i) back << nameOf(pressAndFollow("shift+Tab"));
    QStringList reversed;
    reversed << expected.last();
    for (qsizetype i = expected.size() - 1; i > 0; --i) reversed << expected[i - 1];
    EXPECT_EQ(back, reversed);
    (void)rest;
}

// Tabs until the control named `name` has the focus.
QWidget* tabTo(const QString& name, int limit = 400) {
    for (int i = 0; i < limit; ++i)
        if (QWidget* w = pressAndFollow("Tab"); nameOf(w) == name) return w;
    ADD_FAILURE() << "Tab never reached " << name.toStdString();
    return nullptr;
}

bool near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= tolerance;
}

// The control's outline on the screen, as the control draws it.
QRect outlineOnScreen(QWidget* w) {
    QRect r = w->rect();
    if (auto* b = qobject_cast<VBtn*>(w)) r = b->frameRect().toRect();
    if (auto* t = qobject_cast<VOptionTile*>(w)) r = t->tileRect().toRect();
    if (auto* s = qobject_cast<VSegmented*>(w)) r = s->outline().boundingRect().toRect();
    return QRect(w->mapToGlobal(r.topLeft()), r.size());
}

// A picture of the focused control from the screen, saved; the ring, two
// pixels outside the middle of its left edge, is in the ring's colour.
void expectRingOnScreen(QWidget* control, const QColor& ringColor, const QString& picture) {
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(waitUntil([&] { return KeyboardFocus::ringedControl() == control; }, 5)) << "no ring";
    settleFor(0.2);
    const QRect outline = outlineOnScreen(control);
    const QImage shot = screen().grab(outline.adjusted(-14, -14, 14, 14));
    QDir().mkpath(kOut);
    shot.save(kOut + '/' + picture + (screen().composited() ? QStringLiteral(".composited") : QString()) +
              QStringLiteral(".png"));
    for (const QPoint probe : {QPoint(12, 14 + outline.height() / 2), QPoint(14 + outline.width() / 2, 12)}) {
        const QColor seen = shot.pixelColor(probe);
        EXPECT_TRUE(near(seen, ringColor, 60))
            << picture.toStdString() << ": " << seen.name().toStdString() << " where the ring should be, ring colour "
            << ringColor.name().toStdString();
    }
}

QMainWindow* homeWithTwoRecordings(const TempDir& dir) {
    everythingPermitted(dir);
    launched();
    clearLibrary();
    makeRecording("20250310-120000", 12, 1);
    makeRecording("20250311-120000", 31, 4);
    Library::shared().reload();
    HomeWindowController& home = HomeWindowController::shared();
    home.show();
    EXPECT_TRUE(waitUntil([] { return ShellServices::current().probe->result().has_value(); }));
    settle();
    return home.window();
}

}  // namespace

TEST(KeyboardOnTheDesktop, HomeAndSettingsTabThroughEveryControlInReadingOrderAndSpaceFlipsAToggle) {
    TempDir dir;
    QMainWindow* home = homeWithTwoRecordings(dir);
    toFront(home);
    EXPECT_EQ(QApplication::focusWidget(), HomeWindowController::shared().view()) << "the focus rests on the content";
    QStringList expected{"Open…",           "Settings",   "Main display, 1280 × 720",  "Microphone",
                         "System audio",    "Frame rate", "3-second countdown",        "Start recording",
                         "Test 15 seconds", "Refresh",    "Show the recordings folder"};
    for (RecordingCard* card : HomeWindowController::shared().view()->recordings()->grid()->cards())
        expected << nameOf(card);
    expectTabCycle(home, expected);

    // The displays are one stop: the arrows move the focus and the choice within.
    tabTo("Main display, 1280 × 720");
    EXPECT_EQ(nameOf(pressAndFollow("Right")), "Display 2, 1280 × 720");
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(QApplication::focusWidget())->state().checked);
    EXPECT_EQ(nameOf(pressAndFollow("Left")), "Main display, 1280 × 720");

    RecorderStore& r = *world().recorder;
    const bool mic = r.options().mic;
    QWidget* toggle = tabTo("Microphone");
    screen().press("space");
    EXPECT_TRUE(waitUntil([&] { return r.options().mic != mic; }, 5)) << "Space did not flip the microphone";
    EXPECT_EQ(QApplication::focusWidget(), toggle);
    EXPECT_EQ(bool(QAccessible::queryAccessibleInterface(toggle)->state().checked), !mic);
    screen().press("space");
    EXPECT_TRUE(waitUntil([&] { return r.options().mic == mic; }, 5));

    launched().showSettings();
    QWidget* settings = SettingsWindowController::shared().window();
    toFront(settings);
    expectTabCycle(settings, {"Vezar theme", "Accent color #FF7A1A", "Dark Studio editor", "Sign in to Vantrel",
                              "Frame rate", "3-second countdown", "Tray icon", "vantrel.app"});
    const bool studio = SettingsView::studioEditorStored(SettingsStore::shared());
    tabTo("Dark Studio editor");
    screen().press("space");
    EXPECT_TRUE(waitUntil([&] { return SettingsView::studioEditorStored(SettingsStore::shared()) != studio; }, 5));
    settings->hide();
}

TEST(KeyboardOnTheDesktop, TheFocusRingShowsOutsideEachKindOfControlInEveryLook) {
    TempDir dir;
    QMainWindow* home = homeWithTwoRecordings(dir);
    struct Target {
        const char* kind;
        QString name;
    };
    const Target targets[] = {{"button", "Open…"},
                              {"tile", "Main display, 1280 × 720"},
                              {"toggle", "Microphone"},
                              {"segmented", "Frame rate"}};
    for (Theme::Preset preset : Theme::allPresets) {
        SCOPED_TRACE(Theme::rawValue(preset).toStdString());
        Theme::shared().apply(preset);
        toFront(home);
        for (const Target& t : targets)
            expectRingOnScreen(tabTo(t.name), KeyboardFocus::ringColors(Tokens::live()).ring,
                               QStringLiteral("desktop-%1-%2").arg(Theme::rawValue(preset), t.kind));
        HomeWindowController::shared().view()->setFocus();
    }
    Theme::shared().apply(Theme::Preset::vezar);
    home->hide();

    // An editor window set to the Studio layout. A click on an aspect tile of
    // the Style tab (the frame panel's, which the tab scrolls to) leaves the
    // focus at rest, and Space then plays.
    EditorWindowController::hooks().services = [] {
        EditorServices s;
        s.scheduler = &world().clock;
        s.settingsStore = &SettingsStore::shared();
        usePlayback(s, [](Scheduler& sc) { return std::make_unique<NullAudioOutput>(sc); });
        return s;
    };
    SettingsStore::shared().setValue("editorLayout", "studio");
    auto* editor = EditorWindowController::show(makeRecording("20250401-090000", 3, 2));
    toFront(editor);
    ASSERT_TRUE(editor->isStudio());
    editor->store().setTool(EditorTool::frame);
    settleFor(0.2);
    QWidget* rest = QApplication::focusWidget();
    ASSERT_TRUE(rest == editor || editor->isAncestorOf(rest)) << "the focus rests in the editor";
    VOptionTile* square = nullptr;
    for (VOption* o : editor->findChildren<VOption*>())
        if (!square && !o->visibleRegion().isEmpty() && o->accessibleText() == QStringLiteral("1:1")) square = o;
    ASSERT_NE(square, nullptr);
    screen().click(square->mapToGlobal(square->tileRect().center().toPoint()));
    ASSERT_TRUE(waitUntil([&] { return editor->store().settings().aspectRatio == AspectRatio::square; }, 5));
    EXPECT_EQ(QApplication::focusWidget(), rest) << "a click moved the keyboard focus";
    screen().press("space");
    EXPECT_TRUE(waitUntil([&] { return editor->store().isPlaying(); }, 5)) << "Space did not play";
    editor->store().pause();

    // The ring takes the colour of the look the control is drawn in.
    const QColor ringColor = KeyboardFocus::ringColors(tokensFor(square)).ring;
    // The tiles are one stop, the chosen one; the arrows choose within them.
    expectRingOnScreen(tabTo("1:1"), ringColor, QStringLiteral("desktop-studio-option"));
    QWidget* next = pressAndFollow("Right");
    EXPECT_TRUE(waitUntil([&] { return editor->store().settings().aspectRatio != AspectRatio::square; }, 5));
    expectRingOnScreen(next, ringColor, QStringLiteral("desktop-studio-option-arrowed"));
    expectRingOnScreen(tabTo("Export"), ringColor, QStringLiteral("desktop-studio-button"));
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int main(int argc, char** argv) {
    QTemporaryDir home;
    std::unique_ptr<ShellWorld> shell;
    // The world ends while the application still runs.
    struct End : ::testing::Environment {
        std::unique_ptr<ShellWorld>* shell;
        explicit End(std::unique_ptr<ShellWorld>* s) : shell(s) {}
        void TearDown() override {
            if (*shell) endShellWorld(**shell);
            shell->reset();
        }
    };
    return runDesktopTests(
        argc, argv, [&] { prepareShellProcess(home.path()); },
        [&] {
            shell = std::make_unique<ShellWorld>();
            startShellWorld(*shell);
            ::testing::AddGlobalTestEnvironment(new End(&shell));
        });
}
