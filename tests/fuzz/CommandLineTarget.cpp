// The capture program's arguments, one per NUL-separated part of the input: a
// recording mode only with a frame rate and a display it can work with.
#include "FuzzInput.h"
#include "recorder/CommandLine.h"

#include <cmath>
#include <vector>

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::string_view rest = fuzz::text(data, size);
    while (!rest.empty() && args.size() < 64) {
        const size_t end = rest.find('\0');
        args.emplace_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    const CommandLine cl = parseCommandLine(args);
    if (cl.mode == CommandLine::Mode::record) {
        const RecordOptions& o = cl.options;
        FUZZ_CHECK(args.size() >= 9 && o.outPath == args[0]);
        FUZZ_CHECK(o.fps > 0 && o.fps <= 1000);
        FUZZ_CHECK(std::isfinite(o.dispX) && std::isfinite(o.dispY));
        FUZZ_CHECK(std::isfinite(o.dispW) && std::isfinite(o.dispH) && o.dispW > 0 && o.dispH > 0);
    }
    return 0;
}
