#pragma once
// The whole sound of an MP4 export, prepared before the movie is written: the
// voice and the recording's other sound cut and re-timed by the output clock
// (pitch kept where the edit speeds up), click and transition-sound tracks,
// and background music lowered while somebody speaks. The plan then streams
// the mix as 48 kHz stereo, a block at a time, so memory does not grow with
// the length of the recording.
#include "Audio/AudioLevels.h"
#include "Audio/AudioMix.h"
#include "Model/EditorSettings.h"
#include "Model/VantrelMeta.h"
#include "Timeline/OutputClock.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class OpenAudioFiles;

class AudioPlan {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    enum class TrackKind { voice, recording, clicks, transitions, music };
    // What the plan mixes, in the order the tracks were added.
    struct Track {
        TrackKind kind;
        float volume;                       // at time zero, or as last set
        std::vector<AudioMix::Ramp> ramps;  // music ducking; empty for every other track
        bool operator==(const Track&) const = default;
    };

    ~AudioPlan();
    AudioPlan(const AudioPlan&) = delete;
    AudioPlan& operator=(const AudioPlan&) = delete;

    const std::vector<Track>& tracks() const { return tracks_; }
    // Length of the mix in frames: the longest track.
    uint64_t frameCount() const { return frames_; }

    // The next frames of the mix, interleaved stereo, at most `maxFrames`;
    // 0 at the end. The tracks add up and are clipped to full scale; the
    // levelled voice has already been kept under -1 dBFS by a peak limiter.
    size_t read(int16_t* interleaved, size_t maxFrames);
    size_t readFloat(float* interleaved, size_t maxFrames);

    // The frame the next read starts at.
    uint64_t position() const { return position_; }
    // Goes on from frame `frame` (at most the end) as a read that got there
    // would, sample for sample: the recorded tracks seek in their files
    // rather than decode what is passed over. Only a sped-up piece's tempo
    // filter and a levelled voice's limiter start afresh there, as at the
    // start of the mix. Not safe while another thread reads.
    void seek(uint64_t frame);
    // Frames the recorded tracks have decoded from their files so far.
    uint64_t decodedFrames() const;

    // Sets the recorded tracks' volumes from here on as the build chose them:
    // the voice at `micVolume` (times its levelling gain) when a microphone
    // file was named, the screen's own sound beside it at `systemVolume`; the
    // screen's sound as the only voice of a take without a microphone file
    // stays as recorded. Not safe while another thread reads.
    void setRecordedVolumes(double micVolume, double systemVolume);

    struct Source;  // one track's streaming reader

private:
    AudioPlan();
    friend struct AudioBuilder;
    std::vector<Track> tracks_;
    std::vector<std::unique_ptr<Source>> sources_;
    uint64_t frames_ = 0;
    uint64_t position_ = 0;
    bool voiceTakesMicVolume_ = false;  // a microphone file was named
    float voiceLevelling_ = 1;          // the loudness gain of a levelled voice
    std::vector<float> left_, right_, scratchL_, scratchR_;
};

struct AudioBuild {
    std::unique_ptr<AudioPlan> plan;    // none: the export has no sound
    std::vector<std::string> warnings;  // e.g. music that could not be used
};

// Prepares the export's sound. Throws VantrelError: 60 or 61 when the click or
// transition-sound track cannot be written, 17 "Could not prepare the audio"
// when a recorded track cannot be read. The temporary tracks
// ("vantrel-clicks-", "vantrel-sfx-", "vantrel-music-" in the system's
// temporary folder) never outlive the call: they are open in the plan and
// already removed from the folder, whatever the outcome.
// With `files`, the recorded tracks open their files through it and hand
// them back when the plan ends (a preview that builds a plan at every Play).
AudioBuild buildAudio(const std::filesystem::path& videoURL, const std::optional<std::filesystem::path>& micURL,
                      const VantrelMeta& meta, const EditorSettings& settings, const OutputClock& clock,
                      const std::shared_ptr<OpenAudioFiles>& files = nullptr);

// Volume ramps that lower music of volume `vol` to 0.28 x `vol` while the
// loudness track shows speech (above floor + 0.35 x (speech - floor)) and bring
// it back 0.35 s after speech stops; scanned every 0.05 s of output time.
std::vector<AudioMix::Ramp> duckingRamps(const AudioLevels& levels, float vol, const OutputClock& clock);

}  // namespace vantrel
