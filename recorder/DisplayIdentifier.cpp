/*
 * Folds a name's bytes into a nonzero 32-bit number; an empty name gives 2166136261.
 */
#include "recorder/DisplayIdentifier.h"

namespace vantrel {

uint32_t displayIdentifier(std::string_view name) {
    uint32_t h = 2166136261u;
    for (const char c : name) {
        h ^= uint8_t(c);
        h *= 16777619u;
    }
    return h == 0 ? 1 : h;
}

}  // namespace vantrel
