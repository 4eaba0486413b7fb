#pragma once
// Pointer samples and click points as the metadata document stores them:
// positions are 0..1 of the recorded display from its top-left corner.
#include "Model/JsonRead.h"

#include <optional>
#include <string>

namespace vantrel {

struct CursorSample {
    double time{};
    double x{};
    double y{};
    // The pointer's shape name ("arrow", "text", "pointer", "grab", "grabbing",
    // "resize-ew", "resize-ns"); readers take a missing name as "arrow".
    std::optional<std::string> cursorType;
    bool operator==(const CursorSample&) const = default;
};

struct ClickPoint {
    double x{};
    double y{};
    bool operator==(const ClickPoint&) const = default;
};

void to_json(Json& j, const CursorSample& s);
void from_json(const Json& j, CursorSample& s);
void to_json(Json& j, const ClickPoint& p);
void from_json(const Json& j, ClickPoint& p);

}  // namespace vantrel
