#include "Model/EditorEnums.h"

namespace vantrel {

std::string_view rawValue(CursorPresetName v) {
    switch (v) {
        case CursorPresetName::smooth: return "smooth";
        case CursorPresetName::snappy: return "snappy";
        case CursorPresetName::slow: return "slow";
    }
    return "snappy";
}

std::optional<CursorPresetName> cursorPresetName(std::string_view raw) {
    if (raw == "smooth") return CursorPresetName::smooth;
    if (raw == "snappy") return CursorPresetName::snappy;
    if (raw == "slow") return CursorPresetName::slow;
    return std::nullopt;
}

}  // namespace vantrel
