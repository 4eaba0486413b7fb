/*
 * Synthesises the click, whoosh and pop, chooses where an edit's transition sounds fall, and mixes
 * sounds into mono files. Both public writers turn times into frame positions, drop those that do
 * not fit, and pass a list of placements to writeTrack, which mixes chunk by chunk. Placements
 * only point at samples, so the buffers must outlive that call. The generators use fixed noise
 * seeds, so a given sample rate gives the same sound again.
 */
#include "Audio/AudioMix.h"

#include "Audio/NoiseGenerator.h"
#include "Platform/Base/AtomicFile.h"
#include "Model/OverlayItem.h"
#include "Platform/Base/VantrelError.h"
#include "Timeline/OutputClock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace vantrel::AudioMix {

namespace {

size_t truncatedLength(double seconds, double rate) {
    double n = seconds * rate;
    // Written as a negation so that NaN also gives an empty sound instead of reaching the integer
    // cast.
    if (!(n > 0)) return 0;
    return size_t(n);
}

struct Placement {
    uint64_t index;
    const float* sound;
    size_t length;
    float gain;
    // Position in the caller's list, kept because the placements are re-sorted by start. Clipping
    // after each addition makes order matter: 0.8 + 0.5 - 0.5 gives 0.5, but 0.8 - 0.5 + 0.5 gives
    // 0.8.
    size_t order;
};

// Adds every placement into a track of `frames` mono frames and writes it,
// one chunk at a time. Within a chunk the sounds are added in list order, and
// each addition is clipped, exactly as if the whole track were one buffer.
void writeTrack(const std::filesystem::path& to, uint64_t frames, std::vector<Placement> items, double rate,
                int errorCode, const char* what) {
    // With starts ascending, nextItem passes over the list once and each sound joins the active
    // set in the first chunk it touches.
    std::stable_sort(items.begin(), items.end(),
                     [](const Placement& a, const Placement& b) { return a.index < b.index; });
    try {
        // The new track replaces any file at the destination only once it is
        // complete (an atomic rename).
        FloatAudioFileWriter writer(to, rate, 1);
        constexpr uint64_t kChunk = 1 << 16;
        std::vector<float> buf;
        std::vector<const Placement*> active;
        size_t nextItem = 0;
        for (uint64_t start = 0; start < frames; start += kChunk) {
            uint64_t end = std::min(frames, start + kChunk);
            buf.assign(size_t(end - start), 0.0f);
            // Sounds that ended before this chunk go; one that crosses the boundary stays active
            // for the next.
            std::erase_if(active, [&](const Placement* p) { return p->index + p->length <= start; });
            while (nextItem < items.size() && items[nextItem].index < end) active.push_back(&items[nextItem++]);
            std::sort(active.begin(), active.end(),
                      [](const Placement* a, const Placement* b) { return a->order < b->order; });
            for (const Placement* p : active) {
                // A 1680-sample sound at frame 65000 puts 536 samples in the first chunk and
                // resumes at its sample 536 in the second, at frame 65536.
                uint64_t from = std::max(start, p->index);
                uint64_t stop = std::min({end, p->index + p->length, frames});
                for (uint64_t k = from; k < stop; ++k) {
                    float& s = buf[size_t(k - start)];
                    s = std::clamp(s + p->sound[k - p->index] * p->gain, -1.0f, 1.0f);
                }
            }
            const float* plane = buf.data();
            writer.append(&plane, buf.size());
        }
        writer.commit();
    } catch (const FileWriteError& e) {
        throw VantrelError(errorCode, std::string("The ") + what + " could not be written: " + e.what());
    }
}

uint64_t trackFrames(double duration, double rate, int errorCode, const char* what) {
    // Bad values are refused here because casting a NaN, negative or huge double to an integer is
    // undefined.
    if (!std::isfinite(duration) || duration < 0 || !std::isfinite(rate) || rate < 1)
        throw VantrelError(errorCode, std::string("The ") + what + " has no valid length or sample rate.");
    double f = std::ceil(duration * rate);
    if (!(f < 9.0e15)) throw VantrelError(errorCode, std::string("The ") + what + " is too long.");
    // A zero duration still gives one frame, so the file is never empty.
    return std::max<uint64_t>(1, uint64_t(f));
}

// Where a sound at `time` starts, or nothing when it is skipped.
std::optional<uint64_t> startIndex(double time, double rate, uint64_t frames) {
    if (!std::isfinite(time) || time < 0) return std::nullopt;
    // Rounding can push a time just inside the track past its end: 0.99999 s at 48 kHz becomes
    // frame 48000, which a 48000-frame track skips.
    double idx = std::round(time * rate);
    if (idx >= double(frames)) return std::nullopt;
    return uint64_t(idx);
}

}  // namespace

std::vector<float> clickSamples(double r) {
    double len = std::round(0.035 * r);
    size_t n = len >= 1 ? size_t(len) : 1;
    std::vector<float> out(n);
    detail::NoiseGenerator g{2808820584u};
    // Starts from the seed scaled to -1...1, so the first difference below has a previous value.
    double prev = 2.0 * 2808820584.0 / 4294967295.0 - 1.0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / r;
        double w = g.next();
        double tone = 0.5 * std::sin(13823.00767579509 * t) * std::exp(-t / 0.006);
        double noise = 0.9 * (0.5 * (w - prev)) * std::exp(-t / 0.0035);
        prev = w;
        // The last 32 samples fall linearly to 1/32, so the click does not end in a step.
        out[i] = float((tone + noise) * std::min(1.0, double(n - i) / 32.0));
    }
    return out;
}

std::vector<float> whooshSamples(double r) {
    size_t n = truncatedLength(0.45, r);
    std::vector<float> out(n);
    detail::NoiseGenerator g{2583u};
    double b0 = 0, b1 = 0, b2 = 0, a = 0, b = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / r;
        double w = g.next();
        // Three-pole economy pink-noise filter.
        b0 = 0.99765 * b0 + 0.099046 * w;
        b1 = 0.963 * b1 + 0.2965164 * w;
        b2 = 0.57 * b2 + 1.0526913 * w;
        double pink = b0 + b1 + b2 + 0.1848 * w;
        double p = 0.15 + 0.85 * std::min(4 * t, 1.0);
        double k = 0.03 + 0.35 * p;
        double x = 0.25 * pink;
        // Two chained low-passes, the second far slower; their difference keeps a band of the
        // noise. As k grows from 0.0825 to 0.38 over the first 0.25 s, the band moves upwards.
        a = a + k * (x - a);
        b = b + 0.12 * k * (x - b);
        double attack = std::min(t / 0.08, 1.0);
        // Full until 0.18 s, then linear to zero at 0.45 s; halfway, at 0.315 s, it is 0.5.
        double release = t <= 0.18 ? 1.0 : std::max(0.0, 1 - (t - 0.18) / 0.27);
        out[i] = float((a - b) * attack * release);
    }
    return normalized(std::move(out), 0.9f);
}

std::vector<float> popSamples(double r) {
    size_t n = truncatedLength(0.12, r);
    std::vector<float> out(n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / r;
        double f = 880 + 220 * std::max(0.0, 1 - t / 0.03);
        // The pitch glides from 1100 to 880 Hz in 30 ms, so phase is summed step by step;
        // multiplying the current frequency by t would bend the glide.
        phase += 2 * M_PI * f / r;
        double fadeIn = i < 8 ? double(i) / 8 : 1.0;
        out[i] = float(std::sin(phase) * fadeIn * std::exp(-t / 0.03));
    }
    return normalized(std::move(out), 0.9f);
}

std::vector<float> normalized(std::vector<float> samples, float target) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    if (!(peak > 0)) return samples;
    for (float& s : samples) s = s / peak * target;
    return samples;
}

float loudnessGain(const AudioLevels& levels, float targetDb) {
    auto [floor, speech] = levels.floorAndSpeech();
    // Speech less than 6 dB above the floor may be just noise, which must not be boosted.
    if (!(speech > floor + 6.0f)) return 1.0f;
    float peak = levels.db.empty() ? speech : *std::max_element(levels.db.begin(), levels.db.end());
    // The smaller of headroom and wanted boost wins: speech at -25, peak at -10 and target -15
    // give min(9, 10) = 9 dB, a gain of about 2.82.
    float db = std::min(-1.0f - peak, targetDb - speech);
    if (db >= 14.0f) return 5.0118723f;
    return std::pow(10.0f, std::max(db, -8.0f) / 20.0f);
}

std::vector<Event> transitionEvents(const OutputClock& clock, const std::vector<OverlayItem>& overlays,
                                    double sampleRate) {
    auto whoosh = whooshSamples(sampleRate);
    auto pop = popSamples(sampleRate);
    struct Candidate {
        double time;
        const std::vector<float>* sound;
    };
    std::vector<Candidate> candidates;
    for (size_t k = 1; k < clock.ranges.size(); ++k) {
        double s = clock.ranges[k].start;
        // Ranges that touch, or whose gap is at most 0.01 s, play on without an audible cut and
        // get no whoosh.
        if (!(s > clock.ranges[k - 1].end + 0.01)) continue;
        // Source time becomes output time through the piece's rate; a join at output 8 s puts the
        // whoosh at 7.92 s.
        if (const auto* p = clock.pieceHolding(s))
            candidates.push_back({std::max(0.0, (s - p->start) / p->rate + p->outStart - 0.08), &whoosh});
    }
    for (const auto& o : overlays) {
        if (o.kind == OverlayKind::chapterBar) continue;
        if (const auto* p = clock.pieceHolding(o.startTime))
            candidates.push_back({(o.startTime - p->start) / p->rate + p->outStart, &pop});
    }
    // Being stable, the sort leaves a whoosh ahead of a pop at the same time, so the thinning
    // below keeps the whoosh.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.time < b.time; });
    std::vector<Event> events;
    // Starts at -1 so that a sound at time 0 passes the spacing test.
    double last = -1;
    for (const auto& c : candidates) {
        // Spacing counts from the last sound kept: of 1.0, 1.5 and 1.7 s, only 1.5 is dropped.
        if (c.time - last >= 0.6) {
            events.push_back({c.time, *c.sound, 0.4f});
            last = c.time;
        }
    }
    return events;
}

void writeClickTrack(const std::filesystem::path& to, double duration, const std::vector<double>& clickTimes,
                     double sampleRate) {
    uint64_t frames = trackFrames(duration, sampleRate, kClickTrackError, "click track");
    // One buffer serves every click, since placements only point to it.
    std::vector<float> click = clickSamples(sampleRate);
    std::vector<Placement> items;
    for (size_t i = 0; i < clickTimes.size(); ++i)
        if (auto at = startIndex(clickTimes[i], sampleRate, frames))
            items.push_back({*at, click.data(), click.size(), 0.35f, i});
    writeTrack(to, frames, std::move(items), sampleRate, kClickTrackError, "click track");
}

void writeEventTrack(const std::filesystem::path& to, double duration, const std::vector<Event>& events,
                     double sampleRate) {
    // Event samples are mixed as they are, without resampling, so they must have been made at this
    // sample rate.
    uint64_t frames = trackFrames(duration, sampleRate, kEventTrackError, "transition-sound track");
    std::vector<Placement> items;
    for (size_t i = 0; i < events.size(); ++i)
        if (auto at = startIndex(events[i].time, sampleRate, frames))
            items.push_back({*at, events[i].samples.data(), events[i].samples.size(), events[i].gain, i});
    writeTrack(to, frames, std::move(items), sampleRate, kEventTrackError, "transition-sound track");
}

}  // namespace vantrel::AudioMix
