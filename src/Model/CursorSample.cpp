/*
 * Turns pointer samples and click points into JSON objects and back, with time and coordinates
 * read as required numbers and the shape name as optional.
 */
#include "Model/CursorSample.h"

namespace vantrel {

using namespace JsonRead;

void to_json(Json& j, const CursorSample& s) {
    j = Json{{"time", s.time}, {"x", s.x}, {"y", s.y}};
    // Without a shape name the key is left out, not written as null.
    if (s.cursorType) j["cursorType"] = *s.cursorType;
}

void from_json(const Json& j, CursorSample& s) {
    s.time = requiredNumber(j, "time");
    s.x = requiredNumber(j, "x");
    s.y = requiredNumber(j, "y");
    s.cursorType = optionalString(j, "cursorType");
}

void to_json(Json& j, const ClickPoint& p) { j = Json{{"x", p.x}, {"y", p.y}}; }

void from_json(const Json& j, ClickPoint& p) {
    p.x = requiredNumber(j, "x");
    p.y = requiredNumber(j, "y");
}

}  // namespace vantrel
