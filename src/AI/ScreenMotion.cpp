#include "AI/ScreenMotion.h"

#include "Platform/Base/Quitting.h"

#include "Platform/Base/NumberFormat.h"
#include "Platform/Media/KeyFrameSampler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace vantrel {

namespace {

constexpr int kSide = 64;           // samples fit inside 64 × 64 pixels
constexpr double kTolerance = 0.4;  // a frame this close to the second will do
constexpr int kChunkSeconds = 60;   // seconds one worker samples in a row

float meanDifference(const GreyPicture& a, const GreyPicture& b) {
    int64_t sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return float(sum) / float(a.pixels.size());
}

// The samples of a run of seconds, with differences between neighbours inside
// the run; the first picture's difference to what came before is left to the
// caller, who knows the earlier runs.
struct Chunk {
    int first = 0, count = 0;
    std::vector<float> entries;
    std::optional<int> firstSample;  // index within the chunk of its first picture
    std::optional<GreyPicture> head, tail;
};

void sampleChunk(const std::filesystem::path& url, double last, Chunk& chunk) {
    chunk.entries.assign(size_t(chunk.count), 0.0f);
    auto opened = KeyFrameSampler::open(url.string(), kSide);
    if (!opened) return;  // an unreadable video shows no change
    KeyFrameSampler& sampler = *opened.value();
    for (int k = 0; k < chunk.count; ++k) {
        if (Quitting::requested()) return;
        const double t = std::min(last, double(chunk.first + k));
        auto picture = sampler.pictureNear(t, kTolerance);
        if (!picture || picture->pixels.empty()) continue;  // the previous picture stays
        if (!chunk.tail) {
            chunk.firstSample = k;
            chunk.head = picture;
        } else if (chunk.tail->pixels.size() == picture->pixels.size()) {
            chunk.entries[size_t(k)] = meanDifference(*picture, *chunk.tail);
        }
        chunk.tail = std::move(picture);
    }
}

}  // namespace

std::optional<ScreenMotion> ScreenMotion::measure(const std::filesystem::path& url, double duration, int workers) {
    if (!(duration > 0)) return std::nullopt;
    // A duration from a broken header must not size a loop without bound:
    // a day of seconds is far beyond any recording.
    const double n = std::ceil(std::min(duration, 86400.0));
    const int seconds = int(n);
    const double last = std::max(0.0, duration - 0.05);

    std::vector<Chunk> chunks;
    for (int first = 0; first < seconds; first += kChunkSeconds)
        chunks.push_back({first, std::min(kChunkSeconds, seconds - first)});
    if (workers <= 0) workers = int(std::max(1u, std::thread::hardware_concurrency()));
    workers = std::min<int>(workers, int(chunks.size()));

    // Workers take chunks in order; each opens its own sampler per chunk.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < chunks.size();) sampleChunk(url, last, chunks[i]);
    };
    std::vector<std::jthread> pool;
    for (int w = 1; w < workers; ++w) pool.emplace_back(work);
    work();
    pool.clear();
    // Cut short by a quit: nothing half measured is handed on, or cached.
    if (Quitting::requested()) return std::nullopt;

    ScreenMotion out;
    out.perSecond.reserve(size_t(seconds));
    const GreyPicture* previous = nullptr;
    for (Chunk& c : chunks) {
        if (c.firstSample && previous && previous->pixels.size() == c.head->pixels.size())
            c.entries[size_t(*c.firstSample)] = meanDifference(*c.head, *previous);
        if (c.tail) previous = &*c.tail;
        out.perSecond.insert(out.perSecond.end(), c.entries.begin(), c.entries.end());
    }
    return out;
}

std::vector<double> ScreenMotion::sceneChanges(float threshold) const {
    std::vector<double> out;
    for (size_t i = 0; i < perSecond.size(); ++i)
        if (perSecond[i] > threshold) out.push_back(double(i));
    return out;
}

double ScreenMotion::movingShare() const {
    if (perSecond.empty()) return 0;
    const auto moving = std::count_if(perSecond.begin(), perSecond.end(), [](float v) { return v > 1.2f; });
    return double(moving) / double(perSecond.size());
}

void to_json(Json& j, const ScreenMotion& m) {
    // Each value as the shortest decimal that reads back as the same float
    // (1.2, not 1.2000000476837158).
    Json list = Json::array();
    for (float v : m.perSecond) list.push_back(parseDouble(formatShortest(v)).value_or(double(v)));
    j = Json{{"perSecond", std::move(list)}};
}

void from_json(const Json& j, ScreenMotion& m) {
    const Json& list = JsonRead::required(j, "perSecond");
    if (!list.is_array()) throw DecodeError("\"perSecond\" is not a list");
    m.perSecond.clear();
    m.perSecond.reserve(list.size());
    for (const Json& v : list) m.perSecond.push_back(float(JsonRead::number(v, "perSecond")));
}

}  // namespace vantrel
