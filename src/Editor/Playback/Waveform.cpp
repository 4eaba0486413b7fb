/*
 * Decodes a media file to 16-bit samples, cuts them into runs of equal length, the last perhaps
 * shorter, and reduces each run to one height.
 */
#include "Editor/Playback/Waveform.h"

#include "Platform/Media/AudioDecoder.h"
#include "Platform/Base/Quitting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vantrel::Waveform {

std::vector<float> peaks(const std::vector<int16_t>& samples, int buckets) {
    std::vector<float> values;
    if (samples.empty() || buckets <= 0) return values;
    // Rounding down can give more values than `buckets`: 10 samples in 4 buckets make runs of 2,
    // so 5 values.
    const size_t per = std::max<size_t>(1, samples.size() / size_t(buckets));
    for (size_t i = 0; i < samples.size(); i += per) {
        const size_t end = std::min(samples.size(), i + per);
        int peak = 0;
        // Widened to int first, since the magnitude of -32768 does not fit in 16 bits.
        for (size_t k = i; k < end; ++k) peak = std::max(peak, std::abs(int(samples[k])));
        values.push_back(float(peak) / 32767.0f);
    }
    // The floor keeps near silence low: a loudest peak of 0.02 becomes sqrt(0.02 / 0.05), about
    // 0.63, instead of 1.
    float norm = values.empty() ? 1.0f : std::max(*std::max_element(values.begin(), values.end()), 0.05f);
    for (float& v : values) v = std::sqrt(v / norm);
    return values;
}

std::vector<float> peaks(const std::filesystem::path& url, int buckets) {
    auto decoder = AudioDecoder::open(url.string(), AudioFormat{8000, 1});
    if (!decoder) return {};
    std::vector<int16_t> samples;
    std::vector<float> block(8192);
    for (;;) {
        if (Quitting::requested()) return {};  // nobody is left to draw it
        const size_t got = decoder.value()->read(block.data(), block.size());
        if (got == 0) break;
        // Clamping before the scaling keeps values beyond full scale inside the range of int16_t.
        for (size_t i = 0; i < got; ++i)
            samples.push_back(int16_t(std::lrint(std::clamp(block[i], -1.0f, 1.0f) * 32767.0f)));
    }
    return peaks(samples, buckets);
}

}  // namespace vantrel::Waveform
