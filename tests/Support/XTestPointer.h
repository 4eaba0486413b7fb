#pragma once
// The private X server's pointer, driven through XTest: moves and clicks that
// the capture program sees as real input.
#include "CaptureEnvironment.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vantrel::test {

class XTestPointer {
public:
    XTestPointer() : dpy_(XOpenDisplay(CaptureEnvironment::get().display().c_str())) {}
    ~XTestPointer() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;
    bool ok() const { return dpy_ != nullptr; }
    // Host-clock time at which the server had the move.
    double move(int x, int y) {
        XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
        XSync(dpy_, False);
        return hostNow();
    }
    double click() {
        XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
        XSync(dpy_, False);
        return hostNow();
    }

private:
    Display* dpy_;
};

}  // namespace vantrel::test
