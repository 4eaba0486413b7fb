#pragma once
// The sound functions of a mix shared by export, preview and snapshot mode:
// the three effect sounds, the transition sounds of an edit, click and event
// tracks written to files, and the gain that levels a voice. No state is kept:
// every result depends only on the arguments.
#include "Audio/AudioLevels.h"
#include "Audio/FloatAudioFile.h"

#include <filesystem>
#include <vector>

namespace vantrel {

struct OutputClock;
struct OverlayItem;

namespace AudioMix {

// One sound placed on a track: its first sample plays at `time` (output
// seconds); every sample is multiplied by `gain` when mixed.
struct Event {
    double time{};
    std::vector<float> samples;
    float gain{};
    bool operator==(const Event&) const = default;
};

// One volume ramp of a mix track, from `from` at output time `at` to `to`
// `seconds` later.
struct Ramp {
    double at{};
    double seconds{};
    float from{};
    float to{};
    bool operator==(const Ramp&) const = default;
};

// Error codes of the two track writers (domain "Vantrel"); the music writer
// uses the event writer's code as well.
inline constexpr int kClickTrackError = 60;
inline constexpr int kEventTrackError = 61;

std::vector<float> clickSamples(double sampleRate);   // 35 ms mouse click
std::vector<float> whooshSamples(double sampleRate);  // 0.45 s whoosh for cut joins, peak 0.9
std::vector<float> popSamples(double sampleRate);     // 0.12 s pop for overlay entrances, peak 0.9

// Scales `samples` so that their largest magnitude is `target`; silence and an
// empty list come back unchanged.
std::vector<float> normalized(std::vector<float> samples, float target);

// Linear gain that brings the speech level of `levels` to `targetDb` while the
// loudest 20 ms stays at or below -1 dB; between -8 and +14 dB, and 1 when no
// speech stands out of the room noise. Single loud samples (a plosive, a click)
// do not lower it: the mix's peak limiter keeps them from clipping.
float loudnessGain(const AudioLevels& levels, float targetDb);

// The whooshes of the cut joins (0.08 s ahead of each join) and the pops of
// overlay entrances of an edit, at output times, sorted, thinned to at least
// 0.6 s apart, each at gain 0.4. Chapter bars and overlays that start inside a
// cut make no pop.
std::vector<Event> transitionEvents(const OutputClock& clock, const std::vector<OverlayItem>& overlays,
                                    double sampleRate);

// Mono float tracks of max(1, ceil(duration x rate)) frames with the sounds
// added (and clipped to -1...1) at their times; times that are negative, not
// finite or past the end are skipped. Written in chunks, so the length of the
// track does not decide the memory used. Throw VantrelError 60 (clicks) or 61
// (events) on bad arguments or when the file cannot be written.
void writeClickTrack(const std::filesystem::path& to, double duration, const std::vector<double>& clickTimes,
                     double sampleRate);
void writeEventTrack(const std::filesystem::path& to, double duration, const std::vector<Event>& events,
                     double sampleRate);

}  // namespace AudioMix
}  // namespace vantrel
