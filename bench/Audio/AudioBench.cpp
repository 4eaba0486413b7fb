// Times the music synthesiser (as a multiple of real time) and the loudness
// measurement of one file (wall seconds), for bench/scripts/audio.sh.
//   audio_bench synth SECONDS      one render of every synthesised song at 48 kHz
//   audio_bench loudness FILE      AudioLevels::measure of FILE
#include "Audio/AudioLevels.h"
#include "Audio/MusicSynth.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace vantrel;
using Clock = std::chrono::steady_clock;

static double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "synth") == 0) {
        double seconds = std::atof(argv[2]);
        const MusicTrack songs[] = {MusicTrack::energyKick, MusicTrack::popSpark,  MusicTrack::lofiTap,
                                    MusicTrack::nightDrive, MusicTrack::oceanWash, MusicTrack::trapBounce,
                                    MusicTrack::pianoKeys};
        double total = 0;
        for (MusicTrack t : songs) {
            auto t0 = Clock::now();
            auto out = MusicSynth::render(t, seconds, 48000);
            double dt = secondsSince(t0);
            if (!out) return 1;
            total += dt;
            std::printf("synth %-12s %.1fx real time\n", std::string(rawValue(t)).c_str(), seconds / dt);
        }
        std::printf("synth_realtime_multiple=%.1f\n", seconds * 7 / total);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "loudness") == 0) {
        auto t0 = Clock::now();
        auto levels = AudioLevels::measure(argv[2]);
        double dt = secondsSince(t0);
        if (!levels) return 1;
        std::printf("loudness_levels=%zu\nloudness_seconds=%.3f\n", levels->db.size(), dt);
        return 0;
    }
    std::fprintf(stderr, "usage: audio_bench synth SECONDS | loudness FILE\n");
    return 2;
}
