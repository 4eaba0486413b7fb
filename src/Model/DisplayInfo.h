#pragma once
// The displays that can be recorded, for the display picker before a take.
// On X11 a display is a RandR monitor; its identifier is worked out from the
// monitor's name the same way the capture program does, so that the chosen
// identifier names the same monitor on both sides.
#include "Platform/Base/DisplayIdentifier.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct DisplayInfo {
    int index{};                // position in the list, from 0
    std::uint32_t displayID{};  // see displayIdentifier()
    // The monitor's rectangle in X pixels from the top-left of the X screen.
    double x{};
    double y{};
    double width{};
    double height{};
    double scaleFactor{1};
    std::string label;  // "Main display", "Display 2", ...

    std::uint32_t id() const { return displayID; }
    bool operator==(const DisplayInfo&) const = default;

    // One entry per active RandR monitor of the X server named by $DISPLAY,
    // the primary monitor first, then the others in the server's order. When
    // the server has no RandR monitors the whole X screen is one display named
    // "screen". Without an X server the list is empty.
    static std::vector<DisplayInfo> list();

    // A monitor as the server reports it, before ordering and labelling.
    struct Monitor {
        std::string name;  // the monitor's atom name, e.g. "DP-1" or "screen"
        bool primary{false};
        int x{}, y{}, width{}, height{};
    };
    // Orders the monitors (primary first, else the server's order) and labels them.
    static std::vector<DisplayInfo> fromMonitors(const std::vector<Monitor>& monitors);
};

}  // namespace vantrel
