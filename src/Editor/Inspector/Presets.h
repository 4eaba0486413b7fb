#pragma once
// The ready-made choices the style panels offer: background colours and
// gradients in three groups, padding sizes and the drawn cursor's colours.
#include "Model/BackgroundPreset.h"

#include <array>
#include <string_view>
#include <vector>

namespace vantrel::Presets {

struct BackgroundGroup {
    std::string_view id;
    std::string_view title;
};

struct PaddingPreset {
    std::string_view name;
    double padding;  // percent
};

// "Vibrant", "Light" and "Dark", in display order.
const std::array<BackgroundGroup, 3>& backgroundGroups();
// Every background preset, in display order within each group.
const std::vector<BackgroundPreset>& backgrounds();
const std::array<PaddingPreset, 4>& paddingPresets();
// Lower-case colour texts.
const std::array<std::string_view, 8>& cursorColors();
// The same colours as a person says them ("black", "blue"), in the same order.
const std::array<std::string_view, 8>& cursorColorNames();

}  // namespace vantrel::Presets
