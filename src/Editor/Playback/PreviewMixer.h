#pragma once
// The one sound stream of an editor window's preview: the recording's own
// sound (the player's program), the background music and the short effect
// sounds, added together and written to the audio output. The output's count
// of frames heard is the sound's clock, which the player's clock follows. The
// output is started when something needs it and stopped 4 s after it was
// last needed.
//
// The output's thread mixes each block under the lock that the main thread's
// calls take too, so nothing slow happens under it: a skip ahead is made by
// seeking the program's files with the program taken out of the mix, outside
// the lock.
#include "Platform/Audio/AudioOutput.h"
#include "Platform/Core/Scheduler.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace vantrel {

class AudioPlan;
class MusicChunks;

class PreviewMixer {
public:
    static constexpr double kIdleStop = 4.0;
    enum class Voice { click, effect };

    PreviewMixer(Scheduler& scheduler, std::unique_ptr<AudioOutput> output);
    ~PreviewMixer();
    PreviewMixer(const PreviewMixer&) = delete;
    PreviewMixer& operator=(const PreviewMixer&) = delete;

    AudioOutput& output() { return *output_; }
    Scheduler& scheduler() { return scheduler_; }

    // Starts the output when it is not running and re-arms the idle stop;
    // false when the output cannot run.
    bool ensureRunning();
    // While set, the idle stop keeps re-arming (playback is running).
    void setBusy(bool busy) { busy_ = busy; }

    // The recording's sound from now on, replacing what played (none: quiet).
    // Returns a ticket; `runStart(ticket)` then gives the frame of the stream
    // at which the program's first frame is heard, once it was mixed.
    uint64_t setProgram(std::unique_ptr<AudioPlan> program);
    // The stream frame where program `ticket` began; none until it began or
    // when another program has replaced it. Skipped sound moves it back (it
    // may then lie before the stream's first frame).
    std::optional<int64_t> runStart(uint64_t ticket) const;
    // Program `ticket` skips `frames` frames at the next block, so that a
    // sound that began late joins its picture (runStart moves back by them).
    // The program seeks there, whatever the distance, rather than decode
    // what it passes over. One skip at a time: asked again before the last
    // was made, nothing.
    void skipProgram(uint64_t ticket, uint64_t frames);
    // The volumes of the playing program's recorded tracks, from the next
    // block on (AudioPlan::setRecordedVolumes).
    void setProgramVolumes(double micVolume, double systemVolume);

    // The last skip made: the frames skipped, and the frames the program
    // decoded from its files to make it (tests).
    struct SkipMade {
        uint64_t frames = 0;
        uint64_t decoded = 0;
    };
    std::optional<SkipMade> lastSkip() const;
    // The most work the output's thread did in one hold of the lock the main
    // thread's calls take: its processor time, in seconds, without the time
    // it waited for a processor, which is the system's doing (tests).
    double longestHold() const { return longestHold_.load(); }

    // Music from `music`'s frame `fromFrame` on (none: music stops).
    void setMusic(std::shared_ptr<MusicChunks> music, uint64_t fromFrame);
    void setMusicVolume(float volume) { musicVolume_ = volume; }
    float musicVolume() const { return musicVolume_; }
    bool musicPlaying() const;

    // Plays a mono sound once at `gain`; sounds of a voice overlap.
    void play(Voice voice, std::shared_ptr<const std::vector<float>> samples, float gain);
    // Silences every sound of a voice.
    void stopVoice(Voice voice);

    // Frames mixed so far (the same count as the output's rendered frames).
    uint64_t mixedFrames() const { return mixed_.load(); }

private:
    void render(float* out, size_t frames);
    void skipAhead();
    void scheduleIdleStop();

    struct Shot {
        Voice voice;
        std::shared_ptr<const std::vector<float>> samples;
        float gain;
        size_t position = 0;
    };

    Scheduler& scheduler_;
    std::unique_ptr<AudioOutput> output_;
    TaskHandle idleStop_;
    std::atomic<bool> busy_{false};
    std::atomic<float> musicVolume_{1};
    std::atomic<uint64_t> mixed_{0};

    mutable std::mutex mutex_;  // held while a block is mixed
    std::atomic<double> longestHold_{0};
    std::unique_ptr<AudioPlan> program_;  // none while it seeks
    bool programPending_ = false;
    std::optional<std::pair<double, double>> programVolumes_;  // for the next block
    // Where the program began, under a lock of its own: the display thread
    // reads it for every frame and must not wait for a block being mixed.
    mutable std::mutex startMutex_;
    uint64_t programTicket_ = 0;
    std::optional<int64_t> programStart_;
    uint64_t programSkip_ = 0;  // frames to skip at the next block
    std::optional<SkipMade> lastSkip_;
    std::shared_ptr<MusicChunks> music_;
    uint64_t musicFrame_ = 0;
    std::vector<Shot> shots_;
    std::vector<float> scratch_, musicL_, musicR_;
};

}  // namespace vantrel
