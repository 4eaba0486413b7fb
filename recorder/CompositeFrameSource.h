#pragma once
// The picture of the recorded area with the windows of one process (the
// application's own) left out, and what lies beneath them recovered.
//
// All top-level windows are redirected (automatically, so the screen still
// shows them as usual) and so keep their whole contents even where covered.
// Each frame is the screen read through shared memory; where a window of the
// left-out process lies, that part is rebuilt on the server from the root's
// wallpaper (where none is published, the colours around the part carried
// across it) and the other windows, bottom to top (translucent ones blended
// over what lies beneath where a compositing manager blends them too), and
// read over it. A compositing manager's overlay window, which shows everything
// including the left-out windows, is no source.
#include "recorder/CaptureScreen.h"
#include "recorder/FrameSource.h"

#include <string>
#include <unordered_map>
#include <vector>

struct xcb_connection_t;

namespace vantrel {

class CompositeFrameSource final : public FrameSource {
public:
    explicit CompositeFrameSource(const CaptureArea& area);
    ~CompositeFrameSource() override;

    // False when the server lacks Composite or shared memory; `error()` says which.
    bool ok() const { return ok_; }
    bool grab(FrameView& frame) override;
    std::string error() const override { return error_; }

private:
    struct WindowInfo;
    pid_t ownerOf(uint32_t window);

    CaptureArea area_;
    bool ok_ = false;
    std::string error_;
    xcb_connection_t* conn_ = nullptr;
    uint32_t root_ = 0;
    uint8_t rootDepth_ = 0;
    uint32_t canvas_ = 0;                                    // server-side pixmap the left-out parts are rebuilt in
    uint32_t canvasPic_ = 0;                                 // its Render picture, clipped to the left-out windows
    uint32_t repairGc_ = 0;                                  // the same clip for plain copies
    std::unordered_map<uint32_t, uint32_t> formatOfVisual_;  // visual → Render format
    std::unordered_map<uint32_t, bool> formatHasAlpha_;
    uint32_t cmSelection_ = 0, cmOwner_ = 0, overlay_ = 0;
    ShmSegment frame_, repair_;  // the frame, and the rebuilt parts on their way into it
    bool haveRes_ = false;
    uint32_t wmPidAtom_ = 0, rootPixmapAtom_ = 0;
    std::unordered_map<uint32_t, pid_t> owners_;  // window → process (0: unknown)
};

}  // namespace vantrel
