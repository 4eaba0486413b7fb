/*
 * Converts AI credit counts to and from JSON; `total` is read as sent, not summed from the other
 * fields.
 */
#include "Cloud/AICredits.h"

namespace vantrel {

void to_json(Json& j, const AICredits& c) {
    j = Json{{"monthlyLimit", c.monthlyLimit}, {"monthlyLeft", c.monthlyLeft}, {"bonus", c.bonus}, {"total", c.total}};
}

void from_json(const Json& j, AICredits& c) {
    c.monthlyLimit = JsonRead::requiredInteger(j, "monthlyLimit");
    c.monthlyLeft = JsonRead::requiredInteger(j, "monthlyLeft");
    c.bonus = JsonRead::requiredInteger(j, "bonus");
    c.total = JsonRead::requiredInteger(j, "total");
}

std::optional<AICredits> AICredits::decode(const Json& value) {
    try {
        // Runs `from_json` above; a standard exception on the way becomes an empty result.
        return value.get<AICredits>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace vantrel
