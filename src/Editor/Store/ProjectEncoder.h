#pragma once
// The text of "project.json" for one edit after another, made quickly: the
// long lists of an edit (captions with their words, cut points, removed
// ranges, speed ranges, zoom markers, overlays) are encoded again only when
// they changed since the last text, so a drag that moves one marker of a long
// project does not re-encode its thousands of captions. The text is exactly
// what encoding the whole record gives.
#include "Model/EditorSettings.h"

#include <optional>
#include <string>

namespace vantrel {

class ProjectEncoder {
public:
    // The compact JSON text with sorted keys; nothing (with the reason in
    // `error`) when the edit holds a number that is not finite.
    std::optional<std::string> encode(EditorSettings settings, std::string* error = nullptr);

private:
    template <class List>
    struct Cached {
        List value;
        std::string text;
        bool valid = false;
    };
    template <class List>
    static bool fill(Cached<List>& cache, List&& value);

    Cached<std::vector<CaptionSegment>> captions_;
    Cached<std::vector<double>> cutPoints_;
    Cached<std::vector<TimeRange>> removedRanges_;
    Cached<std::vector<SpeedRange>> speedRanges_;
    Cached<std::vector<ZoomMarker>> zoomMarkers_;
    Cached<std::vector<OverlayItem>> overlays_;
};

}  // namespace vantrel
