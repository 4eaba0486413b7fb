// The capture program's standard output as the application reads it: however
// the bytes are split into chunks, the same lines give the same events and
// the same take data, and an unfinished line never grows without bound.
#include "FuzzInput.h"
#include "Recorder/CaptureOutputReader.h"

#include <vector>

using namespace vantrel;

namespace {

struct Reading {
    CaptureOutputReader reader;
    std::vector<RecorderEvent> events;
    Reading() {
        reader.onEvent = [this](const RecorderEvent& e) { events.push_back(e); };
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::text(data, size);
    Reading whole, pieces;
    whole.reader.consume(input);
    for (size_t at = 0; at < input.size(); at += 7) {
        pieces.reader.consume(input.substr(at, 7));
        FUZZ_CHECK(pieces.reader.pendingBytes() <= CaptureOutputReader::maxLineLength);
    }
    FUZZ_CHECK(whole.events == pieces.events);
    FUZZ_CHECK(whole.reader.collected() == pieces.reader.collected());
    FUZZ_CHECK(whole.reader.errorMessage() == pieces.reader.errorMessage());
    FUZZ_CHECK(whole.reader.sawStopped() == pieces.reader.sawStopped());
    const RecorderResult& r = whole.reader.collected();
    FUZZ_CHECK(r.clickTimestamps.size() == r.clickPositions.size());
    return 0;
}
