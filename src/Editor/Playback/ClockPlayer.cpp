/*
 * Derives the position from elapsed scheduler time instead of counting ticks: output time runs on
 * from the start of the run and is mapped back to source time through the clock.
 */
#include "Editor/Playback/ClockPlayer.h"

namespace vantrel {

double ClockPlayer::currentTime() const {
    if (!playing_) return pausedAt_;
    return clock_.sourceForOutput(outStart_ + (scheduler_.now() - startedAt_));
}

void ClockPlayer::startAt(double sourceTime) {
    outStart_ = clock_.outputAtOrAfter(sourceTime);
    startedAt_ = scheduler_.now();
}

void ClockPlayer::play(double from, const OutputClock& clock) {
    clock_ = clock;
    playing_ = true;
    startAt(from);
}

void ClockPlayer::pause() {
    // Read before the flag is cleared, since currentTime() would otherwise return the previous
    // pausedAt_.
    if (playing_) pausedAt_ = currentTime();
    playing_ = false;
}

void ClockPlayer::seek(double t, bool playing) {
    pausedAt_ = t;
    playing_ = playing;
    if (playing) startAt(t);
}

void ClockPlayer::editChanged(const EditorSettings&, const EditorSettings&, const OutputClock& clock,
                              double currentTime, bool playing) {
    if (clock == clock_) return;
    clock_ = clock;
    if (playing) startAt(currentTime);
}

}  // namespace vantrel
