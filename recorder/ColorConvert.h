#pragma once

#include <cstdint>

namespace vantrel {

/// 32-bit B, G, R, X pixels to I420 with BT.709 coefficients in limited (video)
/// range, the colours the movie is tagged with. Width and height must be even.
void bgrxToI420Bt709(const uint8_t* src, int srcStride, uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v,
                     int vStride, int width, int height);

}  // namespace vantrel
