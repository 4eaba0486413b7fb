#pragma once
// One proposed or applied cut of the source timeline, with why it is cut. The
// speech analysis, the planners, applying a plan and the AI edit report all
// speak in these.
#include "Model/EditorEnums.h"

#include <string>

namespace vantrel {

struct CutRange {
    enum class Reason { silence, filler, retake, mistake, tangent, repeated, tighten };

    std::string id;  // a new UUID string unless given
    double start{};  // first second cut
    double end{};    // end of the cut (exclusive)
    Reason reason{Reason::silence};
    std::string note;  // a remark for people; empty for most reasons

    bool operator==(const CutRange&) const = default;

    // A cut with a fresh id.
    static CutRange make(double start, double end, Reason reason, std::string note = {});
};

template <>
struct EnumTable<CutRange::Reason> {
    using C = RawCase<CutRange::Reason>;
    using enum CutRange::Reason;
    static constexpr std::array entries{C{silence, "silence"}, C{filler, "filler"},   C{retake, "retake"},
                                        C{mistake, "mistake"}, C{tangent, "tangent"}, C{repeated, "repeated"},
                                        C{tighten, "tighten"}};
};

// Keys "id", "start", "end", "reason", "note", all required; a reason outside
// the list does not read.
void to_json(Json& j, const CutRange& c);
void from_json(const Json& j, CutRange& c);

}  // namespace vantrel
