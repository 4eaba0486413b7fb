/*
 * Holds the fixed tables of choices as function-local statics, built on the first call and handed
 * out by const reference, so callers share one copy that lives until the program ends. The tables
 * are tied together by value and by position: a background names its group by id, and a cursor
 * colour and its spoken name share an index.
 */
#include "Editor/Inspector/Presets.h"

namespace vantrel::Presets {

const std::array<BackgroundGroup, 3>& backgroundGroups() {
    // The first text is the id that backgrounds refer to, the second the title. The outermost
    // braces belong to std::array, the next to the array inside it.
    static const std::array<BackgroundGroup, 3> groups{{{"vibrant", "Vibrant"}, {"light", "Light"}, {"dark", "Dark"}}};
    return groups;
}

const std::vector<BackgroundPreset>& backgrounds() {
    using T = BackgroundType;
    // The last text of an entry must match an id in backgroundGroups: 16 entries are vibrant, 4
    // light and 4 dark. The number before it is the gradient angle in degrees. Solid entries
    // repeat their one colour in both places and carry angle 0.
    static const std::vector<BackgroundPreset> presets{
        {"Sunset", T::gradient, "#ff7e5f", "#feb47b", 135, "vibrant"},
        {"Grape", T::gradient, "#7f5af0", "#c084fc", 135, "vibrant"},
        {"Sky", T::gradient, "#2563eb", "#38bdf8", 135, "vibrant"},
        {"Coral", T::gradient, "#f43f5e", "#fb7185", 135, "vibrant"},
        {"Emerald", T::gradient, "#059669", "#34d399", 135, "vibrant"},
        {"Peach", T::gradient, "#f97316", "#fbbf24", 135, "vibrant"},
        {"Indigo", T::gradient, "#4338ca", "#6366f1", 135, "vibrant"},
        {"Rose Gold", T::gradient, "#b76e79", "#eacda3", 135, "vibrant"},
        {"Candy", T::gradient, "#f472b6", "#a78bfa", 120, "vibrant"},
        {"Tropical", T::gradient, "#06b6d4", "#22c55e", 140, "vibrant"},
        {"Flame", T::gradient, "#ef4444", "#f59e0b", 125, "vibrant"},
        {"Neon", T::gradient, "#22d3ee", "#e879f9", 160, "vibrant"},
        {"Mango", T::gradient, "#fb923c", "#f472b6", 135, "vibrant"},
        {"Lagoon", T::gradient, "#0ea5e9", "#14b8a6", 150, "vibrant"},
        {"Berry", T::gradient, "#db2777", "#7c3aed", 130, "vibrant"},
        {"Citrus", T::gradient, "#84cc16", "#facc15", 135, "vibrant"},
        {"Cloud", T::gradient, "#f8fafc", "#e2e8f0", 135, "light"},
        {"Snow", T::solid, "#ffffff", "#ffffff", 0, "light"},
        {"Mint", T::gradient, "#f0fdf4", "#dcfce7", 135, "light"},
        {"Blush", T::gradient, "#fdf2f8", "#fce7f3", 135, "light"},
        {"Midnight", T::gradient, "#1a1a2e", "#16213e", 135, "dark"},
        {"Slate", T::gradient, "#0f172a", "#1e293b", 135, "dark"},
        {"Aurora", T::gradient, "#0f172a", "#4c1d95", 135, "dark"},
        {"Pure Black", T::solid, "#000000", "#000000", 0, "dark"},
    };
    return presets;
}

const std::array<PaddingPreset, 4>& paddingPresets() {
    static const std::array<PaddingPreset, 4> presets{{{"None", 0}, {"Small", 6}, {"Medium", 12}, {"Large", 22}}};
    return presets;
}

const std::array<std::string_view, 8>& cursorColors() {
    static const std::array<std::string_view, 8> colors{"#0a0a0a", "#ffffff", "#3b82f6", "#ef4444",
                                                        "#22c55e", "#f59e0b", "#a855f7", "#ec4899"};
    return colors;
}

const std::array<std::string_view, 8>& cursorColorNames() {
    // Order matters: entry 2, "blue", names "#3b82f6", entry 2 of cursorColors. Adding or moving a
    // colour means doing the same here.
    static const std::array<std::string_view, 8> names{"black", "white", "blue",   "red",
                                                       "green", "amber", "purple", "pink"};
    return names;
}

}  // namespace vantrel::Presets
