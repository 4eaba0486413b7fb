/*
 * Builds cuts under newly made ids and carries them to and from JSON, using the same five keys in
 * both directions.
 */
#include "AI/CutRange.h"

#include "Model/Uuid.h"

namespace vantrel {

CutRange CutRange::make(double start, double end, Reason reason, std::string note) {
    // Only the id is made here; `start` and `end` are stored as given, unordered and unclamped.
    return CutRange{newUuidString(), start, end, reason, std::move(note)};
}

void to_json(Json& j, const CutRange& c) {
    j = Json{{"id", c.id}, {"start", c.start}, {"end", c.end}, {"reason", c.reason}, {"note", c.note}};
}

void from_json(const Json& j, CutRange& c) {
    using namespace JsonRead;
    c.id = requiredString(j, "id");
    c.start = requiredNumber(j, "start");
    c.end = requiredNumber(j, "end");
    c.reason = required(j, "reason").get<CutRange::Reason>();
    c.note = requiredString(j, "note");
}

}  // namespace vantrel
