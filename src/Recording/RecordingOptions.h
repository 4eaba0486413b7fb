#pragma once
// The nine recording options that persist between launches, each under a
// settings key equal to its name.
#include <optional>
#include <string>

namespace vantrel {

class SettingsStore;

struct RecordingOptions {
    int displayIndex{0};  // position of the chosen display in the display list
    int fps{60};
    bool mic{true};
    bool systemAudio{true};
    bool camera{false};
    std::optional<std::string> cameraID;  // none: the default camera
    bool cameraPreview{true};
    std::optional<std::string> micID;  // none: the default microphone
    bool countdown{true};
    bool operator==(const RecordingOptions&) const = default;

    // Reads every stored option; a missing or unreadable key keeps its default.
    static RecordingOptions load(const SettingsStore& settings);
    // Writes all nine keys at once; "cameraID" and "micID" are removed when unset.
    void save(SettingsStore& settings) const;
};

// A take's elapsed seconds as "MM:SS": whole minutes (not wrapped at 60) and
// seconds; negative or unusable values read as 0.
std::string formatElapsed(double seconds);

}  // namespace vantrel
