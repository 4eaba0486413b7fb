/*
 * Words a microphone failure by its kind, adding `why` only for the sound server.
 */
#include "Recording/CaptureDevices.h"

namespace vantrel {

std::string MicFailure::message() const {
    switch (kind) {
        case Kind::noSoundServer: return "No sound server answered (" + why + ")";
        case Kind::noMicrophone: return "No microphone found";
        case Kind::busy: return "The microphone is busy";
    }
    // Reached only by a `kind` outside the enumerators.
    return {};
}

}  // namespace vantrel
