/*
 * Converts heard lines to and from JSON, leaving "abandoned" out when it is unset, so unknown
 * stays distinct from false.
 */
#include "AI/AIEditCloud.h"

namespace vantrel {

void to_json(Json& j, const HeardLine& l) {
    j = Json{{"t", l.t}, {"text", l.text}};
    if (l.abandoned) j["abandoned"] = *l.abandoned;
}

void from_json(const Json& j, HeardLine& l) {
    using namespace JsonRead;
    HeardLine out{requiredNumber(j, "t"), requiredString(j, "text"), std::nullopt};
    if (auto it = j.find("abandoned"); it != j.end() && !it->is_null()) {
        if (!it->is_boolean()) throw DecodeError("\"abandoned\" is not a boolean");
        out.abandoned = it->get<bool>();
    }
    // Assigned last, so a throw above leaves l unchanged.
    l = std::move(out);
}

}  // namespace vantrel
