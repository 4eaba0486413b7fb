#pragma once
// Overlays: timed graphics laid over the video (checklists, lower thirds,
// title cards, counters, callouts, ...). An overlay's times are on the
// recording's own timeline, the one the frame renderer draws. How each kind is
// drawn belongs to the overlay renderer; this is only their data.
#include "Model/EditorEnums.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// The templates.
enum class OverlayKind {
    checklist,
    lowerThird,
    titleCard,
    keywordPop,
    counter,
    steps,
    callout,
    spotlight,
    quote,
    typewriter,
    emojiBurst,
    endCard,
    compare,
    chapterBar,
};

template <>
struct EnumTable<OverlayKind> {
    static constexpr std::array entries{
        RawCase<OverlayKind>{OverlayKind::checklist, "checklist"},
        RawCase<OverlayKind>{OverlayKind::lowerThird, "lowerThird"},
        RawCase<OverlayKind>{OverlayKind::titleCard, "titleCard"},
        RawCase<OverlayKind>{OverlayKind::keywordPop, "keywordPop"},
        RawCase<OverlayKind>{OverlayKind::counter, "counter"},
        RawCase<OverlayKind>{OverlayKind::steps, "steps"},
        RawCase<OverlayKind>{OverlayKind::callout, "callout"},
        RawCase<OverlayKind>{OverlayKind::spotlight, "spotlight"},
        RawCase<OverlayKind>{OverlayKind::quote, "quote"},
        RawCase<OverlayKind>{OverlayKind::typewriter, "typewriter"},
        RawCase<OverlayKind>{OverlayKind::emojiBurst, "emojiBurst"},
        RawCase<OverlayKind>{OverlayKind::endCard, "endCard"},
        RawCase<OverlayKind>{OverlayKind::compare, "compare"},
        RawCase<OverlayKind>{OverlayKind::chapterBar, "chapterBar"},
    };
};

// Placement on the video; `auto_` ("auto") means the kind's default place.
enum class OverlayPosition { auto_, topLeft, top, topRight, center, bottomLeft, bottom, bottomRight };

template <>
struct EnumTable<OverlayPosition> {
    static constexpr std::array entries{
        RawCase<OverlayPosition>{OverlayPosition::auto_, "auto"},
        RawCase<OverlayPosition>{OverlayPosition::topLeft, "topLeft"},
        RawCase<OverlayPosition>{OverlayPosition::top, "top"},
        RawCase<OverlayPosition>{OverlayPosition::topRight, "topRight"},
        RawCase<OverlayPosition>{OverlayPosition::center, "center"},
        RawCase<OverlayPosition>{OverlayPosition::bottomLeft, "bottomLeft"},
        RawCase<OverlayPosition>{OverlayPosition::bottom, "bottom"},
        RawCase<OverlayPosition>{OverlayPosition::bottomRight, "bottomRight"},
    };
};

// Panel colours of the templates.
enum class OverlayTheme { light, dark, glass };

template <>
struct EnumTable<OverlayTheme> {
    static constexpr std::array entries{
        RawCase<OverlayTheme>{OverlayTheme::light, "light"},
        RawCase<OverlayTheme>{OverlayTheme::dark, "dark"},
        RawCase<OverlayTheme>{OverlayTheme::glass, "glass"},
    };
};

// Display name in the overlays panel, e.g. "Lower third".
std::string_view label(OverlayKind kind);
// Name of the system symbol shown beside the label, e.g. "person.text.rectangle".
std::string_view symbol(OverlayKind kind);
// True for the kinds that point at the overlay's x, y: callout and spotlight.
bool usesPoint(OverlayKind kind);
// Where an overlay of this kind sits when its position is `auto_`; never `auto_`.
OverlayPosition defaultPosition(OverlayKind kind);

struct OverlayItem;
// What the editor inserts when the user adds an overlay of this kind: a fresh
// id, start 0, end 4, position `auto_` and the kind's sample texts.
OverlayItem sample(OverlayKind kind);

// The style shared by all overlays of a project.
struct OverlayStyle {
    OverlayTheme theme{OverlayTheme::dark};
    std::string accent{"#0a84ff"};  // accent of every overlay without its own
    double scale{1};                // size factor (the drawing clamps it)
    double enterSeconds{0.45};      // length of the entrance animation

    // Each key is read on its own and a bad one takes its default; only a
    // value that is not an object fails (DecodeError). Keys that had to be
    // replaced are noted in `repairs` when given.
    static OverlayStyle fromJson(const Json& j, std::vector<std::string>* repairs = nullptr);

    bool operator==(const OverlayStyle&) const = default;
};

// One overlay.
struct OverlayItem {
    std::string id;
    OverlayKind kind{OverlayKind::checklist};
    double startTime{};
    double endTime{3};
    std::string title;
    std::string value;  // second text; its role depends on the kind
    std::vector<std::string> items;
    // When the entry of the same index is reached (a checklist tick, a chapter's start).
    std::optional<std::vector<double>> itemTimes;
    OverlayPosition position{OverlayPosition::auto_};
    // The point the pointing kinds aim at, fractions of the video from its top-left.
    std::optional<double> x;
    std::optional<double> y;
    std::optional<std::string> accent;  // "#" and six hex digits; absent = the style's accent

    OverlayPosition resolvedPosition() const {
        return position == OverlayPosition::auto_ ? defaultPosition(kind) : position;
    }

    // Reads an overlay, each key falling back on its own: a missing or bad
    // "id" gets a new UUID, "endTime" falls back to startTime + 3, and so on.
    // Only an overlay without a readable kind (or a value that is not an
    // object) fails, with DecodeError. Present keys that had to be replaced
    // are noted in `repairs` when given.
    static OverlayItem fromJson(const Json& j, std::vector<std::string>* repairs = nullptr);

    bool operator==(const OverlayItem&) const = default;
};

void to_json(Json& j, const OverlayStyle& s);
void from_json(const Json& j, OverlayStyle& s);
void to_json(Json& j, const OverlayItem& o);
void from_json(const Json& j, OverlayItem& o);

}  // namespace vantrel
