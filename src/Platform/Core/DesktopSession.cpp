/*
 * Sorts the session into X11, XWayland or Wayland only, and picks the desktop, purely from the
 * environment variables passed in. That choice then selects the wording of the advice shown to the
 * user. No display is opened, so any made-up environment can be classified.
 */
#include "Platform/Core/DesktopSession.h"

#include <QtCore/QStringList>

namespace vantrel {

namespace {

DesktopSession::Desktop desktopOf(const QString& current) {
    // A list such as "ubuntu:GNOME", most specific first.
    const QStringList names = current.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    auto has = [&](const char* name) { return names.contains(QLatin1String(name), Qt::CaseInsensitive); };
    if (has("KDE")) return DesktopSession::Desktop::kde;
    // Tested before GNOME because "ubuntu:GNOME" contains both names; only the first entry counts
    // here, while KDE and GNOME match anywhere in the list.
    if (!names.isEmpty() && names.front().compare(QLatin1String("ubuntu"), Qt::CaseInsensitive) == 0)
        return DesktopSession::Desktop::ubuntu;
    if (has("GNOME")) return DesktopSession::Desktop::gnome;
    return DesktopSession::Desktop::other;
}

}  // namespace

DesktopSession DesktopSession::of(const QProcessEnvironment& env) {
    DesktopSession s;
    s.desktop = desktopOf(env.value(QStringLiteral("XDG_CURRENT_DESKTOP")));
    const QString type = env.value(QStringLiteral("XDG_SESSION_TYPE")).trimmed().toLower();
    // With type "tty" and WAYLAND_DISPLAY "wayland-0" this is true; with type "x11" the same
    // display is ignored.
    const bool wayland = type == QLatin1String("wayland") ||
                         (type != QLatin1String("x11") && !env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty());
    // Otherwise the kind keeps its default, x11, even when DISPLAY is empty.
    if (wayland) s.kind = env.value(QStringLiteral("DISPLAY")).isEmpty() ? Kind::waylandOnly : Kind::xwayland;
    return s;
}

DesktopSession DesktopSession::current() { return of(QProcessEnvironment::systemEnvironment()); }

QString DesktopSession::waylandText() const {
    if (!isWayland()) return {};
    QString choose;
    switch (desktop) {
        case Desktop::gnome: choose = QStringLiteral("choose \u201CGNOME on Xorg\u201D"); break;
        case Desktop::ubuntu: choose = QStringLiteral("choose \u201CUbuntu on Xorg\u201D"); break;
        case Desktop::kde: choose = QStringLiteral("choose \u201CPlasma (X11)\u201D"); break;
        case Desktop::other: choose = QStringLiteral("choose an X11 (Xorg) session"); break;
    }
    return QStringLiteral("This is a Wayland session, and recording needs an X11 session. Log out, ") + choose +
           QStringLiteral(" at the login screen, and start Vantrel there.");
}

}  // namespace vantrel
