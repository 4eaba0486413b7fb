#pragma once
// What an X display offers Vantrel's recording, asked over one short
// connection of our own: shared memory and the cursor extension to grab frames
// and the pointer, XInput2 to see clicks and keys. It blocks while the server
// answers, so callers ask from a thread of their own.
#include <functional>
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
    // The same question asked in a child process, which is ended as soon as
    // `abandon` (looked at every tenth of a second) says so: a display that
    // accepts the connection and never answers holds nobody. Abandoned, the
    // answer is "not reached", with `abandonedError`.
    static DisplayCapabilities of(const std::string& display, const std::function<bool()>& abandon);
    static constexpr const char* abandonedError = "it did not answer";
};

}  // namespace vantrel
