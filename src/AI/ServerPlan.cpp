/*
 * Reads the web service's edit plan from JSON and makes a copy of it that fits a recording of
 * known length. `fromMember` turns an answer's member into a plan through the `from_json` readers
 * below and folds their failures into `Unusable`. Those readers deal with keys and types; ranges
 * are left to `sanitized`, which takes the plan item by item through the clamping helpers. A wrong
 * type therefore loses the whole plan, while a time outside the recording costs at most its own
 * item.
 */
#include "AI/ServerPlan.h"

#include "AI/JsonLists.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

using Limits = ServerPlan::Limits;

// `text` cut to at most `maxBytes` bytes, never inside a UTF-8 sequence.
std::string capped(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // `text[n]` is the first byte left out. While it is a continuation byte (10xxxxxx) the cut
    // would split a character, so it moves back: with a limit of 500 and a two-byte letter at
    // bytes 499 and 500, `n` drops to 499 and the whole letter goes.
    size_t n = maxBytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

// Keeps the first `maxCount` texts and shortens each one separately, so a long text is cut but
// never pushes out its neighbours.
std::vector<std::string> capped(const std::vector<std::string>& texts, size_t maxCount, size_t maxBytes) {
    std::vector<std::string> out;
    out.reserve(std::min(texts.size(), maxCount));
    for (size_t i = 0; i < texts.size() && i < maxCount; ++i) out.push_back(capped(texts[i], maxBytes));
    return out;
}

bool finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

double unit(double v) { return std::clamp(v, 0.0, 1.0); }

// A span clamped into [0, duration]; nothing when it is not finite, reversed
// or left without length.
bool clampSpan(double& start, double& end, double duration) {
    // Finiteness is tested first because a NaN makes `end < start` false and would slip through to
    // the clamps.
    if (!finite({start, end}) || end < start) return false;
    start = std::clamp(start, 0.0, duration);
    end = std::clamp(end, 0.0, duration);
    // Compared again after clamping: in a 60 s recording 58 to 70 becomes 58 to 60 and stays,
    // while 61 to 70 shrinks to 60 to 60 and is refused. The arguments are changed even then, so
    // callers pass their own copy.
    return end > start;
}

// A word's span clamped into [0, duration]. A word may start and end at once
// (a short word the service timed to one instant); one that is not finite,
// reversed or wholly outside the recording is dropped.
bool clampWord(double& start, double& end, double duration) {
    // The outside test must precede the clamps, which would otherwise pull a word at 70 to 71 s
    // onto the end of a 60 s recording as an instant at 60.
    if (!finite({start, end}) || end < start || start > duration || end < 0) return false;
    start = std::clamp(start, 0.0, duration);
    end = std::clamp(end, 0.0, duration);
    return true;
}

}  // namespace

ServerPlan ServerPlan::sanitized(double duration) const {
    // Every clamp below uses `duration` as its upper bound, and `std::clamp` needs that to be no
    // less than 0. With 0 no cut, overlay or zoom survives, since none can keep a length.
    if (!std::isfinite(duration) || duration < 0) duration = 0;
    ServerPlan out;

    for (const auto& t : tokens) {
        // The limit counts items kept, not items seen, so dropped ones use up no room. The lists
        // below work the same way.
        if (out.tokens.size() == Limits::tokens) break;
        Token v{capped(t.text, Limits::shortText), t.start, t.end};
        if (clampWord(v.start, v.end, duration)) out.tokens.push_back(std::move(v));
    }
    for (const auto& c : cuts) {
        if (out.cuts.size() == Limits::cuts) break;
        Cut v{c.start, c.end, capped(c.reason, Limits::shortText), capped(c.note, Limits::shortText), c.sure};
        if (clampSpan(v.start, v.end, duration)) out.cuts.push_back(std::move(v));
    }
    for (const auto& o : overlays) {
        if (out.overlays.size() == Limits::overlays) break;
        Overlay v;
        v.tool = capped(o.tool, Limits::shortText);
        v.start = o.start;
        v.end = o.end;
        if (!clampSpan(v.start, v.end, duration)) continue;
        v.title = capped(o.title, Limits::shortText);
        v.value = capped(o.value, Limits::shortText);
        v.items = capped(o.items, Limits::items, Limits::shortText);
        // Item times run beside the items: one bad time drops them all.
        if (std::all_of(o.itemTimes.begin(), o.itemTimes.end(), [](double t) { return std::isfinite(t); })) {
            // Cutting at the same limit as `items`, and clamping instead of skipping, keeps each
            // time at the index of its item.
            for (size_t i = 0; i < o.itemTimes.size() && i < Limits::items; ++i)
                v.itemTimes.push_back(std::clamp(o.itemTimes[i], 0.0, duration));
        }
        // A target with a number that is not finite is left out, but the overlay itself stays.
        if (o.target && finite({o.target->x, o.target->y, o.target->w, o.target->h})) {
            Target t{unit(o.target->x), unit(o.target->y), 0, 0, capped(o.target->label, Limits::shortText)};
            // The width is limited by what remains right of the clamped `x`: x 0.8 with w 0.5
            // gives w 0.2. The height follows `y` likewise, so the box ends on the screen.
            t.w = std::clamp(o.target->w, 0.0, 1.0 - t.x);
            t.h = std::clamp(o.target->h, 0.0, 1.0 - t.y);
            v.target = std::move(t);
        }
        v.position = capped(o.position, Limits::shortText);
        out.overlays.push_back(std::move(v));
    }
    for (const auto& z : zooms) {
        if (out.zooms.size() == Limits::zooms) break;
        Zoom v{z.start, z.end, z.amount, z.x, z.y, capped(z.why, Limits::shortText)};
        if (!std::isfinite(v.amount) || !clampSpan(v.start, v.end, duration)) continue;
        v.amount = std::clamp(v.amount, 1.0, Limits::maxZoom);
        // A focus that is not a number counts as none given; a given one stays on screen.
        if (!finite({v.x, v.y}) || v.x < 0 || v.y < 0) {
            // One negative coordinate discards both, so a focus is either complete or exactly -1,
            // -1.
            v.x = v.y = -1;
        } else {
            v.x = unit(v.x);
            v.y = unit(v.y);
        }
        out.zooms.push_back(std::move(v));
    }
    for (const auto& c : chapters) {
        if (out.chapters.size() == Limits::chapters) break;
        // Chapters are points, so one past the end is moved there instead of dropped: 75 s in a 60
        // s recording becomes 60.
        if (!std::isfinite(c.time)) continue;
        out.chapters.push_back({std::clamp(c.time, 0.0, duration), capped(c.title, Limits::shortText)});
    }
    out.title = capped(title, Limits::shortText);
    out.summary = capped(summary, Limits::longText);
    out.description = capped(description, Limits::longText);
    out.tags = capped(tags, Limits::tags, Limits::shortText);
    out.review = capped(review, Limits::review, Limits::longText);
    return out;
}

ServerPlan ServerPlan::fromMember(const Json* member) {
    // The null test comes first because `member` is dereferenced right after it.
    if (!member || !(member->is_object() || member->is_array())) throw Unusable(nothingUsableMessage);
    try {
        return member->get<ServerPlan>();
    } catch (const std::exception&) {
        // Any standard exception from the nested readers ends here, so callers see a single type
        // with a text fit for the user.
        throw Unusable(unreadableMessage);
    }
}

void to_json(Json& j, const ServerPlan::Token& v) { j = Json{{"text", v.text}, {"start", v.start}, {"end", v.end}}; }

void from_json(const Json& j, ServerPlan::Token& v) {
    using namespace JsonRead;
    // The braces fill the fields by position, so their order must match the struct's declaration.
    // `v` is assigned only once all reads have succeeded.
    v = {requiredString(j, "text"), requiredNumber(j, "start"), requiredNumber(j, "end")};
}

void to_json(Json& j, const ServerPlan::Cut& v) {
    j = Json{{"start", v.start}, {"end", v.end}, {"reason", v.reason}, {"note", v.note}, {"sure", v.sure}};
}

void from_json(const Json& j, ServerPlan::Cut& v) {
    using namespace JsonRead;
    v = {requiredNumber(j, "start"), requiredNumber(j, "end"), requiredString(j, "reason"), requiredString(j, "note"),
         requiredBool(j, "sure")};
}

void to_json(Json& j, const ServerPlan::Target& v) {
    j = Json{{"x", v.x}, {"y", v.y}, {"w", v.w}, {"h", v.h}, {"label", v.label}};
}

void from_json(const Json& j, ServerPlan::Target& v) {
    using namespace JsonRead;
    v = {requiredNumber(j, "x"), requiredNumber(j, "y"), requiredNumber(j, "w"), requiredNumber(j, "h"),
         requiredString(j, "label")};
}

void to_json(Json& j, const ServerPlan::Overlay& v) {
    j = Json{{"tool", v.tool},           {"start", v.start},      {"end", v.end},
             {"title", v.title},         {"value", v.value},      {"items", v.items},
             {"itemTimes", v.itemTimes}, {"position", v.position}};
    // Without a target the key is omitted, which the reader accepts as none.
    if (v.target) j["target"] = *v.target;
}

void from_json(const Json& j, ServerPlan::Overlay& v) {
    using namespace JsonRead;
    // Filled apart from `v`, so a read that throws halfway leaves the caller's overlay as it was.
    ServerPlan::Overlay o;
    o.tool = requiredString(j, "tool");
    o.start = requiredNumber(j, "start");
    o.end = requiredNumber(j, "end");
    o.title = requiredString(j, "title");
    o.value = requiredString(j, "value");
    o.items = JsonLists::texts(required(j, "items"), "items");
    o.itemTimes = JsonLists::numbers(required(j, "itemTimes"), "itemTimes");
    if (auto it = j.find("target"); it != j.end() && !it->is_null()) o.target = it->get<ServerPlan::Target>();
    o.position = requiredString(j, "position");
    v = std::move(o);
}

void to_json(Json& j, const ServerPlan::Zoom& v) {
    j = Json{{"start", v.start}, {"end", v.end}, {"amount", v.amount}, {"x", v.x}, {"y", v.y}, {"why", v.why}};
}

void from_json(const Json& j, ServerPlan::Zoom& v) {
    using namespace JsonRead;
    // Five numbers in a row: swapping two here, or in the struct, would still compile and mix up
    // their meaning.
    v = {requiredNumber(j, "start"), requiredNumber(j, "end"), requiredNumber(j, "amount"),
         requiredNumber(j, "x"),     requiredNumber(j, "y"),   requiredString(j, "why")};
}

void to_json(Json& j, const ServerPlan::Chapter& v) { j = Json{{"time", v.time}, {"title", v.title}}; }

void from_json(const Json& j, ServerPlan::Chapter& v) {
    v = {JsonRead::requiredNumber(j, "time"), JsonRead::requiredString(j, "title")};
}

void to_json(Json& j, const ServerPlan& v) {
    j = Json{{"tokens", v.tokens},     {"cuts", v.cuts},    {"overlays", v.overlays}, {"zooms", v.zooms},
             {"chapters", v.chapters}, {"title", v.title},  {"summary", v.summary},   {"description", v.description},
             {"tags", v.tags},         {"review", v.review}};
}

void from_json(const Json& j, ServerPlan& v) {
    using namespace JsonRead;
    ServerPlan p;
    // A single unreadable element throws out of the whole plan; nothing is skipped at this stage.
    p.tokens = JsonLists::records<ServerPlan::Token>(required(j, "tokens"), "tokens");
    p.cuts = JsonLists::records<ServerPlan::Cut>(required(j, "cuts"), "cuts");
    p.overlays = JsonLists::records<ServerPlan::Overlay>(required(j, "overlays"), "overlays");
    p.zooms = JsonLists::records<ServerPlan::Zoom>(required(j, "zooms"), "zooms");
    p.chapters = JsonLists::records<ServerPlan::Chapter>(required(j, "chapters"), "chapters");
    p.title = requiredString(j, "title");
    p.summary = requiredString(j, "summary");
    p.description = requiredString(j, "description");
    p.tags = JsonLists::texts(required(j, "tags"), "tags");
    p.review = JsonLists::texts(required(j, "review"), "review");
    v = std::move(p);
}

}  // namespace vantrel
