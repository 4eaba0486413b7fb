// Times the two slow analyses of a recording on all processors:
//   speech_bench recognize FILE        recognition of FILE's sound
//   speech_bench motion FILE SECONDS   screen motion of the first SECONDS of FILE
// Each prints its wall time, the media length and their ratio.
#include "AI/Captioner.h"
#include "AI/ScreenMotion.h"
#include "Platform/Media/AudioDecoder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using namespace vantrel;

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

int recognize(const std::string& file) {
    auto audio = AudioDecoder::open(file);
    if (!audio) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 1;
    }
    const double length = audio.value()->info().duration;
    const double start = now();
    const auto words = Captioner::transcribeWords(file, nullptr, {});
    const double took = now() - start;
    std::printf("recognition: %zu words in %.1f s of audio, %.2f s on %u threads (%.1fx real time)\n", words.size(),
                length, took, std::thread::hardware_concurrency(), length / took);
    std::printf("speech_rtf=%.4f\n", took / length);
    return 0;
}

int motion(const std::string& file, double seconds) {
    const double start = now();
    const auto m = ScreenMotion::measure(file, seconds);
    const double took = now() - start;
    std::printf("screen motion: %zu samples of %.0f s of video in %.2f s (moving share %.2f)\n",
                m ? m->perSecond.size() : 0, seconds, took, m ? m->movingShare() : 0.0);
    std::printf("motion_seconds=%.2f\n", took);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "recognize" && argc == 3) return recognize(argv[2]);
    if (mode == "motion" && argc == 4) return motion(argv[2], std::atof(argv[3]));
    std::fprintf(stderr, "usage: speech_bench recognize FILE | motion FILE SECONDS\n");
    return 2;
}
