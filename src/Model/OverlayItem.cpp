/*
 * Gives each overlay kind its label, symbol, default place and sample content, and converts
 * overlays and their shared style to and from JSON. The per-kind facts sit in one constant table
 * indexed by the enum's value. Reading starts from a default-built record and lets a
 * LenientRead::Reader replace fields key by key, so a bad key costs only itself; an overlay's kind
 * is the exception, and its failure is thrown to the caller. Writing leaves out optional fields
 * that are absent, and reading turns the missing keys back into absent fields.
 */
#include "Model/OverlayItem.h"

#include "Model/LenientRead.h"
#include "Model/Uuid.h"

namespace vantrel {

namespace {

// The views point at string literals, so they stay valid for the whole run.
struct KindInfo {
    std::string_view label;
    std::string_view symbol;
    OverlayPosition position;
};

// Rows follow the declaration order of OverlayKind, since info() uses the enum value as the index:
// steps is 5 and so gets "Step badge" at topLeft. No row may hold auto_, because
// resolvedPosition() returns this place as final.
constexpr KindInfo kKinds[] = {
    {"Checklist", "checklist", OverlayPosition::topRight},
    {"Lower third", "person.text.rectangle", OverlayPosition::bottomLeft},
    {"Title card", "textformat.size", OverlayPosition::center},
    {"Keyword pop", "sparkles", OverlayPosition::center},
    {"Counter", "number", OverlayPosition::topRight},
    {"Step badge", "list.number", OverlayPosition::topLeft},
    {"Callout", "arrow.up.left", OverlayPosition::center},
    {"Spotlight", "flashlight.on.fill", OverlayPosition::center},
    {"Quote", "quote.opening", OverlayPosition::center},
    {"Typewriter", "terminal", OverlayPosition::center},
    {"Emoji burst", "face.smiling", OverlayPosition::center},
    {"End card", "rectangle.portrait.and.arrow.right", OverlayPosition::center},
    {"Before / after", "rectangle.split.2x1", OverlayPosition::center},
    {"Chapter bar", "chart.bar.doc.horizontal", OverlayPosition::top},
};
// Compares the counts only, so a row in the wrong order still compiles.
static_assert(std::size(kKinds) == EnumTable<OverlayKind>::entries.size());

const KindInfo& info(OverlayKind kind) { return kKinds[static_cast<int>(kind)]; }

}  // namespace

std::string_view label(OverlayKind kind) { return info(kind).label; }
std::string_view symbol(OverlayKind kind) { return info(kind).symbol; }
bool usesPoint(OverlayKind kind) { return kind == OverlayKind::callout || kind == OverlayKind::spotlight; }
OverlayPosition defaultPosition(OverlayKind kind) { return info(kind).position; }

OverlayItem sample(OverlayKind kind) {
    OverlayItem o;
    o.id = newUuidString();
    o.kind = kind;
    o.startTime = 0;
    o.endTime = 4;
    o.position = OverlayPosition::auto_;
    // Texts a kind does not set stay empty, and there is no default case, so a new kind needs its
    // own case here.
    switch (kind) {
        case OverlayKind::checklist:
            o.title = "Before you ship";
            o.items = {"Write the README", "Add a demo GIF", "Tag a release"};
            break;
        case OverlayKind::lowerThird:
            o.title = "Your Name";
            o.value = "Founder, Vantrel";
            break;
        case OverlayKind::titleCard:
            o.title = "Chapter one";
            o.value = "Setting things up";
            break;
        case OverlayKind::keywordPop: o.title = "Faster"; break;
        case OverlayKind::counter:
            o.title = "saved every week";
            o.value = "12 hours";
            break;
        case OverlayKind::steps:
            o.title = "Install the app";
            o.value = "1/3";
            break;
        case OverlayKind::callout: o.title = "Click here"; break;
        case OverlayKind::spotlight: o.title = "Right here"; break;
        case OverlayKind::quote:
            o.title = "Ship it before it feels ready.";
            o.value = "Every founder, ever";
            break;
        case OverlayKind::typewriter:
            o.title = "Terminal";
            o.value = "npx vantrel record";
            break;
        case OverlayKind::emojiBurst:
            o.title = "Shipped!";
            o.value = "\U0001F389\U0001F680";
            break;
        case OverlayKind::endCard:
            o.title = "Try it free";
            o.value = "vantrel.app";
            o.items = {"Mac", "Windows", "Linux"};
            break;
        case OverlayKind::compare:
            o.value = "Before|After";
            o.items = {"Raw recording", "Edited in a minute"};
            break;
        case OverlayKind::chapterBar: o.items = {"Intro", "Setup", "Demo"}; break;
    }
    return o;
}

OverlayStyle OverlayStyle::fromJson(const Json& j, std::vector<std::string>* repairs) {
    if (!j.is_object()) throw DecodeError("the overlay style is not an object");
    OverlayStyle s;
    LenientRead::Reader r(j, repairs);
    r.read("theme", s.theme);
    r.read("accent", s.accent);
    r.read("scale", s.scale);
    r.read("enterSeconds", s.enterSeconds);
    return s;
}

OverlayItem OverlayItem::fromJson(const Json& j, std::vector<std::string>* repairs) {
    if (!j.is_object()) throw DecodeError("an overlay is not an object");
    // The kind is looked up by hand because the Reader would swallow a failure and leave the
    // default, turning an unknown overlay into a checklist.
    auto kindIt = j.find("kind");
    if (kindIt == j.end() || kindIt->is_null()) throw DecodeError("an overlay has no \"kind\"");

    OverlayItem o;
    LenientRead::Reader r(j, repairs);
    o.kind = kindIt->get<OverlayKind>();  // throws for a text that is no kind
    auto idIt = j.find("id");
    if (idIt != j.end() && idIt->is_string()) {
        o.id = idIt->get<std::string>();
    } else {
        // A missing or null id is replaced silently; only a wrong type, such as 7, is noted. An
        // empty text is kept as it is.
        if (idIt != j.end() && !idIt->is_null()) r.note("id", "not a text");
        o.id = newUuidString();
    }
    o.startTime = 0;
    r.read("startTime", o.startTime);
    // Set after startTime is read because the fallback depends on it: a start of 10 with no
    // readable end gives 13, where the member's default of 3 would end before the start.
    o.endTime = o.startTime + 3;
    r.read("endTime", o.endTime);
    r.read("title", o.title);
    r.read("value", o.value);
    // The entries of one overlay belong together (and item times pair with
    // them by index), so a bad entry empties that overlay's list as a whole.
    std::vector<std::string> items;
    if (r.read("items", items)) o.items = std::move(items);
    // Read as one list: [0, "x", 9] leaves itemTimes absent, which keeps the remaining times from
    // shifting to the wrong entries.
    r.read("itemTimes", o.itemTimes);
    r.read("position", o.position);
    r.read("x", o.x);
    r.read("y", o.y);
    r.read("accent", o.accent);
    return o;
}

void to_json(Json& j, const OverlayStyle& s) {
    j = Json{{"theme", s.theme}, {"accent", s.accent}, {"scale", s.scale}, {"enterSeconds", s.enterSeconds}};
}

// Passes no repairs list, so replaced keys go unrecorded here; call fromJson directly to learn of
// them.
void from_json(const Json& j, OverlayStyle& s) { s = OverlayStyle::fromJson(j); }

void to_json(Json& j, const OverlayItem& o) {
    j = Json{{"id", o.id},       {"kind", o.kind},   {"startTime", o.startTime}, {"endTime", o.endTime},
             {"title", o.title}, {"value", o.value}, {"items", o.items},         {"position", o.position}};
    if (o.itemTimes) j["itemTimes"] = *o.itemTimes;
    if (o.x) j["x"] = *o.x;
    if (o.y) j["y"] = *o.y;
    if (o.accent) j["accent"] = *o.accent;
}

void from_json(const Json& j, OverlayItem& o) { o = OverlayItem::fromJson(j); }

}  // namespace vantrel
