#pragma once

#include "src/Platform/Base/DisplayIdentifier.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct xcb_connection_t;

namespace vantrel {

/// One display that can be recorded: a RandR monitor (or the whole X screen).
struct MonitorInfo {
    std::string name;      // the monitor's atom name, or "screen"
    uint32_t displayID{};  // FNV-1a of the name
    int x{}, y{}, width{}, height{};
    bool primary{};
};

/// An open connection to the X server.
class X11Connection {
public:
    enum class Failure { none, noDisplay, refused };

    /// Connects to `name` (the DISPLAY variable when empty).
    explicit X11Connection(const std::string& name = {});
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    bool ok() const { return conn_ != nullptr; }
    Failure failure() const { return failure_; }
    const std::string& errorText() const { return errorText_; }
    xcb_connection_t* get() const { return conn_; }
    int screenNumber() const { return screen_; }
    const std::string& displayName() const { return displayName_; }

    /// Active RandR monitors, the primary first; the whole screen as "screen"
    /// when the server has no monitor list.
    std::vector<MonitorInfo> monitors() const;

    bool hasShm() const;
    bool hasXFixes() const;
    bool hasXInput2() const;

private:
    xcb_connection_t* conn_{};
    int screen_{};
    Failure failure_{Failure::none};
    std::string errorText_;
    std::string displayName_;
};

}  // namespace vantrel
