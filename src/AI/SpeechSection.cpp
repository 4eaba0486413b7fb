/*
 * Writes a speech section as a flat JSON object and reads it back, rejecting indices outside zero
 * to one billion.
 */
#include "AI/SpeechSection.h"

namespace vantrel {

void to_json(Json& j, const SpeechSection& s) {
    j = Json{{"index", s.index}, {"fromWord", s.fromWord}, {"toWord", s.toWord}, {"start", s.start},
             {"end", s.end},     {"text", s.text},         {"label", s.label}};
}

void from_json(const Json& j, SpeechSection& s) {
    using namespace JsonRead;
    // The range test runs on the wide value, before the narrowing to int could change it. A throw
    // leaves s with the fields already read.
    auto index = [&](const char* key) {
        const long long v = requiredInteger(j, key);
        if (v < 0 || v > 1'000'000'000) throw DecodeError(std::string("\"") + key + "\" is out of range");
        return int(v);
    };
    s.index = index("index");
    s.fromWord = index("fromWord");
    s.toWord = index("toWord");
    s.start = requiredNumber(j, "start");
    s.end = requiredNumber(j, "end");
    s.text = requiredString(j, "text");
    s.label = required(j, "label").get<EmphasisLabel>();
}

}  // namespace vantrel
