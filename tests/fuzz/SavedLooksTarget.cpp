// The saved looks in the user's settings: the readable looks are listed, and
// saving and removing never throw or lose the stored entries.
#include "FuzzInput.h"
#include "Model/StyleLook.h"
#include "Platform/Core/SettingsStore.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = fuzz::scratchFolder() / "settings.ini";
    std::filesystem::remove(file);
    SettingsStore store(QString::fromStdString(file.string()));
    store.setValue(StyleLook::settingsKey,
                   QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    // Each call below reads the store again, as another window may have
    // written it; what they do is checked by the model's own tests.
    const auto looks = StyleLook::loadAll(store);
    FUZZ_CHECK(StyleLook::saveAll(looks, store));
    if (!looks.empty()) StyleLook::remove(looks.front().id, store);
    return 0;
}
