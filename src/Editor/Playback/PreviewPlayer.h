#pragma once
// What the editor store asks of the player behind its live preview. The
// store decides where playback starts, stops and jumps (its playhead is
// always source time); the player shows and sounds the recording there, in
// whatever way it plays the edit (the recording itself, or only the kept
// pieces back to back at their speeds).
#include "Editor/Playback/PlayerFrame.h"
#include "Model/EditorSettings.h"
#include "Timeline/OutputClock.h"

namespace vantrel {

class PreviewPlayer {
public:
    virtual ~PreviewPlayer() = default;

    // The source time the player shows now; read by the playback tick.
    virtual double currentTime() const = 0;
    // Starts playing the edit described by `clock` from source time `from`,
    // which the store has already moved onto kept time.
    virtual void play(double from, const OutputClock& clock) = 0;
    virtual void pause() = 0;
    // Shows source time `t` exactly; `playing` tells whether to go on from there.
    virtual void seek(double t, bool playing) = 0;
    // The edit changed (after every settings assignment): a player that plays
    // the kept pieces rebuilds them when `clock` differs from what it holds,
    // a player of the recording follows speed and volume changes.
    virtual void editChanged(const EditorSettings& old, const EditorSettings& now, const OutputClock& clock,
                             double currentTime, bool playing) = 0;
    // The newest frames for the clock's time now (the playhead's stills while
    // paused), for the live preview; safe from any thread. A player without
    // pictures has none.
    virtual PlayerFrames newestFrames() = 0;
};

}  // namespace vantrel
