/*
 * Turns an edit mode into concrete option values, a density into a number of overlays, and whole
 * option sets into JSON and back. A mode selects one row of a fixed table, and apply copies that
 * row over the caller's options. Reading fills a separate value first, so the caller's options
 * change only once every key has decoded; a throw part-way leaves them as they were.
 */
#include "AI/AIEditOptions.h"

namespace vantrel {

int perMinute(AIEditOptions::Density density) {
    switch (density) {
        case AIEditOptions::Density::light: return 1;
        case AIEditOptions::Density::medium: return 2;
        case AIEditOptions::Density::heavy: return 4;
    }
    // Reached only by a value outside the three cases, which then counts as medium.
    return 2;
}

void apply(EditMode mode, AIEditOptions& o) {
    using D = AIEditOptions::Density;
    struct Preset {
        bool speedRamps, removeFillers, cutRetakes, zooms;
        D density;
        bool keepSilentDemo;
    };
    // Indexed by the mode's position: auto, maxTrim, balanced, long, gameplay.
    static constexpr Preset presets[] = {
        {true, true, true, true, D::medium, true},    {true, true, true, true, D::heavy, false},
        {true, true, true, true, D::medium, true},    {true, false, true, true, D::light, true},
        {false, false, false, false, D::light, true},
    };
    // The row is found by position alone, so adding or moving a mode needs the same change in the
    // table. For example long_ has position 3: fillers stay in, and its light density gives 1
    // overlay per minute.
    const Preset& p = presets[modeIndex(mode)];
    o.mode = mode;
    o.speedRamps = p.speedRamps;
    // On in every mode, gameplay included, so the table has no column for it; the same goes for
    // animations below.
    o.removeSilences = true;
    o.removeFillers = p.removeFillers;
    o.cutRetakes = p.cutRetakes;
    o.zooms = p.zooms;
    o.animations = true;
    o.density = p.density;
    o.keepSilentDemo = p.keepSilentDemo;
}

void to_json(Json& j, const AIEditOptions& o) {
    j = Json{{"mode", o.mode},
             {"useModel", o.useModel},
             {"speedRamps", o.speedRamps},
             {"removeSilences", o.removeSilences},
             {"removeFillers", o.removeFillers},
             {"cutRetakes", o.cutRetakes},
             {"captions", o.captions},
             {"captionLook", o.captionLook},
             {"zooms", o.zooms},
             {"animations", o.animations},
             {"density", o.density},
             {"chapters", o.chapters},
             {"keepSilentDemo", o.keepSilentDemo},
             {"notes", o.notes}};
}

void from_json(const Json& j, AIEditOptions& o) {
    using namespace JsonRead;
    AIEditOptions r;
    r.mode = required(j, "mode").get<EditMode>();
    r.useModel = requiredBool(j, "useModel");
    r.speedRamps = requiredBool(j, "speedRamps");
    r.removeSilences = requiredBool(j, "removeSilences");
    r.removeFillers = requiredBool(j, "removeFillers");
    r.cutRetakes = requiredBool(j, "cutRetakes");
    r.captions = requiredBool(j, "captions");
    r.captionLook = required(j, "captionLook").get<CaptionLook>();
    r.zooms = requiredBool(j, "zooms");
    r.animations = requiredBool(j, "animations");
    r.density = required(j, "density").get<AIEditOptions::Density>();
    r.chapters = requiredBool(j, "chapters");
    r.keepSilentDemo = requiredBool(j, "keepSilentDemo");
    r.notes = requiredString(j, "notes");
    o = std::move(r);
}

}  // namespace vantrel
