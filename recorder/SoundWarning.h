#pragma once

#include "recorder/AudioCapture.h"

#include <string>

namespace vantrel {

/// The warning a take's start writes when sound that was asked for is not
/// recorded: what is missing, why, and what the take records instead; empty
/// when everything asked for runs. The microphone alone missing while system
/// audio runs keeps the protocol's long-standing microphone line; every other
/// case names its own loss, so no line claims sound the movie does not have.
std::string soundWarning(bool systemAudioWanted, bool microphoneWanted, const AudioCapture::Result& result);

/// The protocol's line for a take that records system audio without the microphone.
extern const char* const kMicrophoneWarning;

}  // namespace vantrel
