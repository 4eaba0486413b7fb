#pragma once
// One ready-made background the background panel offers: a solid colour or a
// gradient between two colour texts.
#include "Model/EditorEnums.h"

#include <string>

namespace vantrel {

struct BackgroundPreset {
    std::string name;
    BackgroundType type{BackgroundType::gradient};
    std::string from;  // lower-case colour texts
    std::string to;
    double angle{};  // degrees
    std::string group;
    bool operator==(const BackgroundPreset&) const = default;
};

}  // namespace vantrel
