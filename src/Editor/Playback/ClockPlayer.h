#pragma once
// A player without pictures: it moves through the edit's kept pieces at their
// speeds on a scheduler's clock. The store plays with it until a media player
// is attached, and tests drive it in virtual time.
#include "Editor/Playback/PreviewPlayer.h"
#include "Platform/Core/Scheduler.h"

namespace vantrel {

class ClockPlayer final : public PreviewPlayer {
public:
    explicit ClockPlayer(Scheduler& scheduler) : scheduler_(scheduler) {}

    double currentTime() const override;
    void play(double from, const OutputClock& clock) override;
    void pause() override;
    void seek(double t, bool playing) override;
    void editChanged(const EditorSettings&, const EditorSettings&, const OutputClock& clock, double currentTime,
                     bool playing) override;
    PlayerFrames newestFrames() override { return {}; }

private:
    // Runs on from `sourceTime`, or from the next kept time when it lies in a cut.
    void startAt(double sourceTime);

    Scheduler& scheduler_;
    OutputClock clock_;
    bool playing_ = false;
    double pausedAt_ = 0;   // source time shown while paused
    double outStart_ = 0;   // output time at which the current run began
    double startedAt_ = 0;  // scheduler time at which it began
};

}  // namespace vantrel
