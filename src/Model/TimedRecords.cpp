/*
 * Converts the timed records to and from JSON objects, one pair of functions per record, with the
 * same key names on both sides. The JSON library finds these functions by type, so a list of
 * records, such as a caption's words, converts through them as well. Except for that word list,
 * every key is required when reading; nothing here checks the order of times.
 */
#include "Model/TimedRecords.h"

namespace vantrel {

using namespace JsonRead;

void to_json(Json& j, const TimeRange& r) { j = Json{{"start", r.start}, {"end", r.end}}; }

void from_json(const Json& j, TimeRange& r) {
    r.start = requiredNumber(j, "start");
    r.end = requiredNumber(j, "end");
}

void to_json(Json& j, const SpeedRange& r) {
    j = Json{{"id", r.id}, {"start", r.start}, {"end", r.end}, {"speed", r.speed}};
}

// The struct's default speed of 1 does not stand in for a missing key; speed is required like the
// rest.
void from_json(const Json& j, SpeedRange& r) {
    r.id = requiredString(j, "id");
    r.start = requiredNumber(j, "start");
    r.end = requiredNumber(j, "end");
    r.speed = requiredNumber(j, "speed");
}

void to_json(Json& j, const ZoomMarker& m) {
    j = Json{{"id", m.id}, {"time", m.time}, {"duration", m.duration}, {"amount", m.amount}, {"x", m.x}, {"y", m.y}};
}

void from_json(const Json& j, ZoomMarker& m) {
    m.id = requiredString(j, "id");
    m.time = requiredNumber(j, "time");
    m.duration = requiredNumber(j, "duration");
    m.amount = requiredNumber(j, "amount");
    m.x = requiredNumber(j, "x");
    m.y = requiredNumber(j, "y");
}

void to_json(Json& j, const CropRect& c) { j = Json{{"x", c.x}, {"y", c.y}, {"width", c.width}, {"height", c.height}}; }

void from_json(const Json& j, CropRect& c) {
    c.x = requiredNumber(j, "x");
    c.y = requiredNumber(j, "y");
    c.width = requiredNumber(j, "width");
    c.height = requiredNumber(j, "height");
}

void to_json(Json& j, const CaptionWord& w) { j = Json{{"text", w.text}, {"start", w.start}, {"end", w.end}}; }

void from_json(const Json& j, CaptionWord& w) {
    w.text = requiredString(j, "text");
    w.start = requiredNumber(j, "start");
    w.end = requiredNumber(j, "end");
}

void to_json(Json& j, const CaptionSegment& s) {
    j = Json{{"id", s.id}, {"startTime", s.startTime}, {"endTime", s.endTime}, {"text", s.text}};
    // Left out when there is no list, while an empty list is written as [], so reading back keeps
    // the two apart.
    if (s.words) j["words"] = *s.words;
}

void from_json(const Json& j, CaptionSegment& s) {
    s.id = requiredString(j, "id");
    s.startTime = requiredNumber(j, "startTime");
    s.endTime = requiredNumber(j, "endTime");
    s.text = requiredString(j, "text");
    // Clears a list left from earlier use of s, so a missing or null "words" ends as no list.
    s.words.reset();
    auto it = j.find("words");
    if (it != j.end() && !it->is_null()) {
        if (!it->is_array()) throw DecodeError("\"words\" is not a list");
        // Filled aside and moved in last, so a bad word that throws leaves no partial list in s.
        std::vector<CaptionWord> words;
        words.reserve(it->size());
        for (const Json& w : *it) words.push_back(w.get<CaptionWord>());
        s.words = std::move(words);
    }
}

}  // namespace vantrel
