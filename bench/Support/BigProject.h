#pragma once
// The worst project the editor benchmarks open: a three-hour recording with
// 1,000 clips (100 of them cut), 500 zoom markers, 2,000 word-timed captions
// and 50 sped-up stretches, and 10,000 transcript words to go with it.
#include "Model/EditorSettings.h"
#include "Model/VantrelMeta.h"

#include <string>
#include <vector>

namespace vantrel::bench {

inline constexpr double bigDuration = 3 * 3600;

inline EditorSettings bigEdit(double duration = bigDuration) {
    EditorSettings s;
    s.trimEnd = duration;
    for (int i = 1; i < 1000; ++i) s.cutPoints.push_back(duration * i / 1000);
    for (int i = 0; i < 100; ++i)
        s.removedRanges.push_back({s.cutPoints[size_t(i * 9)], s.cutPoints[size_t(i * 9 + 1)]});
    for (int i = 0; i < 500; ++i)
        s.zoomMarkers.push_back({"marker-" + std::to_string(i), duration * i / 500, 3, 1.5, 0.4, 0.6});
    for (int i = 0; i < 2000; ++i) {
        const double t = duration * i / 2000;
        std::vector<CaptionWord> words;
        for (int w = 0; w < 5; ++w) words.push_back({"word" + std::to_string(w), t + w * 0.4, t + w * 0.4 + 0.3});
        s.captions.push_back({"caption-" + std::to_string(i), t, t + 2, "word0 word1 word2 word3 word4", words});
    }
    for (int i = 0; i < 50; ++i) s.speedRanges.push_back({"user-" + std::to_string(i), i * 200.0, i * 200.0 + 20, 2});
    return s;
}

// Its metadata: 1920x1080, a pointer sample every second.
inline VantrelMeta bigMeta(double duration = bigDuration) {
    VantrelMeta meta;
    meta.duration = duration;
    meta.width = 1920;
    meta.height = 1080;
    for (int i = 0; i < int(duration); ++i) meta.cursorPositions.push_back({double(i), 0.5, 0.5, std::nullopt});
    return meta;
}

inline std::vector<CaptionWord> bigTranscript() {
    std::vector<CaptionWord> words;
    for (int i = 0; i < 10000; ++i) words.push_back({"w" + std::to_string(i), i * 1.0, i * 1.0 + 0.5});
    return words;
}

}  // namespace vantrel::bench
