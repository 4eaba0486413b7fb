#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

namespace vantrel {

/// The part of the X screen that is recorded, in X pixels from the screen's top left.
struct CaptureArea {
    std::string xDisplay;  // the DISPLAY name to connect to
    int x{}, y{}, width{}, height{};
    /// Windows of this process are left out when set (VANTREL_EXCLUDE_PID).
    pid_t excludePid{};
    bool excludePidSet{};
};

/// One grabbed picture: 32-bit pixels, bytes B, G, R, X in memory (X's
/// TrueColor layout on little-endian machines), rows `stride` bytes apart.
struct FrameView {
    const uint8_t* data{};
    int stride{};
    int width{};
    int height{};
};

/// Where the recorder core gets its frames. `grab` is called on the capture
/// thread only, once per frame slot.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    /// Grabs the current picture of the area into `frame`, valid until the next
    /// grab. False when the grab failed; `error` then says why.
    virtual bool grab(FrameView& frame) = 0;
    virtual std::string error() const { return {}; }
};

/// A source that leaves the windows of `area.excludePid` out of the picture;
/// nullptr when that cannot be done here (the plain grab is used then).
std::unique_ptr<FrameSource> makeExclusionFrameSource(const CaptureArea& area);

}  // namespace vantrel
