// The metadata document of a recording folder: a recording or not, and when
// it is one, it writes back to the same document.
#include "FuzzInput.h"
#include "Model/JsonFile.h"
#include "Model/VantrelMeta.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& folder = fuzz::scratchFolder();
    fuzz::writeInput(data, size, VantrelMeta::fileName);
    std::string error;
    const auto meta = VantrelMeta::read(folder, &error);
    if (!meta) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(isPlainFileName(meta->video));
    const Json written = *meta;
    FUZZ_CHECK(JsonRead::allNumbersFinite(written));
    FUZZ_CHECK(VantrelMeta::fromJson(JsonRead::parseDocument(JsonFile::text(written))) == *meta);
    return 0;
}
