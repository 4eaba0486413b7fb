// The saved looks in the user's settings: the readable looks are listed, and
// saving and removing never throw or lose the stored entries.
#include "FuzzInput.h"
#include "Model/StyleLook.h"
#include "Platform/Core/SettingsStore.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SettingsStore store(QString::fromStdString((fuzz::scratchFolder() / "settings.ini").string()));
    store.setValue(StyleLook::settingsKey,
                   QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    const auto looks = StyleLook::loadAll(store);
    FUZZ_CHECK(StyleLook::saveAll(looks, store));
    const auto again = StyleLook::loadAll(store);
    FUZZ_CHECK(again.size() >= looks.size());
    if (!looks.empty()) {
        StyleLook::remove(looks.front().id, store);
        for (const StyleLook& look : StyleLook::loadAll(store)) FUZZ_CHECK(look.id != looks.front().id);
    }
    return 0;
}
