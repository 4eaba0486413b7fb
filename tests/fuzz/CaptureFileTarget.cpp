// A recording file of the webcam or the microphone as a crash or a full disk
// leaves it beside its destination, finished as the next launch finishes it:
// whatever it holds, finishing either makes the destination or leaves the
// recorded file as it was, and never a half-written destination.
#include "FuzzInput.h"
#include "Platform/Media/CaptureFile.h"

#include <fstream>
#include <iterator>
#include <string>

using namespace vantrel;

namespace {

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"webcam.mov", "mic.m4a"}) {
        const fs::path destination = fuzz::scratchFolder() / name;
        const fs::path partial = CaptureFile::partialOf(destination);
        std::error_code ec;
        fs::remove(destination, ec);
        fuzz::writeInput(data, size, partial.filename().c_str());
        const std::string error = CaptureFile::finish(destination);
        if (error.empty()) {
            FUZZ_CHECK(fs::is_regular_file(destination, ec));
            FUZZ_CHECK(!fs::exists(partial, ec));
        } else {
            FUZZ_CHECK(!fs::exists(destination, ec));
            FUZZ_CHECK(contents(partial) == input);
        }
    }
    // Nothing else is left in the folder: no copy under a temporary name.
    size_t files = 0;
    std::error_code ec;
    for (fs::directory_iterator it(fuzz::scratchFolder(), ec), end; !ec && it != end; it.increment(ec)) ++files;
    FUZZ_CHECK(files <= 2);
    for (const char* name : {"webcam.mov", "mic.m4a"}) {
        fs::remove(fuzz::scratchFolder() / name, ec);
        fs::remove(CaptureFile::partialOf(fuzz::scratchFolder() / name), ec);
    }
    return 0;
}
