#pragma once
// What the shell tests share: one process-wide set-up (offscreen widgets, a
// private home, settings and recordings library, a recording store on virtual
// time with the scripted capture program, and the application delegate after
// its launch), recordings made on demand, and pictures of windows.
#include "App/AppDelegate.h"
#include "Model/Session.h"
#include "Design/QtPrint.h"
#include "Recording/StoreFixture.h"

#include "Platform/Core/Scheduler.h"
#include "Platform/Core/SettingsStore.h"
#include "Recording/RecorderStore.h"

#include <QtGui/QImage>

#include <memory>
#include <string>

namespace vantrel {
inline void PrintTo(const Session& s, std::ostream* os) { *os << s.directory; }
}  // namespace vantrel

namespace vantrel::test {

struct ShellWorld {
    VirtualScheduler clock{100};
    std::unique_ptr<FakeCaptureProgram> fake;
    std::shared_ptr<FakeDevices> devices;
    std::vector<DisplayInfo> displays;
    std::unique_ptr<RecorderStore> recorder;
    std::unique_ptr<AppDelegate> delegate;
    std::vector<Session> opened;  // what the editor hook was asked to open
    DesktopSession session;       // the session the recording store sees (X11 unless a test says)
};

// The world of this test process (each test runs in a process of its own).
ShellWorld& world();
// Before the application is made: a private home, settings and library, and
// no browser or file manager started.
void prepareShellProcess(const QString& home);
// With the application: fonts, no animations, the world's recording store and
// the shell's services over it.
void startShellWorld(ShellWorld& w);
// After the tests: work on other threads ends, then the delegate goes.
void endShellWorld(ShellWorld& w);
// Starts the delegate (the launch order) once; later calls do nothing.
AppDelegate& launched();

// A recording folder in the library: a small movie, its duration, clicks and
// optionally a camera file. Made later means newer in the list.
Session makeRecording(const std::string& name, double duration, int clicks = 0, bool webcam = false);
// Removes every recording from the library folder.
void clearLibrary();

// Lets queued work and thumbnails finish (a wide wall-clock bound).
void settle(double seconds = 0.2);

// Renders a top-level widget and saves it under test-artifacts/shell/.
QImage savePicture(QWidget* window, const QString& name);

}  // namespace vantrel::test
