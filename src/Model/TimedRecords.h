#pragma once
// The small timed records an edit is made of: spans of source time that are
// cut or sped up, zoom markers, the user's crop, and caption lines with their
// word timings. All times are seconds of source time; fractions are 0..1 of the
// source frame from its top-left corner. The records carry no behaviour.
#include "Model/JsonRead.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// A span of source time. Nothing orders or validates the pair: removed ranges
// may arrive unsorted, overlapping or reversed; the timeline maths normalises.
struct TimeRange {
    double start{};
    double end{};
    bool operator==(const TimeRange&) const = default;
};

// A sped-up span of source time.
struct SpeedRange {
    std::string id;
    double start{};
    double end{};
    double speed{1};
    bool operator==(const SpeedRange&) const = default;
};

// One zoom of the virtual camera. It covers `time` to `time + duration`, both
// ends included; `x`, `y` are the focus used only when no pointer is known.
struct ZoomMarker {
    std::string id;
    double time{};
    double duration{};
    double amount{};
    double x{};
    double y{};
    bool operator==(const ZoomMarker&) const = default;
};

// The user's crop of the source frame, in fractions.
struct CropRect {
    double x{};
    double y{};
    double width{1};
    double height{1};
    bool operator==(const CropRect&) const = default;
};

// One recognised word with its timing.
struct CaptionWord {
    std::string text;
    double start{};
    double end{};
    bool operator==(const CaptionWord&) const = default;
};

// One caption line; `words` is absent for a plain line (an empty list is not
// the same as no list).
struct CaptionSegment {
    std::string id;
    double startTime{};
    double endTime{};
    std::string text;
    std::optional<std::vector<CaptionWord>> words;
    bool operator==(const CaptionSegment&) const = default;
};

void to_json(Json& j, const TimeRange& r);
void from_json(const Json& j, TimeRange& r);
void to_json(Json& j, const SpeedRange& r);
void from_json(const Json& j, SpeedRange& r);
void to_json(Json& j, const ZoomMarker& m);
void from_json(const Json& j, ZoomMarker& m);
void to_json(Json& j, const CropRect& c);
void from_json(const Json& j, CropRect& c);
void to_json(Json& j, const CaptionWord& w);
void from_json(const Json& j, CaptionWord& w);
void to_json(Json& j, const CaptionSegment& s);
void from_json(const Json& j, CaptionSegment& s);

}  // namespace vantrel

// Time ranges serve as keys of sets and caches.
template <>
struct std::hash<vantrel::TimeRange> {
    size_t operator()(const vantrel::TimeRange& r) const noexcept {
        size_t a = std::hash<double>{}(r.start);
        size_t b = std::hash<double>{}(r.end);
        return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};
