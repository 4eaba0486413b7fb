#pragma once

#include <cstdint>
#include <string_view>

namespace vantrel {

/// The display identifier of a RandR monitor: 32-bit FNV-1a over its name ("DP-1",
/// or "screen" for a server without a monitor list); 0 becomes 1. The
/// application computes the same from the same names.
uint32_t displayIdentifier(std::string_view name);

}  // namespace vantrel
