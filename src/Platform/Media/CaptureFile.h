#pragma once
// The webcam and microphone files of a take are written, while they record,
// as fragmented movies under a hidden name beside their destination: every
// half second of them reaches the disk as a self-contained fragment, so a process
// that dies mid-take leaves a file that still reads up to its last fragment.
// Finishing copies the packets of that file, unchanged, into an ordinary
// movie with one index under the destination's name, the form players and the
// editor seek in quickly, whether the take stopped or is recovered later.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace vantrel::CaptureFile {

// Where the file bound for `destination` is written while it records:
// ".<name>.partial" beside it.
std::filesystem::path partialOf(const std::filesystem::path& destination);

// How finishing reads the recorded file: as pread(2) on the open file `fd`,
// the bytes read, 0 at its end, or -1 with errno set.
using ReadAt = std::function<ssize_t(int fd, void* buffer, size_t size, off_t offset)>;

// Turns the recorded file at partialOf(`destination`) into `destination`
// (written beside it and renamed in place once complete) and removes it.
// Empty on success, else why; the recorded file is then left as it was. A
// folder without room for the copy is told before anything is written. The
// copy ends early only at the end of the file or in a last fragment torn by a
// crash (in its header or its media), which is left out with all it holds:
// damage that whole fragments follow, or a read the system refuses anywhere,
// fails the finish. `read` stands in for pread(2) when given. When `stopped`
// says so (looked at between packets), the copy is given up, removed, and
// the recorded file is left as it was for a later finish.
std::string finish(const std::filesystem::path& destination, const ReadAt& read = {},
                   const std::function<bool()>& stopped = {});

// Why the folder of `destination` has no room for `bytes` more, in the
// user's words; empty when it has, or when the system does not say.
std::string roomProblem(const std::filesystem::path& destination, uintmax_t bytes);

// What roomProblem says when `free` bytes are left in `folder` and finishing
// `destination` needs `needs`: both sizes in one unit, with as many digits as
// it takes for them not to read the same.
std::string noRoomText(const std::filesystem::path& destination, const std::filesystem::path& folder, uintmax_t needs,
                       uintmax_t free);

}  // namespace vantrel::CaptureFile
