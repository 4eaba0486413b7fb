#pragma once
// A private desktop for tests that must see what a user sees: an X server of
// its own (Xvfb, picking a free display number itself), the openbox window
// manager and, when asked, the xcompmgr compositing manager, started before
// any window of the program under test. Pictures are read back from the
// screen itself (the root window), never rendered from widgets; keys and
// clicks go through XTest to whatever window is really there.
//
// Two ways to use it:
//   - In process: a test program whose tests all run on one desktop gives
//     runDesktopTests() its main(). It starts the desktop (with the compositor
//     when VANTREL_DESKTOP_COMPOSITOR=1), points DISPLAY at it, makes the one
//     QApplication on the xcb platform and runs the tests; desktop() is then
//     the running desktop. CMake's vantrel_desktop_test() registers every test
//     twice, once with the compositor (suffix ".composited").
//   - Driving another program: start a Desktop anywhere and run the program
//     with run(); it inherits DISPLAY and the given environment.
//
// Coordinates are screen pixels. Windows are X window ids (QWidget::winId()).
#include "Support/CaptureEnvironment.h"

#include <QtCore/QRect>
#include <QtGui/QImage>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::test {

class XvfbServer;

class Desktop {
public:
    struct Options {
        bool compositor = false;  // start xcompmgr after the window manager
        int width = 1440;
        int height = 900;
    };

    explicit Desktop(Options options);
    Desktop() : Desktop(Options{}) {}
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Whether the server, the window manager and (when asked) the compositor
    // all came up; error() says which did not.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& display() const;  // ":N"
    bool composited() const { return options_.compositor; }
    QSize size() const { return {options_.width, options_.height}; }

    // ---- Looking ----
    // The whole screen, or a rectangle of it, as the X server shows it.
    QImage grabScreen() const;
    QImage grab(const QRect& rect) const;
    // Where a window is on the screen (its inside, without the frame the
    // window manager adds); none for a window that is not mapped.
    std::optional<QRect> windowRect(unsigned long window) const;
    // What the server and the window manager say of a window, for a test
    // that gave up waiting for it: mapped or not, managed or not, its
    // workspace and the one shown, the active window, whether the helpers live.
    std::string describe(unsigned long window) const;
    // The screen under a window's rectangle (other windows above it included,
    // as a user would see it).
    QImage grabWindow(unsigned long window) const;
    // Saves a picture as <test artifacts>/desktop/<name>.png (".composited"
    // added on the desktop with the compositor); returns the file's path.
    std::string save(const QImage& image, const std::string& name) const;

    // ---- What the window manager made of a window ----
    // The names of the atoms in its _NET_WM_STATE ("_NET_WM_STATE_ABOVE", …).
    std::vector<std::string> windowState(unsigned long window) const;
    // Its _NET_WM_DESKTOP: the workspace it is on, 0xFFFFFFFF on all of them.
    std::optional<unsigned long> windowDesktop(unsigned long window) const;
    // The window the window manager calls active, 0 when none.
    unsigned long activeWindow() const;
    // The managed top-level windows (_NET_CLIENT_LIST) and their titles.
    std::vector<unsigned long> clientWindows() const;
    std::string windowTitle(unsigned long window) const;
    // The first managed window whose title is `title` (0 when none).
    unsigned long findWindow(const std::string& title) const;
    // The process a managed window says it belongs to (_NET_WM_PID), 0 when unknown.
    long windowPid(unsigned long window) const;
    // Asks the window manager to close a window, as its close button does.
    void closeWindow(unsigned long window) const;
    // Asks the window manager to make a window the active one, as picking it
    // in a task bar does (it gets the keyboard).
    void activate(unsigned long window) const;
    // Asks the window manager to minimise a window.
    void minimize(unsigned long window) const;
    // Switches the workspace the window manager shows.
    void switchToDesktop(unsigned long index) const;

    // ---- Input, through XTest ----
    void moveTo(QPoint point) const;
    void click(QPoint point, int button = 1) const;
    // The left button pressed at `from`, the pointer moved to `to` in `steps`
    // reports (the program's events run between them) and released there.
    void drag(QPoint from, QPoint to, int steps = 12) const;
    // One press and release of a key with modifiers, written the way xdotool
    // writes them: "ctrl+shift+z", "space", "Left", "alt+Left", "question",
    // "bracketleft", "Escape". A character that needs Shift on the keyboard
    // layout ("question", "Z") gets it added.
    void press(const std::string& keys) const;
    // The same key held down for `seconds` before it is let go: the X server
    // repeats it meanwhile (the program sees the repeats once it reads its events).
    void hold(const std::string& keys, double seconds) const;
    // Turns the wheel at `point` by `notches` (positive: away from the user),
    // holding the modifiers written as in press() ("ctrl", "ctrl+shift"; empty: none).
    void scroll(QPoint point, int notches, const std::string& modifiers = {}) const;

    // ---- Other programs on this desktop ----
    // Starts a program with DISPLAY set to this desktop (and `env` added).
    std::unique_ptr<ChildProcess> run(const std::vector<std::string>& argv,
                                      const std::map<std::string, std::string>& env = {}) const;

private:
    // Maps a window of its own and waits until the window manager shows it.
    bool mapProbeWindow();

    struct X;
    Options options_;
    std::string error_;
    std::string logDir_;
    std::unique_ptr<XvfbServer> server_;
    std::vector<int> helpers_;  // window manager and compositor process ids
    std::unique_ptr<X> x_;
};

// Runs the Qt event loop (when the program has one; else sleeps) until
// `condition` holds. False once `seconds` of wall time went by: a wide bound
// that only a broken program reaches.
bool waitUntil(const std::function<bool()>& condition, double seconds = 20);
// Runs the event loop for a moment.
void settleFor(double seconds);

// The desktop the in-process test program runs on (null while gtest only
// lists the tests).
Desktop* desktop();

// A main() for a test program whose tests all run on one desktop: starts it,
// runs `beforeApp` (private folders, environment), makes the QApplication on
// it, runs `withApp` (fonts, services), the tests, and `afterTests` (what must
// go before the QApplication). The program fails at once when the desktop
// could not be started.
int runDesktopTests(int argc, char** argv, const std::function<void()>& beforeApp = {},
                    const std::function<void()>& withApp = {}, const std::function<void()>& afterTests = {});

}  // namespace vantrel::test
