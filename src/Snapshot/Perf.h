#pragma once
// Small measurements for the live take: a process's processor use and
// resident memory as ps reports them, and the video frames in a movie.
#include <filesystem>
#include <optional>

namespace vantrel::Perf {

struct Usage {
    double cpu;    // percent of one core, averaged since the process started
    double rssMB;  // resident memory, MiB
};

// Runs "/bin/ps -o %cpu=,rss= -p PID"; nothing for a pid below 1, a ps that
// cannot run or output without two numbers.
std::optional<Usage> ps(long long pid);

// The video frames (packets) of a movie's first video stream; 0 when it
// cannot be read.
long long videoFrameCount(const std::filesystem::path& movie);

}  // namespace vantrel::Perf
