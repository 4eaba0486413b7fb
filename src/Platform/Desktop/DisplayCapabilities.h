#pragma once
// What an X display offers Vantrel's recording, asked over one short
// connection of our own: shared memory and the cursor extension to grab frames
// and the pointer, XInput2 to see clicks and keys. It blocks while the server
// answers, so callers ask from a thread of their own.
#include <string>

namespace vantrel {

struct DisplayCapabilities {
    bool reached = false;       // the display answered
    std::string error;          // why it did not, when it did not
    bool sharedMemory = false;  // MIT-SHM
    bool cursor = false;        // XFixes
    bool inputEvents = false;   // XInput 2
    bool operator==(const DisplayCapabilities&) const = default;

    // `display` as DISPLAY writes it (":0"); empty asks the one DISPLAY names.
    static DisplayCapabilities of(const std::string& display);
};

}  // namespace vantrel
