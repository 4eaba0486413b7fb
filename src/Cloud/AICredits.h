#pragma once
// The credit balance the web service reports as the member "balance" of its
// answers. All four keys are required whole numbers.
#include "Model/JsonRead.h"

#include <cstdint>
#include <optional>

namespace vantrel {

struct AICredits {
    int64_t monthlyLimit{};  // size of the monthly allowance; below 1 means none
    int64_t monthlyLeft{};   // what is left of this month's allowance
    int64_t bonus{};         // extra credits besides the allowance
    int64_t total{};         // the whole balance
    bool operator==(const AICredits&) const = default;

    // The balance in `value`, or none when it is not an object holding the
    // four whole numbers.
    static std::optional<AICredits> decode(const Json& value);
};

void to_json(Json& j, const AICredits& c);
void from_json(const Json& j, AICredits& c);  // throws DecodeError

}  // namespace vantrel
