// A movie from a recording folder, read as export and preview read it: at its
// own size, frame by frame, and again after a seek.
#include "FuzzInput.h"
#include "Platform/Media/MovieReader.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = fuzz::writeInput(data, size, "movie");
    auto opened = MovieReader::open(file.string());
    if (!opened) return 0;
    MovieReader& reader = **opened;
    for (int i = 0; i < 4; ++i) {
        auto frame = reader.nextFrame();
        if (!frame) break;
        FUZZ_CHECK(!frame->image.isNull());
    }
    if (reader.seek(reader.videoInfo().duration / 2)) {
        auto frame = reader.nextFrame();
        FUZZ_CHECK(!frame || !frame->image.isNull());
    }
    return 0;
}
