// Times the music synthesiser (as a multiple of real time) and the loudness
// measurement of one file (wall seconds), for bench/scripts/audio.sh.
//   audio_bench synth SECONDS      one render of every synthesised song at 48 kHz
//   audio_bench loudness FILE      AudioLevels::measure of FILE
//   audio_bench mix FILE SECONDS   the export mix of the first SECONDS of FILE with
//                                  cuts, a sped-up range, clicks and ducked music:
//                                  wall time and peak memory
#include "Audio/AudioLevels.h"
#include "Audio/AudioPlan.h"
#include "Audio/MusicSynth.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace vantrel;
using Clock = std::chrono::steady_clock;

static double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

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
    if (argc == 4 && std::strcmp(argv[1], "mix") == 0) {
        double seconds = std::atof(argv[3]);
        VantrelMeta meta;
        meta.hasAudio = true;
        for (double t = 0.5; t < seconds; t += 2) meta.clickTimestamps.push_back(t);
        EditorSettings settings;
        settings.loudnessNormalize = true;
        settings.clickSoundsEnabled = true;
        settings.musicTrack = MusicTrack::energyKick;
        settings.musicDucking = true;
        // Keep 9 s of every 10, and play one stretch of every minute twice as fast.
        std::vector<TimeRange> keep;
        for (double t = 0; t < seconds; t += 10) keep.push_back({t, std::min(t + 9, seconds)});
        std::vector<SpeedRange> fast;
        for (double t = 20; t + 10 < seconds; t += 60) fast.push_back({"f", t, t + 10, 2});
        auto clock = OutputClock::make(keep, 1, fast);
        auto t0 = Clock::now();
        auto build = buildAudio(argv[2], std::nullopt, meta, settings, clock);
        if (!build.plan) return 1;
        std::vector<int16_t> pcm(4096 * 2);
        uint64_t frames = 0;
        while (size_t n = build.plan->read(pcm.data(), 4096)) frames += n;
        double dt = secondsSince(t0);
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        std::printf("mix_of_%.0f_s: %.1f s of output in %.2f s, peak memory %.0f MB\n", seconds, double(frames) / 48000,
                    dt, double(ru.ru_maxrss) / 1024);
        return 0;
    }
    std::fprintf(stderr, "usage: audio_bench synth SECONDS | loudness FILE | mix FILE SECONDS\n");
    return 2;
}
