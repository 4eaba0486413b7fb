#pragma once
// Writes a looping animated GIF at 15 frames a second, every frame on one
// palette made from sample pictures of the whole animation. One palette lets
// the encoder keep the unchanged parts of a frame transparent, which is most
// of a screen recording, and costs a fraction of a palette per frame.
//
// The file is written beside the destination and takes its name only in
// finish(): a failed or dropped encoder leaves whatever stood there as it was.
#include <QImage>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace vantrel {

class GifEncoder {
public:
    static constexpr int kRate = 15;

    // Opens the file beside `destination` for pictures of width x height;
    // nothing when it cannot be made.
    static std::unique_ptr<GifEncoder> open(const std::filesystem::path& destination, int width, int height,
                                            const std::string& partialPrefix = ".vantrel-export-");
    ~GifEncoder();
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;

    // Pictures (Format_RGB32 or ARGB32, the movie's size) the palette is made
    // from; false when one cannot be taken.
    bool addPaletteSample(const QImage& picture);
    // Makes the palette from the samples; false when there were none or it
    // cannot be made (paletteFailed() tells which).
    bool makePalette();
    bool paletteFailed() const { return paletteFailed_; }

    // The next frame, shown for 1/15 s; false when it cannot be written.
    bool addFrame(const QImage& picture);
    int64_t framesAdded() const { return frames_; }

    // Writes the rest and gives the file the destination's name.
    bool finish();

    struct Impl;

private:
    explicit GifEncoder(std::unique_ptr<Impl> d);
    std::unique_ptr<Impl> d_;
    bool paletteFailed_ = false;
    int64_t frames_ = 0;
};

}  // namespace vantrel
