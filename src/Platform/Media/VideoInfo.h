#pragma once
// What a movie's video stream is, as the reader found it.
#include <cstdint>
#include <string>

namespace vantrel {

// The YCbCr matrix a stream was encoded with.
enum class ColorMatrix { bt601, bt709, smpte240m, bt2020, fcc };

struct VideoInfo {
    int width = 0, height = 0;                // upright picture size (after rotation)
    int codedWidth = 0, codedHeight = 0;      // size of the decoded picture before rotation
    double duration = 0;                      // seconds; the stream's, else the container's
    double fps = 0;                           // average frame rate (0 when unknown)
    int timeBaseNum = 0, timeBaseDen = 1;     // the stream's time base
    double startTime = 0;                     // presentation time of the stream's start, seconds
    int64_t frameCount = 0;                   // frames the container declares (0 when unknown)
    int rotation = 0;                         // clockwise degrees (0, 90, 180, 270) a player turns the picture
    ColorMatrix matrix = ColorMatrix::bt709;  // the stream's own, or the usual one for its size
    bool fullRange = false;                   // true for full-range (0-255) YCbCr
    bool hasAlpha = false;                    // the picture carries transparency
    bool hasAudio = false;                    // the file also holds an audio stream
    std::string codec;                        // decoder name, e.g. "h264"
};

}  // namespace vantrel
