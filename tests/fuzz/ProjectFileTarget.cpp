// The project file of a recording folder, as the editor opens it: read key by
// key, kept aside when it needs repair, and saved again.
#include "FuzzInput.h"
#include "Model/EditorSettings.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& folder = fuzz::scratchFolder();
    fuzz::writeInput(data, size, EditorSettings::fileName);
    const auto loaded = EditorSettings::load(folder);
    FUZZ_CHECK(loaded.status != EditorSettings::Loaded::Status::missing);

    // Whatever was read is a valid edit: it saves, and reads back as it was.
    std::string error;
    FUZZ_CHECK(loaded.settings.save(folder, &error));
    const auto again = EditorSettings::load(folder);
    FUZZ_CHECK(again.status == EditorSettings::Loaded::Status::loaded);
    FUZZ_CHECK(again.settings == loaded.settings);
    return 0;
}
