// The word-timing cache of a recording folder: all of it reads, or none.
#include "FuzzInput.h"
#include "Model/Transcript.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& folder = fuzz::scratchFolder();
    fuzz::writeInput(data, size, Transcript::fileName);
    std::string error;
    const auto words = Transcript::load(folder, &error);
    if (!words) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(Transcript::save(folder, *words, &error));
    const auto again = Transcript::load(folder, &error);
    FUZZ_CHECK(again && *again == *words);
    return 0;
}
