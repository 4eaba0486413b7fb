#include "Audio/AudioLevels.h"

#include "Platform/Base/Quitting.h"

#include "Platform/Media/AudioDecoder.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {
constexpr int kRate = 16000;
constexpr int kWindow = 320;  // 20 ms at 16 kHz
constexpr float kSilence = -90.0f;
}  // namespace

namespace detail {

void LevelAccumulator::add(const float* s, size_t n) {
    // Float arithmetic throughout, the logarithm included, so the levels do not
    // depend on how the samples were split into chunks.
    float sum = sum_;
    int count = count_;
    for (size_t i = 0; i < n; ++i) {
        float v = s[i];
        sum += v * v;
        if (++count == kWindow) {
            float meanSquare = sum / float(kWindow);
            levels_.push_back(meanSquare >= 1e-9f ? 10.0f * std::log10(meanSquare) : kSilence);
            sum = 0;
            count = 0;
        }
    }
    sum_ = sum;
    count_ = count;
}

}  // namespace detail

std::optional<AudioLevels> AudioLevels::measure(const std::filesystem::path& url) {
    auto decoder = AudioDecoder::open(url.string(), {kRate, 1});
    if (!decoder) return std::nullopt;
    detail::LevelAccumulator acc;
    std::vector<float> chunk(4096);
    // A reading error in the middle ends the track early with what was
    // measured; a quit ends it with nothing.
    while (size_t n = decoder.value()->read(chunk.data(), chunk.size())) {
        if (Quitting::requested()) return std::nullopt;
        acc.add(chunk.data(), n);
    }
    AudioLevels out;
    out.db = std::move(acc.levels());
    return out;
}

float AudioLevels::level(double t) const {
    if (!std::isfinite(t)) return kSilence;
    double q = std::trunc(t / 0.02);
    if (q < 0 || q >= double(db.size())) return kSilence;
    return db[size_t(q)];
}

std::pair<float, float> AudioLevels::floorAndSpeech() const {
    std::vector<float> v;
    v.reserve(db.size());
    for (float x : db)
        if (x > -89.0f) v.push_back(x);
    if (v.empty()) return {-60.0f, -20.0f};
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return {v[n / 10], v[9 * n / 10]};
}

void to_json(nlohmann::json& j, const AudioLevels& l) {
    j = nlohmann::json::object();
    j["db"] = l.db;
}

void from_json(const nlohmann::json& j, AudioLevels& l) { l.db = j.at("db").get<std::vector<float>>(); }

}  // namespace vantrel
