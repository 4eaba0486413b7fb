#pragma once

#include "recorder/CaptureScreen.h"
#include "recorder/FrameSource.h"

struct xcb_connection_t;

namespace vantrel {

/// The plain grab: the area of the root window through a shared-memory segment
/// (about 0.3 ms for 1080p), with the pointer's picture drawn in when asked.
class ShmFrameSource final : public FrameSource {
public:
    /// Check `ok()` after construction; `error()` says why it failed.
    ShmFrameSource(const CaptureArea& area, bool drawsCursor);
    ~ShmFrameSource() override;

    bool ok() const { return ok_; }
    bool grab(FrameView& frame) override;
    std::string error() const override { return error_; }

private:
    void drawCursor();

    CaptureArea area_;
    bool drawsCursor_{};
    bool ok_{};
    std::string error_;
    xcb_connection_t* conn_{};
    uint32_t root_{};
    ShmSegment shm_;
    int stride_{};
};

}  // namespace vantrel
