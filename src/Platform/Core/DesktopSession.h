#pragma once
// The kind of graphical session Vantrel runs in, as the login manager
// describes it in the environment. Vantrel records through X11. In a Wayland
// session X programs still run, through XWayland, but its screen holds only
// their windows and is black everywhere else: a take there would look like a
// normal recording of nothing. So a Wayland session is told plainly, with the
// X11 session to log in to instead.
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>

namespace vantrel {

struct DesktopSession {
    enum class Kind {
        x11,          // an X11 session (also one that inherited a stray WAYLAND_DISPLAY)
        xwayland,     // a Wayland session whose X programs run through XWayland
        waylandOnly,  // a Wayland session without an X server
    };
    // The desktop, for the name of its X11 session at the login screen.
    enum class Desktop { other, gnome, ubuntu, kde };

    Kind kind = Kind::x11;
    Desktop desktop = Desktop::other;

    // XDG_SESSION_TYPE decides where it says "x11" or "wayland"; where it says
    // neither (a compositor started from a console, a bare X server), a
    // Wayland display in WAYLAND_DISPLAY makes it Wayland. DISPLAY tells
    // whether X programs run beside it; XDG_CURRENT_DESKTOP names the desktop.
    static DesktopSession of(const QProcessEnvironment& env);
    // The session of this process, as its environment is now.
    static DesktopSession current();

    bool isWayland() const { return kind != Kind::x11; }
    // What a Wayland session tells the user, with the X11 session of its
    // desktop; empty for an X11 session.
    QString waylandText() const;
    bool operator==(const DesktopSession&) const = default;
};

}  // namespace vantrel
