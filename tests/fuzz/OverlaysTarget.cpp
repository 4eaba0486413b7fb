// Overlays and the shared overlay style as the project file holds them: read
// leniently, and what was read writes back to itself without repairs.
#include "Decoded.h"
#include "FuzzInput.h"
#include "Model/OverlayItem.h"

using namespace vantrel;

namespace {

template <class T>
void roundTrip(const Json& doc) {
    std::vector<std::string> repairs;
    const auto value = fuzz::decoded([&] { return T::fromJson(doc, &repairs); });
    if (!value) return;
    const Json written = *value;
    FUZZ_CHECK(JsonRead::allNumbersFinite(written));
    std::vector<std::string> again;
    FUZZ_CHECK(T::fromJson(JsonRead::parseDocument(written.dump()), &again) == *value);
    FUZZ_CHECK(again.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Json doc = JsonRead::parseDocument(fuzz::text(data, size));
    if (doc.is_discarded()) return 0;
    roundTrip<OverlayItem>(doc);
    roundTrip<OverlayStyle>(doc);
    return 0;
}
