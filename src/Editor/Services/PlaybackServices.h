#pragma once
// Gives an editor store the real player and preview sounds: the movie player
// and the mixed preview audio of each store share one sound stream, to the
// sound server when one answers, else silent on the store's scheduler.
#include "Editor/Store/EditorServices.h"

namespace vantrel {

class AudioOutput;

// `makeOutput` chooses the stream (default: AudioOutput::open).
void usePlayback(EditorServices& services,
                 std::function<std::unique_ptr<AudioOutput>(Scheduler&)> makeOutput = nullptr);

}  // namespace vantrel
