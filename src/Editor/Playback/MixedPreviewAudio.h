#pragma once
// The preview's own sounds played into the preview's sound stream: music
// from the output position of the playhead (rendered in chunks), lowered
// while somebody speaks, click sounds at the recorded click times, the whoosh
// at cut joins and the pop at overlay entrances, and the audition of a music
// track picked while paused. Driven by the store on the main thread.
#include "Editor/Playback/PreviewAudio.h"
#include "Platform/Core/Scheduler.h"

#include <memory>
#include <vector>

namespace vantrel {

class MusicChunks;
class PreviewMixer;

class MixedPreviewAudio final : public PreviewAudio {
public:
    static constexpr float kClickGain = 0.35f, kEffectGain = 0.4f;
    static constexpr float kDuckedLevel = 0.28f;
    static constexpr float kEaseDown = 0.45f, kEaseUp = 0.06f;
    static constexpr double kAuditionSeconds = 4, kAuditionStop = 2.5;

    explicit MixedPreviewAudio(std::shared_ptr<PreviewMixer> mixer);
    ~MixedPreviewAudio() override;

    void start(const EditorSettings& settings, const OutputClock& clock, double at, const std::vector<double>& clicks,
               const std::optional<AudioLevels>& levels) override;
    void stop() override;
    void tick(double from, double to) override;
    void audition(MusicTrack track, double volume) override;
    void stopAudition() override;
    void playWhoosh() override;
    void playPop() override;

    // For tests: whether music ducking is on for this run, the music voice's
    // volume now, and the music of the last run.
    bool ducking() const { return ducking_; }
    float musicVolume() const;
    const std::shared_ptr<MusicChunks>& music() const { return music_; }
    int clicksSounded() const { return clicksSounded_; }

private:
    bool ensureRunning();

    std::shared_ptr<PreviewMixer> mixer_;
    std::shared_ptr<const std::vector<float>> click_, whoosh_, pop_;
    std::optional<AudioLevels> levels_;
    bool ducking_ = false;
    float duckThreshold_ = 0;
    float musicBase_ = 0;
    std::vector<double> clicks_;
    bool clickSounds_ = false;
    std::shared_ptr<MusicChunks> music_;
    TaskHandle auditionStop_;
    int clicksSounded_ = 0;
};

}  // namespace vantrel
