#pragma once
// The identifier of a display: 32-bit FNV-1a over its RandR monitor name
// ("DP-1", or "screen" for a server without a monitor list), 0 becoming 1.
// The capture program and the application both name displays by it, so it is
// written once, here, header-only: the capture program includes it without
// linking anything of the application.
#include <cstdint>
#include <string_view>

namespace vantrel {

inline std::uint32_t displayIdentifier(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash == 0 ? 1 : hash;
}

}  // namespace vantrel
