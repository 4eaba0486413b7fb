#pragma once
// The loudness track of a recording: one level in dB for every 20 ms of its
// sound, measured once and then read by the mix (levelling, ducking), the
// preview, the AI editing and snapshot mode.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace vantrel {

struct AudioLevels {
    // Element i is the level of the sound from 0.02 i to 0.02 (i + 1) s after
    // the start of the file's audio, in dB of full scale; -90 is silence.
    std::vector<float> db;

    bool operator==(const AudioLevels&) const = default;

    // Reads the file's first audio track at 16 kHz mono. Nothing when the file
    // cannot be read or has no audio track; a track that yields no samples
    // gives an empty list. Synchronous: run it off the main thread.
    static std::optional<AudioLevels> measure(const std::filesystem::path& url);

    // The level at `t` seconds on the file's own time line; -90 outside the
    // track and for a time that is not a finite number.
    float level(double t) const;

    // (room noise floor, typical speaking level) in dB: the 10th and 90th
    // percentile of the levels above -89, or (-60, -20) when there are none.
    std::pair<float, float> floorAndSpeech() const;
};

void to_json(nlohmann::json&, const AudioLevels&);
void from_json(const nlohmann::json&, AudioLevels&);  // throws when "db" is missing

namespace detail {
// Folds 16 kHz mono samples into 20 ms levels; the measure's inner loop, kept
// apart so it can be fed from any source. Carries a partial window across calls.
class LevelAccumulator {
public:
    void add(const float* samples, size_t count);
    std::vector<float>& levels() { return levels_; }

private:
    std::vector<float> levels_;
    float sum_ = 0;
    int count_ = 0;
};
}  // namespace detail

}  // namespace vantrel
