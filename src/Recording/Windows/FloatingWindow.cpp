#include "Recording/Windows/FloatingWindow.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <xcb/xcb.h>

#include <string>

namespace vantrel::FloatingWindow {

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
}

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
        if (c) xcb_disconnect(c);
        return owned;
    }();
    return composited;
}

void applyOutline(QWidget* w, const QRegion& outline) {
    if (hasCompositor()) w->clearMask();
    else w->setMask(outline);
}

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
