#pragma once
// Saved looks: a named snapshot of an edit's visual style (background,
// padding, corners, window frame, aspect, cursor look, click sounds and music)
// that the user saves once and applies to other recordings. Looks belong to
// the user: all of them live together under the settings key
// "vantrel-style-presets" as a JSON array.
#include "Model/EditorEnums.h"
#include "Model/EditorSettings.h"

#include <string>
#include <vector>

namespace vantrel {

class SettingsStore;

struct StyleLook {
    std::string id;  // a fresh UUID string when the look is made
    std::string name;
    std::string backgroundColor;
    BackgroundType backgroundType{};
    double gradientAngle{};
    std::string gradientFrom;
    std::string gradientTo;
    WallpaperID wallpaperId{};
    PatternKind backgroundPattern{};
    double backgroundPatternOpacity{};
    double padding{};
    double borderRadius{};
    WindowFrame windowFrame{};
    AspectRatio aspectRatio{};
    CursorStyle cursorStyle{};
    std::string cursorColor;
    double cursorScale{};
    double cursorPlayfulness{};
    bool clickSoundsEnabled{};
    MusicTrack musicTrack{};
    double musicVolume{};

    StyleLook() = default;
    // A new look with a fresh id, the name as given and the 19 look fields
    // copied from the settings.
    StyleLook(std::string name, const EditorSettings& from);

    // Sets the 19 look fields of `settings` to this look's values; nothing else.
    void applyTo(EditorSettings& settings) const;

    bool operator==(const StyleLook&) const = default;

    static constexpr const char* settingsKey = "vantrel-style-presets";

    // Every stored look that reads, in stored order; an entry that does not
    // read (a missing key, a text that names no case) is left out here but
    // stays stored. Nothing stored, or data that is no JSON array: empty.
    static std::vector<StyleLook> loadAll(SettingsStore& store);
    static std::vector<StyleLook> loadAll();  // the application's settings

    // Stores the given looks into the list as it is stored now, re-read at
    // this moment: a stored look with the same id is replaced in place, a new
    // one is appended, and every other stored entry — looks saved by another
    // editor window, entries this version cannot read — stays as it was. So
    // pass the looks that changed; deleting is `remove`. False, with nothing
    // stored, when a look holds a number that is not finite.
    static bool saveAll(const std::vector<StyleLook>& looks, SettingsStore& store);
    static bool saveAll(const std::vector<StyleLook>& looks);

    // Removes the stored looks with this id, keeping every other entry.
    static void remove(const std::string& id, SettingsStore& store);
    static void remove(const std::string& id);
};

// Strict: all 21 keys are required; anything missing, null, of the wrong type
// or naming no case throws DecodeError.
void to_json(Json& j, const StyleLook& l);
void from_json(const Json& j, StyleLook& l);

}  // namespace vantrel
