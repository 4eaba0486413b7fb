// Test helper: drives the pointer through XTest and opens plain windows with a
// chosen cursor. Arguments are a little script, run in order:
//   move X Y        absolute pointer move (XTest)
//   rmove DX DY     relative pointer move (XTest)
//   click N         press and release button N
//   sleep MS        wait
//   window X Y W H RRGGBB CURSOR PID
//                   map a top-level window filled with the colour (AARRGGBB,
//                   premultiplied: a translucent 32-bit window), with the
//                   cursor CURSOR ("name:left_ptr" a named theme cursor,
//                   "image:xterm" the theme picture without a name, "font:152"
//                   the X core cursor font's shape 152 through XCreateFontCursor,
//                   which is the theme's cursor when a theme is found, else the
//                   font's two-colour glyph without a name; "none")
//                   and _NET_WM_PID set to PID (0: leave it unset)
//   hold            print "ready" and keep the windows until stdin closes
//   root RRGGBB RRGGBB PUBLISH
//                   paint the root window's background with a gradient: red
//                   and blue from the first colour at the left edge to the
//                   second at the right, green from the first at the top to
//                   the second at the bottom; PUBLISH 1 also names it as the
//                   desktop's wallpaper (_XROOTPMAP_ID), 0 leaves that unset
//   compositor RRGGBB
//                   act as a compositing manager: take its selection and show
//                   the overlay window, filled with the colour, over everything
//   tray X Y        act as the desktop's system tray with its slot at X,Y:
//                   print "ready", then "docked ID" for each item that docks
//                   (it is placed in the slot), until stdin closes
//   typing X Y W H  map an ordinary window titled "typing", wait until the
//                   window manager has framed it, and give it the keyboard focus
//   grabkey KEY     grab Control+Alt+KEY (exactly those modifiers, as Mod1)
//                   on the root window, as another program's hot key would;
//                   exits with status 3 when the server refuses it
//   keys            print "ready", then "key NAME STATE" for each key press
//                   this client receives (its typing window's or its grab's;
//                   NAME the key's unshifted symbol, STATE the modifier mask
//                   in decimal), until stdin closes
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <xcb/composite.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <poll.h>
#include <unistd.h>
#include <sys/types.h>

int main(int argc, char** argv) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "xtest-helper: no display\n");
        return 1;
    }
    auto arg = [&](int& i) -> const char* {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "xtest-helper: missing argument\n");
            std::exit(2);
        }
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string cmd = argv[i];
        if (cmd == "move") {
            const int x = std::atoi(arg(i)), y = std::atoi(arg(i));
            XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
            XSync(dpy, False);
        } else if (cmd == "rmove") {
            const int dx = std::atoi(arg(i)), dy = std::atoi(arg(i));
            XTestFakeRelativeMotionEvent(dpy, dx, dy, CurrentTime);
            // Moves in a row go out together: the server sees them within a
            // millisecond however busy the machine is.
            if (i + 1 >= argc || std::string(argv[i + 1]) != "rmove") XSync(dpy, False);
        } else if (cmd == "click") {
            const unsigned b = unsigned(std::atoi(arg(i)));
            XTestFakeButtonEvent(dpy, b, True, CurrentTime);
            XTestFakeButtonEvent(dpy, b, False, CurrentTime);
            XSync(dpy, False);
        } else if (cmd == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(arg(i))));
        } else if (cmd == "window") {
            const int x = std::atoi(arg(i)), y = std::atoi(arg(i));
            const unsigned w = unsigned(std::atoi(arg(i))), h = unsigned(std::atoi(arg(i)));
            const char* colour = arg(i);
            const unsigned long rgb = std::strtoul(colour, nullptr, 16);
            const bool argb = std::strlen(colour) == 8;
            const std::string cursor = arg(i);
            const long pid = std::atol(arg(i));
            XSetWindowAttributes a{};
            a.background_pixel = rgb;    // a 24-bit TrueColor visual on the test server
            a.override_redirect = True;  // placed exactly where asked, with or without a window manager
            int depth = CopyFromParent;
            Visual* visual = CopyFromParent;
            unsigned long mask = CWBackPixel | CWOverrideRedirect;
            XVisualInfo vi{};
            if (argb && XMatchVisualInfo(dpy, DefaultScreen(dpy), 32, TrueColor, &vi)) {
                depth = 32;
                visual = vi.visual;
                a.colormap = XCreateColormap(dpy, DefaultRootWindow(dpy), vi.visual, AllocNone);
                a.border_pixel = 0;
                mask |= CWColormap | CWBorderPixel;
            }
            Window win =
                XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, w, h, 0, depth, InputOutput, visual, mask, &a);
            if (pid > 0) {
                Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
                const unsigned long v = (unsigned long)pid;
                XChangeProperty(dpy, win, pidAtom, XA_CARDINAL, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&v), 1);
            }
            Cursor c = None;
            if (cursor.rfind("name:", 0) == 0) {
                c = XcursorLibraryLoadCursor(dpy, cursor.c_str() + 5);
            } else if (cursor.rfind("image:", 0) == 0) {
                if (XcursorImage* im =
                        XcursorLibraryLoadImage(cursor.c_str() + 6, nullptr, XcursorGetDefaultSize(dpy))) {
                    c = XcursorImageLoadCursor(dpy, im);
                    XcursorImageDestroy(im);
                }
            } else if (cursor.rfind("font:", 0) == 0) {
                c = XCreateFontCursor(dpy, unsigned(std::atoi(cursor.c_str() + 5)));
            }
            if (c != None) XDefineCursor(dpy, win, c);
            XMapRaised(dpy, win);
            XSync(dpy, False);
        } else if (cmd == "root") {
            const unsigned long a = std::strtoul(arg(i), nullptr, 16), b = std::strtoul(arg(i), nullptr, 16);
            const bool publish = std::atoi(arg(i)) != 0;
            const int screen = DefaultScreen(dpy);
            const int w = DisplayWidth(dpy, screen), h = DisplayHeight(dpy, screen);
            Window root = DefaultRootWindow(dpy);
            Pixmap pm = XCreatePixmap(dpy, root, unsigned(w), unsigned(h), unsigned(DefaultDepth(dpy, screen)));
            XImage* im = XCreateImage(dpy, DefaultVisual(dpy, screen), unsigned(DefaultDepth(dpy, screen)), ZPixmap, 0,
                                      static_cast<char*>(std::malloc(size_t(w) * size_t(h) * 4)), unsigned(w),
                                      unsigned(h), 32, 0);
            auto channel = [](unsigned long c, int shift) { return double((c >> shift) & 0xff); };
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const double t = double(x) / (w - 1), u = double(y) / (h - 1);
                    auto mix = [&](int shift, double f) {
                        return (unsigned long)(channel(a, shift) + (channel(b, shift) - channel(a, shift)) * f + 0.5);
                    };
                    XPutPixel(im, x, y, mix(16, t) << 16 | mix(8, u) << 8 | mix(0, t));
                }
            }
            GC gc = XCreateGC(dpy, pm, 0, nullptr);
            XPutImage(dpy, pm, gc, im, 0, 0, 0, 0, unsigned(w), unsigned(h));
            XDestroyImage(im);
            XSetWindowBackgroundPixmap(dpy, root, pm);
            XClearWindow(dpy, root);
            if (publish) {
                const unsigned long id = pm;
                XChangeProperty(dpy, root, XInternAtom(dpy, "_XROOTPMAP_ID", False), XA_PIXMAP, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&id), 1);
            }
            XSync(dpy, False);
        } else if (cmd == "hold") {
            std::printf("ready\n");
            std::fflush(stdout);
            char buf[64];
            while (read(0, buf, sizeof buf) > 0) {}
        } else if (cmd == "compositor") {
            const unsigned long rgb = std::strtoul(arg(i), nullptr, 16);
            Window owner = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
            const std::string sel = "_NET_WM_CM_S" + std::to_string(DefaultScreen(dpy));
            XSetSelectionOwner(dpy, XInternAtom(dpy, sel.c_str(), False), owner, CurrentTime);
            xcb_connection_t* c = XGetXCBConnection(dpy);
            auto* r = xcb_composite_get_overlay_window_reply(
                c, xcb_composite_get_overlay_window(c, xcb_window_t(DefaultRootWindow(dpy))), nullptr);
            if (!r) return 1;
            XSetWindowBackground(dpy, r->overlay_win, rgb);
            XClearWindow(dpy, r->overlay_win);
            std::free(r);
            XSync(dpy, False);
        } else if (cmd == "tray") {
            const int x = std::atoi(arg(i)), y = std::atoi(arg(i));
            XSetWindowAttributes a{};
            a.override_redirect = True;
            a.background_pixel = 0x202020;
            Window slot = XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, 22, 22, 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
            XMapRaised(dpy, slot);
            const std::string sel = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(dpy));
            XSetSelectionOwner(dpy, XInternAtom(dpy, sel.c_str(), False), slot, CurrentTime);
            const Atom opcode = XInternAtom(dpy, "_NET_SYSTEM_TRAY_OPCODE", False);
            XSync(dpy, False);
            std::printf("ready\n");
            std::fflush(stdout);
            pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {0, POLLIN, 0}};
            for (;;) {
                while (XPending(dpy)) {
                    XEvent ev;
                    XNextEvent(dpy, &ev);
                    if (ev.type == ClientMessage && ev.xclient.message_type == opcode && ev.xclient.data.l[1] == 0) {
                        const Window item = Window(ev.xclient.data.l[2]);
                        XReparentWindow(dpy, item, slot, 0, 0);
                        XMapRaised(dpy, item);
                        XSync(dpy, False);
                        std::printf("docked %lu\n", item);
                        std::fflush(stdout);
                    }
                }
                poll(fds, 2, -1);
                if (fds[1].revents) {
                    char buf[64];
                    if (read(0, buf, sizeof buf) <= 0) break;
                }
            }
        } else if (cmd == "typing") {
            const int x = std::atoi(arg(i)), y = std::atoi(arg(i));
            const unsigned w = unsigned(std::atoi(arg(i))), h = unsigned(std::atoi(arg(i)));
            Window win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), x, y, w, h, 0, 0, 0xffffff);
            XStoreName(dpy, win, "typing");
            XChangeProperty(dpy, win, XInternAtom(dpy, "_NET_WM_NAME", False), XInternAtom(dpy, "UTF8_STRING", False),
                            8, PropModeReplace, reinterpret_cast<const unsigned char*>("typing"), 6);
            XSelectInput(dpy, win, KeyPressMask);
            XMapRaised(dpy, win);
            // A window manager that is still starting can miss the first map
            // and leave the window unframed: it is mapped again then.
            auto framed = [&] {
                Window root = None, parent = None, *children = nullptr;
                unsigned count = 0;
                XQueryTree(dpy, win, &root, &parent, &children, &count);
                if (children) XFree(children);
                return parent != root;
            };
            for (int tries = 1; tries <= 1000 && !framed(); ++tries) {
                if (tries % 100 == 0) {
                    XUnmapWindow(dpy, win);
                    XMapRaised(dpy, win);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // The window manager maps its frame after the window itself, and
            // may hand the focus on by itself, or not: the focus is set once
            // the window can be seen, until it holds.
            for (int tries = 0; tries < 500; ++tries) {
                XWindowAttributes wa{};
                if (XGetWindowAttributes(dpy, win, &wa) && wa.map_state == IsViewable) {
                    XSetInputFocus(dpy, win, RevertToParent, CurrentTime);
                    Window focus = None;
                    int revert = 0;
                    XGetInputFocus(dpy, &focus, &revert);
                    if (focus == win) break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        } else if (cmd == "grabkey") {
            const KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(arg(i)));
            static bool refused = false;
            XSetErrorHandler([](Display*, XErrorEvent*) {
                refused = true;
                return 0;
            });
            XGrabKey(dpy, code, ControlMask | Mod1Mask, DefaultRootWindow(dpy), True, GrabModeAsync, GrabModeAsync);
            XSync(dpy, False);
            if (refused) {
                std::fprintf(stderr, "xtest-helper: the key is held by another client\n");
                return 3;
            }
        } else if (cmd == "keys") {
            std::printf("ready\n");
            std::fflush(stdout);
            pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {0, POLLIN, 0}};
            for (;;) {
                while (XPending(dpy)) {
                    XEvent ev;
                    XNextEvent(dpy, &ev);
                    if (ev.type != KeyPress) continue;
                    const char* name = XKeysymToString(XLookupKeysym(&ev.xkey, 0));
                    std::printf("key %s %u\n", name ? name : "?", ev.xkey.state);
                    std::fflush(stdout);
                }
                poll(fds, 2, -1);
                if (fds[1].revents) {
                    char buf[64];
                    if (read(0, buf, sizeof buf) <= 0) break;
                }
            }
        } else {
            std::fprintf(stderr, "xtest-helper: unknown command %s\n", cmd.c_str());
            return 2;
        }
    }
    XCloseDisplay(dpy);
    return 0;
}
