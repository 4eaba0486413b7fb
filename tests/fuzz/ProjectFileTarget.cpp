// The project file of a recording folder, as the editor opens it: read key by
// key, kept aside when it needs repair, and saved again.
#include "FuzzInput.h"
#include "Model/EditorSettings.h"
#include "Model/JsonFile.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& folder = fuzz::scratchFolder();
    fuzz::writeInput(data, size, EditorSettings::fileName);
    const auto loaded = EditorSettings::load(folder);
    FUZZ_CHECK(loaded.status != EditorSettings::Loaded::Status::missing);

    // Whatever was read is a valid edit: it saves (the same text a save writes
    // to disk) and reads back as it was.
    const Json written = loaded.settings;
    FUZZ_CHECK(JsonRead::allNumbersFinite(written));
    std::vector<std::string> repairs;
    const auto again = EditorSettings::fromJson(JsonRead::parseDocument(JsonFile::text(written)), &repairs);
    FUZZ_CHECK(repairs.empty() && again == loaded.settings);
    return 0;
}
