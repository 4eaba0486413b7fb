// The sound of a recording folder's media, decoded as the loudness track and
// the export mix decode it: chunk by chunk, and after seeks, also far ones.
#include "FuzzInput.h"
#include "Platform/Media/AudioDecoder.h"

#include <cmath>
#include <vector>

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = fuzz::writeInput(data, size, "sound");
    auto opened = AudioDecoder::open(file.string());
    if (!opened) return 0;
    AudioDecoder& decoder = **opened;
    constexpr size_t kChunk = 4096;
    std::vector<float> samples(kChunk * static_cast<size_t>(decoder.format().channels));
    auto readSome = [&](int chunks) {
        for (int i = 0; i < chunks; ++i) {
            const size_t n = decoder.read(samples.data(), kChunk);
            FUZZ_CHECK(n <= kChunk);
            if (n == 0) break;
        }
    };
    readSome(24);  // about 2 s at 48 kHz
    for (double t : {decoder.info().duration / 2, 0.0, 50000.0}) {
        if (decoder.seek(t)) readSome(2);
    }
    return 0;
}
