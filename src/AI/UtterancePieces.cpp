#include "AI/UtterancePieces.h"

#include <algorithm>
#include <cmath>

namespace vantrel::UtterancePieces {

namespace {

constexpr double kFrame = 0.02;  // seconds per level
constexpr int kBridge = 15;      // pauses shorter than 0.3 s stay inside an utterance
constexpr int kMinVoice = 3;     // shorter bursts (a click, a knock) are not speech
constexpr int kPad = 12;         // about 0.25 s of silence kept at each side

struct Span {
    int first, end;  // frames, end exclusive
};

}  // namespace

std::vector<TimeRange> plan(const AudioLevels& levels, double maxSeconds) {
    const auto& db = levels.db;
    const int n = int(db.size());
    if (!std::any_of(db.begin(), db.end(), [](float v) { return v > -89.0f; })) return {};
    // Low enough that quiet consonants count as voice: a piece that holds a
    // little silence costs less than a word cut in two.
    auto [floor, speech] = levels.floorAndSpeech();
    const float threshold = floor + 0.15f * (speech - floor);
    // At the threshold counts too: a steady sound has floor == speech.
    auto voiced = [&](float v) { return v > -89.0f && v >= threshold; };

    std::vector<Span> voice;
    for (int i = 0; i < n;) {
        if (!voiced(db[i])) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && voiced(db[j])) ++j;
        if (!voice.empty() && i - voice.back().end < kBridge) voice.back().end = j;
        else voice.push_back({i, j});
        i = j;
    }
    std::erase_if(voice, [](const Span& s) { return s.end - s.first < kMinVoice; });

    // Silence around each stretch, shared fairly with its neighbours.
    std::vector<Span> padded;
    for (size_t k = 0; k < voice.size(); ++k) {
        int first = std::max(0, voice[k].first - kPad);
        int end = std::min(n, voice[k].end + kPad);
        if (k > 0) first = std::max(first, (voice[k - 1].end + voice[k].first) / 2);
        if (k + 1 < voice.size()) end = std::min(end, (voice[k].end + voice[k + 1].first) / 2);
        padded.push_back({first, end});
    }

    // Long stretches are split at their quietest moment in the second half of
    // the allowed length, so each piece makes progress and stays bounded.
    const int limit = std::max(10, int(maxSeconds / kFrame));
    std::vector<TimeRange> out;
    for (Span s : padded) {
        while (s.end - s.first > limit) {
            const int from = s.first + limit / 2, to = s.first + limit;
            int cut = from;
            for (int i = from; i < to; ++i)
                if (db[i] < db[cut]) cut = i;
            out.push_back({s.first * kFrame, cut * kFrame});
            s.first = cut;
        }
        out.push_back({s.first * kFrame, s.end * kFrame});
    }
    return out;
}

}  // namespace vantrel::UtterancePieces
