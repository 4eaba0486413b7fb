// The word-timing cache of a recording folder: all of it reads, or none.
#include "FuzzInput.h"
#include "Model/JsonFile.h"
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
    const Json written = *words;
    FUZZ_CHECK(JsonRead::allNumbersFinite(written));
    FUZZ_CHECK(JsonRead::parseDocument(JsonFile::text(written)).get<std::vector<CaptionWord>>() == *words);
    return 0;
}
