#pragma once
// Where a recording's sound is cut into utterance-sized pieces for the
// recogniser: stretches of voice with a little silence around them, split at
// pauses, never longer than a limit. Long silences are left out, so they cost
// no recognition time, and no piece holds more than `maxSeconds` of audio.
#include "Audio/AudioLevels.h"
#include "Model/TimedRecords.h"

#include <vector>

namespace vantrel::UtterancePieces {

// Pieces in order, in seconds from the start of the sound, from its loudness
// track (20 ms per level). Empty when the track holds no sound at all.
std::vector<TimeRange> plan(const AudioLevels& levels, double maxSeconds = 20.0);

}  // namespace vantrel::UtterancePieces
