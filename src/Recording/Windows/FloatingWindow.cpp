/*
 * Prepares floating windows and adapts them to the desktop they run on. setUp() gives a widget its
 * flags and, on X11, a filter that renews the window manager hints at each show. hasCompositor()
 * decides between transparency and a cut shape, and both setUp() and applyOutline() follow its one
 * remembered answer, so the two always agree. screenFor() is independent of the rest.
 */
#include "Recording/Windows/FloatingWindow.h"

#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vantrel::FloatingWindow {

namespace {

// Waits for the server's answer and creates the atom if it does not exist yet. A failed request
// gives XCB_ATOM_NONE; freeing a null reply is harmless.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return atom;
}

// Asks the window manager, each time the window is about to be mapped, to
// keep it on every workspace and above ordinary windows. The window manager
// drops these hints whenever the window is hidden, so they are set again
// before every showing (Qt keeps hints it finds and adds its own).
class AllWorkspaces : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) mark(static_cast<QWidget*>(watched));
        return false;
    }

private:
    // winId() creates the native window if there is none yet, so the properties have something to
    // be set on. Without an X11 connection nothing is done.
    static void mark(QWidget* w) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* c = x11 ? x11->connection() : nullptr;
        if (!c) return;
        const auto window = xcb_window_t(w->winId());
        const uint32_t everyDesktop = 0xFFFFFFFF;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, internAtom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32,
                            1, &everyDesktop);
        const xcb_atom_t stateAtom = internAtom(c, "_NET_WM_STATE");
        std::vector<xcb_atom_t> states;
        // The states already set are read first because the write below replaces the whole
        // property; without this, the others would be lost. A property that does not exist comes
        // back with format 0 and leaves the list empty.
        if (xcb_get_property_reply_t* reply =
                xcb_get_property_reply(c, xcb_get_property(c, 0, window, stateAtom, XCB_ATOM_ATOM, 0, 64), nullptr)) {
            if (reply->format == 32) {
                const auto* items = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
                // The length is in bytes and an atom takes four: 8 bytes are two atoms.
                states.assign(items, items + xcb_get_property_value_length(reply) / 4);
            }
            free(reply);
        }
        // Only what is missing is added. A list that already holds the second name gains the first
        // and no duplicate.
        for (const char* name : {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_ABOVE"}) {
            const xcb_atom_t a = internAtom(c, name);
            if (std::find(states.begin(), states.end(), a) == states.end()) states.push_back(a);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, stateAtom, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                            states.data());
        // xcb buffers requests; the flush sends them now.
        xcb_flush(c);
    }
};

}  // namespace

// Meant for a window that is not yet shown: setWindowFlags() hides a visible one, which then needs
// a new show().
void setUp(QWidget* w, Input input) {
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                            Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;
    if (input == Input::passThrough) flags |= Qt::WindowTransparentForInput;
    w->setWindowFlags(flags);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_TranslucentBackground, hasCompositor());
    w->setAttribute(Qt::WA_NoSystemBackground, hasCompositor());
    if (input == Input::passThrough) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->setFocusPolicy(Qt::NoFocus);
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !w->findChild<AllWorkspaces*>())
        w->installEventFilter(new AllWorkspaces(w));
}

// Worked out on the first call and kept, so a compositing manager that starts or ends later is not
// noticed. A compositor owns a selection named after its screen, _NET_WM_CM_S0 for screen 0. Any
// failure on the way counts as no compositor, which leads to the cut shape.
bool hasCompositor() {
    static const bool composited = [] {
        if (QGuiApplication::platformName() != "xcb") return true;
        int screen = 0;
        xcb_connection_t* c = xcb_connect(nullptr, &screen);
        bool owned = false;
        if (c && !xcb_connection_has_error(c)) {
            const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
            xcb_intern_atom_reply_t* atom =
                xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.c_str()), nullptr);
            if (atom) {
                xcb_get_selection_owner_reply_t* owner =
                    xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
                owned = owner && owner->owner != XCB_NONE;
                free(owner);
                free(atom);
            }
        }
        // A connection that reports an error still has to be disconnected to free it.
        if (c) xcb_disconnect(c);
        return owned;
    }();
    return composited;
}

// To be called again after each change of size, since a mask does not grow with its window.
void applyOutline(QWidget* w, const QRegion& outline) {
    if (hasCompositor()) w->clearMask();
    else w->setMask(outline);
}

// All names are tried before any rectangle, because mirrored screens can share one rectangle. The
// rectangle must match exactly after its numbers are cut to whole ones.
QScreen* screenFor(const std::optional<DisplayInfo>& display) {
    if (display) {
        const QRect rect(int(display->x), int(display->y), int(display->width), int(display->height));
        for (QScreen* s : QGuiApplication::screens())
            if (displayIdentifier(s->name().toStdString()) == display->displayID) return s;
        for (QScreen* s : QGuiApplication::screens())
            if (s->geometry() == rect) return s;
    }
    return QGuiApplication::primaryScreen();
}

}  // namespace vantrel::FloatingWindow
