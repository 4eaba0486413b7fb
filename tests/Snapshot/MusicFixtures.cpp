// Writes stand-ins for the recorded music tracks, which are not shipped: one
// short M4A file per track whose raw value begins "cc0-", named by the rest
// of it, alternately a chord of tones and soft noise. Snapshot mode finds them
// through VANTREL_MUSIC_DIR.
//   vantrel-music-fixtures FOLDER
#include "Model/EditorEnums.h"
#include "Platform/Media/M4aWriter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace vantrel;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantrel-music-fixtures FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    constexpr int rate = 48000;
    constexpr int seconds = 4;
    int index = 0;
    for (MusicTrack track : allCases<MusicTrack>()) {
        const std::string raw(rawValue(track));
        if (raw.rfind("cc0-", 0) != 0) continue;
        const bool tone = index++ % 2 == 0;
        std::mt19937 noise{uint32_t(index)};
        std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
        std::vector<float> samples(size_t(rate) * seconds * 2);
        for (size_t i = 0; i < samples.size() / 2; ++i) {
            const double t = double(i) / rate;
            float v;
            if (tone) {
                const double base = 220.0 * (1 + index % 3);
                v = float(0.3 * std::sin(2 * M_PI * base * t) + 0.15 * std::sin(2 * M_PI * base * 1.5 * t) +
                          0.1 * std::sin(2 * M_PI * base * 2 * t));
            } else {
                v = 0.4f * uniform(noise);
            }
            samples[2 * i] = samples[2 * i + 1] = v;
        }
        const auto file = folder / (raw.substr(4) + ".m4a");
        auto writer = M4aWriter::create(file, M4aOptions{rate, 2, 128000});
        if (!writer) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), writer.error().message.c_str());
            return 1;
        }
        if (!writer.value()->write(samples.data(), samples.size() / 2)) {
            std::fprintf(stderr, "%s: cannot write\n", file.c_str());
            return 1;
        }
        if (auto error = writer.value()->finish()) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), error->message.c_str());
            return 1;
        }
    }
    return 0;
}
