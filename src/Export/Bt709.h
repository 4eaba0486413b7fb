#pragma once
// Composed canvases (32-bit B, G, R, X pixels, as QImage::Format_RGB32 lies in
// memory) to the encoder's 4:2:0 planes with the ITU-R BT.709 matrix in video
// range, the colours the movie is tagged with. The media layer's converter only
// converts to YCbCr with the BT.601 matrix, which would shift every saturated
// colour of a movie tagged BT.709.
#include <cstdint>

namespace vantrel::Bt709 {

// Which code converts: the widest the processor has, or a narrower one (for
// tests; every path gives the same bytes).
enum class Path { best, sse41, plain };

// Width and height must be even; each chroma sample is the mean of its 2 x 2
// block of pixels.
void bgrxToI420(const uint8_t* src, int srcStride, uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v,
                int vStride, int width, int height, Path path = Path::best);

}  // namespace vantrel::Bt709
