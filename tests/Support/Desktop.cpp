/*
 * Builds a private X desktop out of a server, a window manager and an optional compositor, then
 * watches and drives it over one Xlib connection. The constructor brings the parts up in a strict
 * order and stops at the first failure, leaving error_ set; callers check ok() before using the
 * rest. Requests to the window manager leave as client messages and its answers come back as
 * window properties, so their effect has to be awaited, for which waitUntil() is there. Input goes
 * to the server as fake device events, not to a chosen window. runDesktopTests() wraps a whole
 * test program around one such desktop.
 */
#include "Support/Desktop.h"

#include "Support/EndProcess.h"
#include "Support/XvfbFixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

namespace vantrel::test {

namespace {

// Not an owner: runDesktopTests() holds the Desktop and sets this only once it is up, then clears
// it before the Desktop is destroyed.
Desktop* gDesktop = nullptr;

// Starts a helper program on `display`, its output going to `log`; it ends
// with this process even when the test dies.
int spawnHelper(const std::vector<std::string>& argv, const std::string& display, const std::string& log,
                const std::string& home) {
    // Taken before the fork so that the child can tell its real parent from whichever process
    // adopts it later.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The death signal covers only a parent that ends after this call. The getppid() check that
    // follows catches one that died between fork and here, which would otherwise leave the helper
    // running for good.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
    }
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    setenv("DISPLAY", display.c_str(), 1);
    // Its own home: no settings of the user's window manager, and nothing it
    // writes lands outside the test's folder.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    // execvp wants a null-terminated array of mutable pointers. They point into argv's strings,
    // which stay alive until the program is replaced.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp failed. _exit skips the exit handlers and stdio buffers copied from
    // the test process, which exit() would run and flush a second time; 127 is the shell's status
    // for a command not found.
    _exit(127);
}

// The last 300 bytes of a log, for error messages: of a 1000-byte file, bytes 700 to 999. A file
// that can't be opened gives an empty string.
std::string tail(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return {};
    std::string text;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    if (text.size() > 300) text = text.substr(text.size() - 300);
    return text;
}

}  // namespace

// Owns the Xlib connection. It exists from the start of Desktop's construction, but dpy stays null
// until the server has answered, so methods that may run after a failed start test dpy first.
struct Desktop::X {
    Display* dpy = nullptr;
    ~X() {
        if (dpy) XCloseDisplay(dpy);
    }
    Window root() const { return DefaultRootWindow(dpy); }
    Atom atom(const char* name) const { return XInternAtom(dpy, name, False); }

    // A property of a window as a list of 32-bit items (longs in Xlib).
    std::vector<unsigned long> longs(Window w, const char* name, Atom type) const {
        // Stays empty when the property is missing, has another type or is not made of 32-bit
        // items, so callers need only one check.
        std::vector<unsigned long> out;
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Offset and length count 32-bit units, so at most the first 1024 items are read.
        if (XGetWindowProperty(dpy, w, atom(name), 0, 1024, False, type, &actual, &format, &count, &after, &data) ==
                Success &&
            data && format == 32) {
            // Xlib hands over format-32 data as an array of C longs, 8 bytes each on 64-bit Linux.
            // Reading it as uint32_t would give every item followed by its upper half.
            const auto* items = reinterpret_cast<const unsigned long*>(data);
            out.assign(items, items + count);
        }
        if (data) XFree(data);
        return out;
    }

    // Sends a request about `w` to the window manager. The event goes to the root window with the
    // substructure masks, because that is where a window manager listens; `w` only travels inside
    // it.
    void clientMessage(Window w, const char* type, std::initializer_list<long> data) const {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = atom(type);
        e.xclient.format = 32;
        int i = 0;
        // The message holds five longs, so `data` may have at most five; those not given stay zero
        // from the initialisation of `e`.
        for (long d : data) e.xclient.data.l[i++] = d;
        XSendEvent(dpy, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XSync(dpy, False);
    }
};

// Each early return leaves the later members empty, which the destructor copes with. The server
// must answer before the helpers start, and the window manager must be working before the
// compositor is added.
Desktop::Desktop(Options options) : options_(options), x_(std::make_unique<X>()) {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array, not a
    // pointer to a literal.
    char tmpl[] = "/tmp/vantrel-desktop-XXXXXX";
    if (!mkdtemp(tmpl)) {
        error_ = "no scratch folder";
        return;
    }
    logDir_ = tmpl;
    std::filesystem::create_directories(logDir_ + "/home/.config");
    server_ = std::make_unique<XvfbServer>(std::vector<std::string>{}, options.width, options.height);
    if (!server_->ok()) {
        error_ = "the X server (Xvfb) did not start";
        return;
    }
    x_->dpy = XOpenDisplay(server_->display().c_str());
    if (!x_->dpy) {
        error_ = "the X server on " + server_->display() + " does not answer";
        return;
    }
    int event = 0, err = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(x_->dpy, &event, &err, &major, &minor)) {
        error_ = "the X server has no XTest";
        return;
    }

    const std::string home = logDir_ + "/home";
    // The window manager names itself on the root window early in its start,
    // and takes over the mapping of windows then, but a window asked to be
    // mapped before its start has ended is never managed nor shown (a map
    // request it drops). Its start is over when it runs its startup command.
    const std::string ready = logDir_ + "/openbox.ready";
    helpers_.push_back(spawnHelper({"openbox", "--sm-disable", "--startup", "touch " + ready}, server_->display(),
                                   logDir_ + "/openbox.log", home));
    if (!waitUntil([&] { return std::filesystem::exists(ready); }, 60)) {
        error_ = "the window manager (openbox) did not finish its start: " + tail(logDir_ + "/openbox.log");
        return;
    }
    // And a first window of our own is managed and shown: every window of the
    // program under test comes after it.
    if (!mapProbeWindow()) {
        error_ = "the window manager (openbox) does not show windows: " + tail(logDir_ + "/openbox.log");
        return;
    }
    if (options.compositor) {
        helpers_.push_back(spawnHelper({"xcompmgr"}, server_->display(), logDir_ + "/xcompmgr.log", home));
        // A compositing manager claims this selection for screen 0, so an owner shows that it is
        // running, which the mere start of its process would not.
        const Atom cm = x_->atom("_NET_WM_CM_S0");
        if (!waitUntil([&] { return XGetSelectionOwner(x_->dpy, cm) != None; }, 15))
            error_ = "the compositing manager (xcompmgr) did not start: " + tail(logDir_ + "/xcompmgr.log");
    }
}

// Our own connection closes first, while the server still runs: Xlib ends the whole process when
// it finds its connection broken.
Desktop::~Desktop() {
    x_.reset();
    // The compositor and the window manager go before the server.
    for (auto it = helpers_.rbegin(); it != helpers_.rend(); ++it) endProcess(*it);
    server_.reset();
    if (!logDir_.empty()) {
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(logDir_, ec);
    }
}

// Proves with a throwaway 40x40 window that mapping works from end to end: listed by the window
// manager and viewable on the server.
bool Desktop::mapProbeWindow() {
    const Window probe = XCreateSimpleWindow(x_->dpy, x_->root(), 0, 0, 40, 40, 0, 0, 0);
    XMapWindow(x_->dpy, probe);
    XSync(x_->dpy, False);
    const auto managed = [&] {
        const auto list = clientWindows();
        return std::find(list.begin(), list.end(), probe) != list.end();
    };
    const bool shown = waitUntil([&] { return managed() && windowRect(probe).has_value(); }, 30);
    XDestroyWindow(x_->dpy, probe);
    XSync(x_->dpy, False);
    // Waits until the probe has left the client list as well, so that no test finds it in
    // clientWindows(). Skipped when the probe was never shown.
    return shown && waitUntil([&] { return !managed(); }, 30);
}

std::string Desktop::describe(unsigned long window) const {
    std::ostringstream out;
    out << "window 0x" << std::hex << window << std::dec << ": ";
    XWindowAttributes a{};
    if (!x_->dpy || !XGetWindowAttributes(x_->dpy, window, &a)) {
        out << "no such window";
    } else {
        out << (a.map_state == IsViewable     ? "viewable"
                : a.map_state == IsUnviewable ? "mapped inside an unmapped parent"
                                              : "not mapped");
        const auto list = clientWindows();
        out << ", " << (std::find(list.begin(), list.end(), window) != list.end() ? "managed" : "not managed")
            << " by the window manager";
        // windowDesktop() gives 0xFFFFFFFF for a window on all workspaces; going through int32_t
        // prints that as -1.
        if (const auto on = windowDesktop(window)) out << ", on workspace " << long(int32_t(*on));
    }
    const auto current = x_->longs(x_->root(), "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    if (!current.empty()) out << "; workspace " << current.front() << " shown";
    out << "; active window 0x" << std::hex << activeWindow() << std::dec;
    for (int pid : helpers_) {
        // Looked at without reaping it: the destructor still waits for it.
        siginfo_t info{};
        // waitid also returns 0 when the helper is still running, but then leaves si_pid at the
        // zero set above, so the pid comparison is what tells the two apart.
        if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            out << "; helper " << pid << " has ended";
    }
    const std::string log = tail(logDir_ + "/openbox.log");
    if (!log.empty()) out << "; window manager's log: " << log;
    return out.str();
}

const std::string& Desktop::display() const {
    // Static because the function returns a reference, which must stay valid when there is no
    // server.
    static const std::string none;
    return server_ ? server_->display() : none;
}

// ---- Looking ----

QImage Desktop::grabScreen() const { return grab(QRect(QPoint(0, 0), size())); }

// Clips to the screen first, since the server refuses a rectangle that reaches outside it. On a
// 1440x900 screen, a 100x100 request at (1400, 880) gives a 40x20 picture, so callers can't assume
// the size they asked for.
QImage Desktop::grab(const QRect& wanted) const {
    const QRect rect = wanted.intersected(QRect(QPoint(0, 0), size()));
    if (!x_->dpy || rect.isEmpty()) return {};
    XImage* image = XGetImage(x_->dpy, x_->root(), rect.x(), rect.y(), unsigned(rect.width()), unsigned(rect.height()),
                              AllPlanes, ZPixmap);
    if (!image) return {};
    QImage out(rect.size(), QImage::Format_RGB32);
    // True when the server's pixels already have the layout of Format_RGB32 on a little-endian
    // host. Rows can then be read as whole words; other layouts go through XGetPixel, which is
    // slower.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (int y = 0; y < rect.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(out.scanLine(y));
        if (direct) {
            // Rows are found by bytes_per_line, not by width, because X may pad them.
            const auto* from =
                reinterpret_cast<const uint32_t*>(image->data + size_t(y) * size_t(image->bytes_per_line));
            // Format_RGB32 expects the top byte to be 0xFF, while X leaves it undefined:
            // 0x00336699 becomes 0xFF336699.
            for (int x = 0; x < rect.width(); ++x) line[x] = 0xFF000000u | from[x];
        } else {
            for (int x = 0; x < rect.width(); ++x) line[x] = 0xFF000000u | uint32_t(XGetPixel(image, x, y) & 0xFFFFFF);
        }
    }
    XDestroyImage(image);
    return out;
}

std::optional<QRect> Desktop::windowRect(unsigned long window) const {
    XWindowAttributes a{};
    if (!x_->dpy || !XGetWindowAttributes(x_->dpy, window, &a) || a.map_state != IsViewable) return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    // The position in the attributes is relative to the parent, which is the frame once the window
    // manager has reparented the window. Translating the window's own (0, 0) gives true screen
    // coordinates.
    XTranslateCoordinates(x_->dpy, window, x_->root(), 0, 0, &x, &y, &child);
    return QRect(x, y, a.width, a.height);
}

QImage Desktop::grabWindow(unsigned long window) const {
    const auto rect = windowRect(window);
    return rect ? grab(*rect) : QImage();
}

std::string Desktop::save(const QImage& image, const std::string& name) const {
    const QString dir = QStringLiteral(VANTREL_TEST_ARTIFACTS "/desktop");
    QDir().mkpath(dir);
    const QString path =
        dir + '/' + QString::fromStdString(name) + (composited() ? QStringLiteral(".composited") : QString()) + ".png";
    image.save(path);
    return path.toStdString();
}

// ---- Window manager facts ----

std::vector<std::string> Desktop::windowState(unsigned long window) const {
    std::vector<std::string> names;
    for (unsigned long a : x_->longs(window, "_NET_WM_STATE", XA_ATOM)) {
        if (char* name = XGetAtomName(x_->dpy, Atom(a))) {
            names.emplace_back(name);
            XFree(name);
        }
    }
    return names;
}

std::optional<unsigned long> Desktop::windowDesktop(unsigned long window) const {
    const auto v = x_->longs(window, "_NET_WM_DESKTOP", XA_CARDINAL);
    if (v.empty()) return std::nullopt;
    // Xlib may sign-extend a 32-bit item into a 64-bit long. The mask turns "all workspaces" back
    // into 0xFFFFFFFF, the value callers compare with.
    return v.front() & 0xFFFFFFFFul;
}

unsigned long Desktop::activeWindow() const {
    const auto v = x_->longs(x_->root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return v.empty() ? 0 : v.front();
}

std::vector<unsigned long> Desktop::clientWindows() const {
    return x_->longs(x_->root(), "_NET_CLIENT_LIST", XA_WINDOW);
}

std::string Desktop::windowTitle(unsigned long window) const {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length is in 4-byte units here too, so up to 4096 bytes of title are read; with format
    // 8, `count` is in bytes.
    if (XGetWindowProperty(x_->dpy, window, x_->atom("_NET_WM_NAME"), 0, 1024, False, x_->atom("UTF8_STRING"), &actual,
                           &format, &count, &after, &data) == Success &&
        data && format == 8)
        title.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return title;
}

unsigned long Desktop::findWindow(const std::string& title) const {
    for (unsigned long w : clientWindows())
        if (windowTitle(w) == title) return w;
    return 0;
}

long Desktop::windowPid(unsigned long window) const {
    const auto v = x_->longs(window, "_NET_WM_PID", XA_CARDINAL);
    return v.empty() ? 0 : long(v.front());
}

void Desktop::closeWindow(unsigned long window) const {
    // The order of the data is fixed by the window manager protocol: time first here, source first
    // in activate(). Source 2 marks a request made directly by the user.
    x_->clientMessage(window, "_NET_CLOSE_WINDOW", {CurrentTime, 2});
}

void Desktop::activate(unsigned long window) const {
    x_->clientMessage(window, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
}

void Desktop::minimize(unsigned long window) const { x_->clientMessage(window, "WM_CHANGE_STATE", {IconicState}); }

void Desktop::switchToDesktop(unsigned long index) const {
    // Addressed to the root window, as the request concerns the whole screen and not one client.
    x_->clientMessage(x_->root(), "_NET_CURRENT_DESKTOP", {long(index), CurrentTime});
}

// ---- Input ----

void Desktop::moveTo(QPoint p) const {
    XTestFakeMotionEvent(x_->dpy, -1, p.x(), p.y(), CurrentTime);
    XSync(x_->dpy, False);
}

void Desktop::click(QPoint p, int button) const {
    // Fake button events carry no position; they happen wherever the pointer is, so it has to be
    // moved first.
    moveTo(p);
    XTestFakeButtonEvent(x_->dpy, unsigned(button), True, CurrentTime);
    XTestFakeButtonEvent(x_->dpy, unsigned(button), False, CurrentTime);
    XSync(x_->dpy, False);
}

void Desktop::drag(QPoint from, QPoint to, int steps) const {
    moveTo(from);
    XTestFakeButtonEvent(x_->dpy, 1, True, CurrentTime);
    XSync(x_->dpy, False);
    // Lets an in-process program handle the press before the first motion arrives.
    settleFor(0.05);
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing keeps rounding errors from adding up, and the last step
        // lands exactly on `to`. From (0, 0) to (100, 0) in 12 steps, the first stop is x = 8 and
        // the last x = 100.
        moveTo(from + (to - from) * i / steps);
        settleFor(0.02);
    }
    XTestFakeButtonEvent(x_->dpy, 1, False, CurrentTime);
    XSync(x_->dpy, False);
}

void Desktop::press(const std::string& keys) const { hold(keys, 0); }

void Desktop::hold(const std::string& keys, double seconds) const {
    std::vector<std::string> parts;
    std::stringstream in(keys);
    for (std::string part; std::getline(in, part, '+');) parts.push_back(part);
    if (keys.size() > 1 && keys.back() == '+') parts.push_back("plus");
    if (parts.empty()) return;
    // Every name is turned into a key code before the first event is sent, so the early returns
    // below never leave a modifier held down.
    std::vector<KeyCode> held;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& m = parts[i];
        const char* sym = m == "ctrl" || m == "control" ? "Control_L"
                          : m == "shift"                ? "Shift_L"
                          : m == "alt"                  ? "Alt_L"
                          : m == "super" || m == "meta" ? "Super_L"
                                                        : nullptr;
        if (!sym) {
            ADD_FAILURE() << "unknown modifier " << m << " in " << keys;
            return;
        }
        held.push_back(XKeysymToKeycode(x_->dpy, XStringToKeysym(sym)));
    }
    const std::string& name = parts.back();
    KeySym sym = XStringToKeysym(name.c_str());
    // Punctuation has no keysym under its own character, only under a name such as "question".
    // Latin-1 keysyms equal their character codes, so "?" becomes 0x3F, which is the same keysym.
    if (sym == NoSymbol && name.size() == 1) sym = KeySym(static_cast<unsigned char>(name[0]));
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(x_->dpy, sym);
    if (!code) {
        ADD_FAILURE() << "no key gives " << name;
        return;
    }
    // A symbol on the shifted level of its key needs Shift.
    if (XkbKeycodeToKeysym(x_->dpy, code, 0, 0) != sym && XkbKeycodeToKeysym(x_->dpy, code, 0, 1) == sym) {
        const KeyCode shift = XKeysymToKeycode(x_->dpy, XK_Shift_L);
        // For "Z" the key's plain level gives "z" and its shifted level "Z", so Shift joins the
        // modifiers. With "shift+Z" it is already there and must not be pressed twice.
        if (std::find(held.begin(), held.end(), shift) == held.end()) held.push_back(shift);
    }
    for (KeyCode k : held) XTestFakeKeyEvent(x_->dpy, k, True, CurrentTime);
    XTestFakeKeyEvent(x_->dpy, code, True, CurrentTime);
    if (seconds > 0) {
        // Held down, the key repeats as the server's auto-repeat makes it.
        XSync(x_->dpy, False);
        // A plain sleep, so an in-process program handles no events meanwhile. The XSync before it
        // matters: the press would otherwise wait in Xlib's buffer and the key would not be down
        // during the sleep.
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
    XTestFakeKeyEvent(x_->dpy, code, False, CurrentTime);
    // Released in reverse order and after the main key, as a hand would do it, so the key's
    // release still carries the modifiers.
    for (auto it = held.rbegin(); it != held.rend(); ++it) XTestFakeKeyEvent(x_->dpy, *it, False, CurrentTime);
    XSync(x_->dpy, False);
}

void Desktop::scroll(QPoint p, int notches, const std::string& modifiers) const {
    // As in hold(), all modifiers are resolved before anything is pressed. An empty string yields
    // no parts and so no modifiers.
    std::vector<KeyCode> held;
    std::stringstream in(modifiers);
    for (std::string m; std::getline(in, m, '+');) {
        const char* sym = m == "ctrl" ? "Control_L" : m == "shift" ? "Shift_L" : m == "alt" ? "Alt_L" : nullptr;
        if (!sym) {
            ADD_FAILURE() << "unknown modifier " << m;
            return;
        }
        held.push_back(XKeysymToKeycode(x_->dpy, XStringToKeysym(sym)));
    }
    moveTo(p);
    for (KeyCode k : held) XTestFakeKeyEvent(x_->dpy, k, True, CurrentTime);
    // X11 reports each wheel notch as a press and release of button 4 (up) or 5 (down).
    const unsigned button = notches > 0 ? 4 : 5;
    // The sign has already chosen the button, so only the size counts: -3 gives three clicks of
    // button 5, and 0 gives none.
    for (int i = 0; i < std::abs(notches); ++i) {
        XTestFakeButtonEvent(x_->dpy, button, True, CurrentTime);
        XTestFakeButtonEvent(x_->dpy, button, False, CurrentTime);
    }
    for (auto it = held.rbegin(); it != held.rend(); ++it) XTestFakeKeyEvent(x_->dpy, *it, False, CurrentTime);
    XSync(x_->dpy, False);
}

// ---- Programs ----

std::unique_ptr<ChildProcess> Desktop::run(const std::vector<std::string>& argv,
                                           const std::map<std::string, std::string>& env) const {
    auto full = env;
    // Written after the copy, so it wins over a DISPLAY passed in `env`.
    full["DISPLAY"] = display();
    return std::make_unique<ChildProcess>(argv, full);
}

// ---- Waiting ----

bool waitUntil(const std::function<bool()>& condition, double seconds) {
    QDeadlineTimer deadline(qint64(seconds * 1000));
    // The condition is tested before the deadline, so it is tried at least once even with a bound
    // of zero, and once more after the last round of events.
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        if (QCoreApplication::instance()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // processEvents() alone does not carry out deleteLater() requests, so a condition
            // waiting for an object to go away would never hold without this.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            QThread::msleep(10);
        }
    }
    return true;
}

void settleFor(double seconds) {
    QDeadlineTimer deadline(qint64(seconds * 1000));
    // The extra second keeps waitUntil()'s own bound from cutting in before the deadline set here.
    waitUntil([&] { return deadline.hasExpired(); }, seconds + 1);
}

Desktop* desktop() { return gDesktop; }

int runDesktopTests(int argc, char** argv, const std::function<void()>& beforeApp, const std::function<void()>& withApp,
                    const std::function<void()>& afterTests) {
    // Looked for by hand because the choice is needed before the QApplication exists, while gtest
    // reads its arguments only afterwards. Comparing 18 characters also accepts a form with a
    // value, such as "--gtest_list_tests=1".
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) listing = true;
    // Declared outside the application's block so that it outlives the QApplication, whose
    // connection needs the server until it is closed.
    std::unique_ptr<Desktop> d;
    if (!listing) {
        Desktop::Options o;
        o.compositor = qEnvironmentVariable("VANTREL_DESKTOP_COMPOSITOR") == QLatin1String("1");
        d = std::make_unique<Desktop>(o);
        if (!d->ok()) {
            std::fprintf(stderr, "desktop: %s\n", d->error().c_str());
            return 1;
        }
        gDesktop = d.get();
        // Must be set before the QApplication is made, which picks its platform and connects to
        // the display in its constructor. Child processes inherit it too.
        setenv("DISPLAY", d->display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // Keeps programs started from here from finding the Wayland session of the user instead of
    // this desktop.
    unsetenv("WAYLAND_DISPLAY");
    if (beforeApp) beforeApp();
    int status = 0;
    {
        QApplication app(argc, argv);
        // Listing the tests needs none of what they run against: what the
        // program sets up beside the application is made only for a run, so
        // nothing of it outlives the application when a listing ends.
        if (withApp && !listing) withApp();
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
        // Runs while the QApplication still exists, which the closing brace below destroys.
        if (afterTests && !listing) afterTests();
    }
    gDesktop = nullptr;
    return status;
}

}  // namespace vantrel::test
