/*
 * Turns what AudioCapture managed to start into one line of warning text, or an empty string when
 * nothing asked for is lost. The tests run from the widest loss to the narrowest: no server, both
 * sources, then one source, so each later branch may rely on the earlier ones not having matched.
 */
#include "recorder/SoundWarning.h"

namespace vantrel {

const char* const kMicrophoneWarning =
    "microphone not granted yet — recording without voice (system audio still captured). "
    "Grant Microphone to your terminal to include your voice next time.";

namespace {

std::string because(const std::string& why) { return " (" + (why.empty() ? std::string("unknown") : why) + ")"; }

}  // namespace

std::string soundWarning(bool systemAudioWanted, bool microphoneWanted, const AudioCapture::Result& result) {
    if (!systemAudioWanted && !microphoneWanted) return {};
    if (!result.serverReached) {
        const char* lost = systemAudioWanted && microphoneWanted ? "the microphone and system audio"
                           : systemAudioWanted                   ? "system audio"
                                                                 : "the microphone";
        return "no sound server answered" + because(result.serverError) + " — recording without " + lost;
    }
    const bool systemLost = systemAudioWanted && !result.systemAudio;
    const bool microphoneLost = microphoneWanted && !result.microphone;
    // With both lost, only the microphone's error is quoted as the reason.
    if (systemLost && microphoneLost)
        return "microphone and system audio unavailable" + because(result.microphoneError) +
               " — recording without sound";
    if (systemLost)
        return "system audio unavailable" + because(result.systemAudioError) + " — recording " +
               (result.microphone ? "the microphone only" : "without sound");
    if (microphoneLost) {
        // System audio runs here, so the fixed line's words that it is still captured hold;
        // otherwise the text gives the microphone's error.
        if (result.systemAudio) return kMicrophoneWarning;
        return "microphone unavailable" + because(result.microphoneError) + " — recording without sound";
    }
    return {};
}

}  // namespace vantrel
