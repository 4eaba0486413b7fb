#pragma once
// A stretch of speech, grouped from recognised words so that the planner can
// weigh it as a whole, and the emphasis the planner gives it.
#include "Model/EditorEnums.h"

#include <string>

namespace vantrel {

enum class EmphasisLabel { normal, emphasis, critical };
template <>
struct EnumTable<EmphasisLabel> {
    using C = RawCase<EmphasisLabel>;
    static constexpr std::array entries{C{EmphasisLabel::normal, "normal"}, C{EmphasisLabel::emphasis, "emphasis"},
                                        C{EmphasisLabel::critical, "critical"}};
};

struct SpeechSection {
    int index{};       // position in its list, from 0
    int fromWord{};    // index of its first word
    int toWord{};      // index of its last word (inclusive)
    double start{};    // start of the first word
    double end{};      // end of the last word
    std::string text;  // the words as recognised, joined by single spaces
    EmphasisLabel label{EmphasisLabel::normal};

    bool operator==(const SpeechSection&) const = default;
};

// Keys equal to the field names, all required.
void to_json(Json& j, const SpeechSection& s);
void from_json(const Json& j, SpeechSection& s);

}  // namespace vantrel
