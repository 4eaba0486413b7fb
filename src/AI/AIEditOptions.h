#pragma once
// What the user asks an AI edit to do: which kinds of change to make, how
// dense the overlays may be, a mode that sets a group of these at once, and
// free-text notes for the web service. One set per user, kept by the editor
// as JSON under the user default "aiEditOptions" and copied into every edit.
#include "Model/EditorEnums.h"

#include <string>

namespace vantrel {

// A preset that sets a fixed group of options. The order of the cases is
// fixed: the planners' per-mode tables are indexed by it.
enum class EditMode { auto_, maxTrim, balanced, long_, gameplay };
template <>
struct EnumTable<EditMode> {
    using C = RawCase<EditMode>;
    static constexpr std::array entries{C{EditMode::auto_, "auto"}, C{EditMode::maxTrim, "maxTrim"},
                                        C{EditMode::balanced, "balanced"}, C{EditMode::long_, "long"},
                                        C{EditMode::gameplay, "gameplay"}};
};

// The position of the mode in its case list.
constexpr int modeIndex(EditMode m) { return static_cast<int>(m); }

struct AIEditOptions {
    // How many overlays the local planner may add.
    enum class Density { light, medium, heavy };

    EditMode mode{EditMode::auto_};
    bool useModel{true};        // plan with the web service when signed in and the recording has sound
    bool speedRamps{true};      // speed up quiet stretches in which the screen is busy
    bool removeSilences{true};  // cut silences
    bool removeFillers{true};   // cut filler words
    bool cutRetakes{true};      // cut retakes and repeated words
    bool captions{true};        // put captions into the project on apply
    CaptionLook captionLook{CaptionLook::karaoke};
    bool zooms{true};       // add zoom markers
    bool animations{true};  // add animated overlays
    Density density{Density::medium};
    bool chapters{true};        // keep the service's chapters and add a chapter bar
    bool keepSilentDemo{true};  // keep silent moments in which the user works on screen
    std::string notes;          // free-text instructions for the web service

    bool operator==(const AIEditOptions&) const = default;
};

template <>
struct EnumTable<AIEditOptions::Density> {
    using C = RawCase<AIEditOptions::Density>;
    static constexpr std::array entries{C{AIEditOptions::Density::light, "light"},
                                        C{AIEditOptions::Density::medium, "medium"},
                                        C{AIEditOptions::Density::heavy, "heavy"}};
};

// Overlays the local planner may add per minute of recording: 1, 2 or 4.
int perMinute(AIEditOptions::Density density);

// Sets the mode's group of options on `options`; useModel, captions,
// captionLook, chapters and notes keep their values.
void apply(EditMode mode, AIEditOptions& options);

// Keys equal to the field names; every one of the 14 is required when
// reading, and a wrong type or an unknown case makes the whole value unreadable.
void to_json(Json& j, const AIEditOptions& o);
void from_json(const Json& j, AIEditOptions& o);

}  // namespace vantrel
