// The journal of a take, as a later launch reads it from the take's folder:
// read from the file a piece at a time it tells the same as read whole, its
// movie name stays inside the folder, and every click keeps its position.
#include "FuzzInput.h"
#include "Model/VantrelMeta.h"
#include "Recording/TakeJournal.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& folder = fuzz::scratchFolder();
    fuzz::writeInput(data, size, TakeJournal::fileName);
    const auto fromFile = TakeJournal::read(folder);
    FUZZ_CHECK(fromFile.has_value());
    const TakeJournal::Contents whole = TakeJournal::parse(fuzz::text(data, size));
    FUZZ_CHECK(*fromFile == whole);
    FUZZ_CHECK(isPlainFileName(whole.video));
    FUZZ_CHECK(whole.collected.clickTimestamps.size() == whole.collected.clickPositions.size());
    return 0;
}
