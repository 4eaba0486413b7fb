/*
 * Blocks the caller while PulseAudioOutput tries to connect, about two seconds at most, before
 * settling for a silent NullAudioOutput.
 */
#include "Platform/Audio/AudioOutput.h"

#include "Platform/Audio/NullAudioOutput.h"
#include "Platform/Audio/PulseAudioOutput.h"

namespace vantrel {

std::unique_ptr<AudioOutput> AudioOutput::open(Scheduler& scheduler) {
    if (auto pulse = PulseAudioOutput::connect()) return pulse;
    return std::make_unique<NullAudioOutput>(scheduler);
}

}  // namespace vantrel
