// Times the movie reader over a whole movie, the way an export or a playing
// preview uses it: every frame in order at full size.
//   media_bench grab MOVIE    FrameGrabber::frameAt at the middle of every frame
//   media_bench next MOVIE    MovieReader::nextFrame until the end
// Prints "<mode>_ms=<wall time> frames=<count>".
#include "Platform/Media/FrameGrabber.h"

#include <chrono>
#include <cstdio>
#include <cstring>

using namespace vantrel;

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "grab") && std::strcmp(argv[1], "next"))) {
        std::fprintf(stderr, "usage: media_bench grab|next MOVIE\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    long frames = 0;
    if (!std::strcmp(argv[1], "grab")) {
        auto grabber = FrameGrabber::open(argv[2]);
        if (!grabber) {
            std::fprintf(stderr, "%s\n", grabber.error().message.c_str());
            return 1;
        }
        const VideoInfo info = grabber.value()->videoInfo();
        const long count = info.frameCount > 0 ? info.frameCount : static_cast<long>(info.duration * info.fps);
        for (long n = 0; n < count; ++n)
            if (grabber.value()->frameAt((n + 0.5) / info.fps)) ++frames;
    } else {
        auto reader = MovieReader::open(argv[2]);
        if (!reader) {
            std::fprintf(stderr, "%s\n", reader.error().message.c_str());
            return 1;
        }
        while (reader.value()->nextFrame()) ++frames;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s_ms=%.1f frames=%ld\n", argv[1], ms, frames);
    return 0;
}
