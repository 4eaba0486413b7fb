#pragma once
// The enumerations of the edit settings, each with its stored text.
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// Smoothing preset of the drawn cursor's path.
enum class CursorPresetName { smooth, snappy, slow };

std::string_view rawValue(CursorPresetName v);
std::optional<CursorPresetName> cursorPresetName(std::string_view raw);

}  // namespace vantrel
