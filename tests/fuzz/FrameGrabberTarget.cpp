// A movie from a recording folder, asked for single frames as the thumbnails
// and the paused editor ask: small, at a few times, backwards too.
#include "FuzzInput.h"
#include "Platform/Media/FrameGrabber.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = fuzz::writeInput(data, size, "movie");
    FrameOutput thumbnail;
    thumbnail.size = QSize(160, 90);
    auto opened = FrameGrabber::open(file.string(), thumbnail);
    if (!opened) return 0;
    FrameGrabber& grabber = **opened;
    const double duration = grabber.videoInfo().duration;
    for (double t : {0.0, duration / 2, 0.1, duration + 1}) {
        auto frame = grabber.frameAt(t);
        if (!frame) break;
        FUZZ_CHECK(frame->image.size() == thumbnail.size);
    }
    return 0;
}
