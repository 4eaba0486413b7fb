// Wayland sessions: which session Vantrel runs in, read from the environment
// the login manager sets; the permissions card and every way of starting a
// take then say plainly that recording needs an X11 session (and which one),
// instead of recording XWayland's black screen. An X11 session keeps working,
// even when a WAYLAND_DISPLAY leaked into it.
#include "ShellTestSupport.h"

#include "App/HomeWindowController.h"
#include "App/MainMenu.h"
#include "Design/VBtn.h"
#include "Home/CaptureProbe.h"
#include "Design/KeyCap.h"
#include "Design/ThemedLabel.h"
#include "Home/FailureBanner.h"
#include "Home/HomeView.h"
#include "Home/NewRecordingCard.h"
#include "Home/PermissionsCard.h"
#include "Platform/Core/DesktopSession.h"
#include "Support/XvfbFixture.h"

#include <QtCore/QFile>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <fstream>
#include <functional>

using namespace vantrel;
using namespace vantrel::test;

namespace {

using Kind = DesktopSession::Kind;

// An environment that holds only what a row names (empty: unset).
QProcessEnvironment sessionEnvironment(const char* type, const char* wayland, const std::string& display,
                                       const char* desktop = "") {
    QProcessEnvironment env;
    auto put = [&](const char* key, const std::string& value) {
        if (!value.empty()) env.insert(key, QString::fromStdString(value));
    };
    put("XDG_SESSION_TYPE", type);
    put("WAYLAND_DISPLAY", wayland);
    put("DISPLAY", display);
    put("XDG_CURRENT_DESKTOP", desktop);
    return env;
}

std::string markingProgram(const TempDir& dir) {
    const std::string path = dir.file("recorder.sh");
    std::ofstream(path) << "#!/bin/sh\necho run >> '" << dir.file("runs") << "'\n";
    QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Every text under `root` shows whole: a paragraph is given the height of
// all its lines, a single line its whole width.
void expectWholeTexts(QWidget* root) {
    int texts = 0;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root)) continue;
        QString text;
        bool paragraph = true;
        if (auto* label = qobject_cast<ThemedLabel*>(w)) text = label->text(), paragraph = label->hasHeightForWidth();
        else if (auto* hint = qobject_cast<VHint*>(w)) text = hint->text();
        else continue;
        if (text.isEmpty()) continue;
        ++texts;
        if (paragraph) EXPECT_GE(w->height(), w->heightForWidth(w->width())) << text.toStdString();
        else EXPECT_GE(w->width(), w->sizeHint().width()) << text.toStdString();
    }
    EXPECT_GT(texts, 0);
}

bool probeOnce(CaptureProbe& probe) {
    const int before = probe.completed();
    probe.check();
    return pumpUntil([&] { return probe.completed() > before; });
}

}  // namespace

TEST(DesktopSession, TheSessionTypeDecidesAndTheCardSaysWhatToDo) {
    TempDir dir;
    const std::string program = markingProgram(dir);
    // A real X server with every extension: XWayland answers just as well,
    // which is why a Wayland session is refused before the display is asked.
    XvfbServer x;
    ASSERT_TRUE(x.ok());
    const std::string X = x.display();
    struct Row {
        const char* name;
        const char *type, *wayland;
        std::string display;
        const char* desktop;
        Kind kind;
        const char* session;  // the X11 session the text names
    };
    const Row rows[] = {
        {"X11", "x11", "", X, "XFCE", Kind::x11, nullptr},
        {"X11 with a leaked WAYLAND_DISPLAY", "x11", "wayland-0", X, "GNOME", Kind::x11, nullptr},
        {"a bare X server", "", "", X, "", Kind::x11, nullptr},
        {"GNOME on Wayland", "wayland", "wayland-0", X, "GNOME", Kind::xwayland, "\u201CGNOME on Xorg\u201D"},
        {"Ubuntu on Wayland", "wayland", "wayland-0", X, "ubuntu:GNOME", Kind::xwayland, "\u201CUbuntu on Xorg\u201D"},
        {"Plasma on Wayland", "wayland", "wayland-0", X, "KDE", Kind::xwayland, "\u201CPlasma (X11)\u201D"},
        {"Wayland without X", "wayland", "wayland-0", "", "GNOME", Kind::waylandOnly, "\u201CGNOME on Xorg\u201D"},
        {"Wayland without WAYLAND_DISPLAY", "wayland", "", X, "sway", Kind::xwayland, "an X11 (Xorg) session"},
        {"a compositor started from a console", "tty", "wayland-1", X, "sway", Kind::xwayland, "an X11 (Xorg) session"},
        {"no session type, Wayland", "", "wayland-0", X, "", Kind::xwayland, "an X11 (Xorg) session"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QProcessEnvironment env = sessionEnvironment(row.type, row.wayland, row.display, row.desktop);
        const DesktopSession session = DesktopSession::of(env);
        EXPECT_EQ(session.kind, row.kind);
        EXPECT_EQ(session.isWayland(), row.session != nullptr);

        env.insert("VANTREL_RECORDER", QString::fromStdString(program));
        CaptureProbe probe;
        probe.setEnvironment(env);
        ASSERT_TRUE(probeOnce(probe));
        PermissionsCard card(probe, world().clock);
        card.resize(360, 300);
        card.show();
        settle(0.05);
        if (!row.session) {
            EXPECT_EQ(probe.result()->problem, CaptureProbe::Problem::none);
            EXPECT_TRUE(card.showsConfirmation());
        } else {
            EXPECT_EQ(probe.result()->problem, CaptureProbe::Problem::wayland);
            EXPECT_FALSE(card.showsConfirmation());
            EXPECT_FALSE(card.screenRow()->granted());
            EXPECT_FALSE(card.clicksRow()->granted());
            // Said at once: there is nothing to grant first.
            EXPECT_TRUE(card.screenRow()->explanationShown());
            const QString text = card.screenRow()->explanation();
            EXPECT_TRUE(text.startsWith("This is a Wayland session, and recording needs an X11 session."))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8(row.session))) << text.toStdString();
            EXPECT_EQ(text, session.waylandText());
            if (std::string(row.name) == "GNOME on Wayland") savePicture(&card, "permissions-wayland");
        }
        card.hide();
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "runs")) << "asking started the capture program";
}

TEST(WaylandSession, EveryWayOfStartingATakeSaysSoInsteadOfRecording) {
    AppDelegate& d = launched();
    RecorderStore& r = *world().recorder;
    r.setCountdown(false);
    world().fake->resetLog();
    world().session = DesktopSession::of(sessionEnvironment("wayland", "wayland-0", ":0", "GNOME"));
    const QString text = world().session.waylandText();
    HomeWindowController& home = HomeWindowController::shared();
    home.window()->hide();

    QMenuBar* bar = MainMenu::build(d);
    QAction* menuStart = nullptr;
    for (QAction* menu : bar->actions())
        if (menu->menu())
            for (QAction* a : menu->menu()->actions())
                if (a->text() == "Start Recording") menuStart = a;
    ASSERT_NE(menuStart, nullptr);
    QMenu tray;
    d.fillStatusMenu(&tray);
    ASSERT_EQ(tray.actions().front()->text(), "Start Recording");

    struct Way {
        const char* name;
        std::function<void()> start;
    };
    const Way ways[] = {
        {"the home window's button", [&] { home.newRecordingCard()->startButton()->click(); }},
        {"the menu", [&] { menuStart->trigger(); }},
        {"its hot key",
         [&] {
             // The hot key is the menu item's shortcut.
             EXPECT_EQ(menuStart->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+R")));
             d.toggleRecording();
         }},
        {"the tray menu", [&] { tray.actions().front()->trigger(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.start();
        settle(0.05);
        ASSERT_TRUE(r.phase().is(RecorderStore::Phase::Kind::failed));
        EXPECT_EQ(QString::fromStdString(r.phase().failure.message), text);
        // The home window comes forward with the failure on it.
        EXPECT_TRUE(home.window()->isVisible());
        FailureBanner* banner = home.newRecordingCard()->banner();
        EXPECT_FALSE(banner->isHidden());
        EXPECT_EQ(banner->text(), text);
        if (std::string(way.name) == "the tray menu") {
            savePicture(home.window(), "home-wayland");
            // The banner with the message in full and the permissions card
            // under it, the whole column as it scrolls.
            QWidget* column = home.view()->leftColumn();
            expectWholeTexts(banner);
            expectWholeTexts(column);
            QImage picture(column->size() * 2, QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(2);
            picture.fill(Qt::white);
            column->render(&picture);
            picture.save(QStringLiteral(VANTREL_TEST_ARTIFACTS "/shell/home-wayland-column.png"));
        }
        banner->dismissButton()->click();
        EXPECT_TRUE(r.phase().is(RecorderStore::Phase::Kind::idle));
        home.window()->hide();
    }
    EXPECT_FALSE(world().fake->started()) << "a Wayland session started the capture program";
    delete bar;

    // Back in an X11 session the same button starts the take.
    world().session = DesktopSession{};
    world().fake->script(takeScript("1.0"));
    home.newRecordingCard()->startButton()->click();
    ASSERT_TRUE(pumpUntil([&] { return r.phase().is(RecorderStore::Phase::Kind::recording); }));
    EXPECT_TRUE(world().fake->started());
    r.toggle();
    ASSERT_TRUE(pumpUntil([&] {
        return r.phase().is(RecorderStore::Phase::Kind::idle) || r.phase().is(RecorderStore::Phase::Kind::failed);
    }));
}
