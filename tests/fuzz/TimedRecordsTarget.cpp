// The timed records an edit is made of, and the pointer records of a take:
// each reads strictly or refuses with a decoding error, and what reads writes
// back to itself.
#include "Decoded.h"
#include "FuzzInput.h"
#include "Model/CursorSample.h"
#include "Model/TimedRecords.h"

using namespace vantrel;

namespace {

template <class T>
void roundTrip(const Json& doc) {
    const auto value = fuzz::decoded([&] { return doc.get<T>(); });
    if (!value) return;
    const Json written = *value;
    FUZZ_CHECK(JsonRead::allNumbersFinite(written));
    FUZZ_CHECK(JsonRead::parseDocument(written.dump()).get<T>() == *value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Json doc = JsonRead::parseDocument(fuzz::text(data, size));
    if (doc.is_discarded()) return 0;
    roundTrip<TimeRange>(doc);
    roundTrip<SpeedRange>(doc);
    roundTrip<ZoomMarker>(doc);
    roundTrip<CropRect>(doc);
    roundTrip<CaptionWord>(doc);
    roundTrip<CaptionSegment>(doc);
    roundTrip<CursorSample>(doc);
    roundTrip<ClickPoint>(doc);
    roundTrip<std::vector<CaptionSegment>>(doc);
    return 0;
}
