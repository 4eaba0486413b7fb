#pragma once
// The noise of the effect sounds and of the synthesised music: a 32-bit linear
// congruential generator, so every render of a sound is the same to the sample.
#include <cstdint>

namespace vantrel::detail {

struct NoiseGenerator {
    uint32_t state;
    // The next value, spread evenly over [-1, 1].
    double next() {
        state = state * 1664525u + 1013904223u;
        return 2.0 * double(state) / 4294967295.0 - 1.0;
    }
};

}  // namespace vantrel::detail
