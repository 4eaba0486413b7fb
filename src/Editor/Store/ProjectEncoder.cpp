#include "Editor/Store/ProjectEncoder.h"

#include "Model/JsonRead.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vantrel {

template <class List>
bool ProjectEncoder::fill(Cached<List>& cache, List&& value) {
    if (cache.valid && cache.value == value) return true;
    const Json doc = Json(value);
    cache.valid = false;
    if (!JsonRead::allNumbersFinite(doc)) return false;
    cache.text = doc.dump();
    cache.value = std::move(value);
    cache.valid = true;
    return true;
}

std::optional<std::string> ProjectEncoder::encode(EditorSettings s, std::string* error) {
    const bool finite = fill(captions_, std::move(s.captions)) && fill(cutPoints_, std::move(s.cutPoints)) &&
                        fill(removedRanges_, std::move(s.removedRanges)) &&
                        fill(speedRanges_, std::move(s.speedRanges)) && fill(zoomMarkers_, std::move(s.zoomMarkers)) &&
                        fill(overlays_, std::move(s.overlays));
    s.captions.clear();
    s.cutPoints.clear();
    s.removedRanges.clear();
    s.speedRanges.clear();
    s.zoomMarkers.clear();
    s.overlays.clear();
    const Json rest = Json(s);
    if (!finite || !JsonRead::allNumbersFinite(rest)) {
        if (error) *error = "the edit holds a number that is not finite";
        return std::nullopt;
    }

    // The rest of the record, with an empty list under each long list's key;
    // each of those is replaced by the list's own text. Keys are unique at the
    // top level and a quote inside a string is always escaped, so a pattern
    // can only match its key.
    const std::string head = rest.dump();
    std::vector<std::pair<size_t, const std::string*>> places;
    size_t length = head.size();
    for (auto [key, text] :
         {std::pair{"captions", &captions_.text}, std::pair{"cutPoints", &cutPoints_.text},
          std::pair{"overlays", &overlays_.text}, std::pair{"removedRanges", &removedRanges_.text},
          std::pair{"speedRanges", &speedRanges_.text}, std::pair{"zoomMarkers", &zoomMarkers_.text}}) {
        const std::string pattern = std::string("\"") + key + "\":[]";
        const auto at = head.find(pattern);
        if (at == std::string::npos) continue;
        places.emplace_back(at + pattern.size() - 2, text);
        length += text->size();
    }
    std::sort(places.begin(), places.end());
    std::string out;
    out.reserve(length);
    size_t from = 0;
    for (const auto& [at, text] : places) {
        out.append(head, from, at - from);
        out += *text;
        from = at + 2;  // past the "[]"
    }
    out.append(head, from, std::string::npos);
    return out;
}

}  // namespace vantrel
