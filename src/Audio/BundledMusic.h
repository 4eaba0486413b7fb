#pragma once
// The recorded background tracks shipped as files: found in the program's
// "Music" resource folder or a data folder of the system or the user (see
// `folders`), decoded only as far as needed, looped with a cross-fade or cut
// to the requested length, and faded out over the last 1.5 s.
#include "Audio/MusicStream.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct StereoSamples {
    std::vector<float> left, right;
    bool operator==(const StereoSamples&) const = default;
};

namespace BundledMusic {

// The first existing "<stem>.m4a" in `folders()`.
std::optional<std::filesystem::path> url(std::string_view stem);

// Where recorded tracks are looked for, in order: <folder of the executable>/Resources/Music
// (or the build tree's bin/Resources/Music when the program runs from elsewhere),
// the folder named by VANTREL_MUSIC_DIR, the user's own `userFolder()`, then
// vantrel/music in each folder of XDG_DATA_DIRS (by default /usr/local/share
// and /usr/share), where a package installs them.
std::vector<std::filesystem::path> folders();

// The folder where a user adds recorded tracks: vantrel/music in
// XDG_DATA_HOME (by default ~/.local/share); empty when neither it nor HOME
// names an absolute folder.
std::filesystem::path userFolder();

// The track of `stem` at `sampleRate`, max(ceil(duration x rate), 1) frames;
// nothing when the file is missing, unreadable or empty.
std::optional<StereoSamples> render(std::string_view stem, double duration, double sampleRate);

// The folder of shipped music files (first step of `url`).
std::filesystem::path resourceFolder();

}  // namespace BundledMusic

namespace detail {
// The same as `render`, as a stream; `error` says why when nothing is made.
std::unique_ptr<MusicStream> bundledMusicStream(std::string_view stem, double duration, double sampleRate,
                                                std::string* error = nullptr);
// Loops (or cuts) decoded music to `frames` frames and fades its end; exposed
// for the loop tests.
std::unique_ptr<MusicStream> loopedMusic(StereoSamples source, uint64_t frames, double sampleRate);
}  // namespace detail

}  // namespace vantrel
