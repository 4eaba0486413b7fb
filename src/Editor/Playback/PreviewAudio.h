#pragma once
// The preview's own sounds beside the recording's: background music, click
// sounds, transition whooshes and overlay pops, and the short audition of a
// music track picked while paused.
#include "Audio/AudioLevels.h"
#include "Model/EditorSettings.h"
#include "Timeline/OutputClock.h"

#include <optional>
#include <vector>

namespace vantrel {

class PreviewAudio {
public:
    virtual ~PreviewAudio() = default;

    // Playback starts (or jumps) at source time `at`.
    virtual void start(const EditorSettings& settings, const OutputClock& clock, double at,
                       const std::vector<double>& clicks, const std::optional<AudioLevels>& levels) = 0;
    virtual void stop() = 0;
    // The playhead moved from `from` to `to` (source time) while playing.
    virtual void tick(double from, double to) = 0;
    virtual void audition(MusicTrack track, double volume) = 0;
    virtual void stopAudition() = 0;
    virtual void playWhoosh() = 0;
    virtual void playPop() = 0;
};

// Sounds nothing; the store's audio until a sound engine is attached.
class SilentPreviewAudio final : public PreviewAudio {
public:
    void start(const EditorSettings&, const OutputClock&, double, const std::vector<double>&,
               const std::optional<AudioLevels>&) override {}
    void stop() override {}
    void tick(double, double) override {}
    void audition(MusicTrack, double) override {}
    void stopAudition() override {}
    void playWhoosh() override {}
    void playPop() override {}
};

}  // namespace vantrel
