#pragma once
// A piece of stereo music of known length, handed out block by block, so that
// music for an export of any length can be written without holding it all.
#include <cstddef>
#include <cstdint>

namespace vantrel::detail {

class MusicStream {
public:
    virtual ~MusicStream() = default;
    uint64_t frameCount() const { return frames_; }
    // Writes the next `n` frames (no more than remain).
    virtual void generate(float* left, float* right, size_t n) = 0;

protected:
    uint64_t frames_ = 1;
};

}  // namespace vantrel::detail
