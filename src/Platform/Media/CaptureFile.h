#pragma once
// The webcam and microphone files of a take are written, while they record,
// as fragmented movies under a hidden name beside their destination: every
// half second of them reaches the disk as a self-contained fragment, so a process
// that dies mid-take leaves a file that still reads up to its last fragment.
// Finishing copies the packets of that file, unchanged, into an ordinary
// movie with one index under the destination's name, the form players and the
// editor seek in quickly, whether the take stopped or is recovered later.
#include <cstdint>
#include <filesystem>
#include <string>

namespace vantrel::CaptureFile {

// Where the file bound for `destination` is written while it records:
// ".<name>.partial" beside it.
std::filesystem::path partialOf(const std::filesystem::path& destination);

// Turns the recorded file at partialOf(`destination`) into `destination`
// (written beside it and renamed in place once complete) and removes it.
// Empty on success, else why; the recorded file is then left as it was. A
// folder without room for the copy is told before anything is written.
std::string finish(const std::filesystem::path& destination);

// Why the folder of `destination` has no room for `bytes` more, in the
// user's words; empty when it has, or when the system does not say.
std::string roomProblem(const std::filesystem::path& destination, uintmax_t bytes);

}  // namespace vantrel::CaptureFile
