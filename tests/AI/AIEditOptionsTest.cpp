/*
 * Pins the JSON form of the AI edit options and the switches an edit mode sets. One test encodes
 * the options, spoils single keys and expects decoding to throw. The other applies each mode of a
 * table to options filled beforehand, so a field the mode must leave alone shows up if it changes.
 * A new option or a changed preset has to be entered here too.
 */
#include "AI/AIEditOptions.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(AIEditOptionsTest, JsonRoundTripIsStrictAboutEveryKey) {
    AIEditOptions o;
    EXPECT_EQ(Json(o).get<AIEditOptions>(), o);
    o.mode = EditMode::long_;
    o.density = AIEditOptions::Density::heavy;
    o.captionLook = CaptionLook::bold;
    o.notes = "keep the intro";
    o.useModel = false;
    const Json j = o;
    EXPECT_EQ(j.at("mode"), "long");
    EXPECT_EQ(j.at("density"), "heavy");
    // An option that joins the JSON changes this count.
    EXPECT_EQ(j.size(), 14u);
    EXPECT_EQ(j.get<AIEditOptions>(), o);

    // Takes one key at a time out of a fresh copy: no default fills in for a missing key.
    for (const auto& [key, _] : j.items()) {
        SCOPED_TRACE(key);
        Json missing = j;
        missing.erase(key);
        EXPECT_THROW(missing.get<AIEditOptions>(), DecodeError);
    }
    Json wrong = j;
    // Mode names are matched with their case. Further down, 1 does not pass for a boolean, nor
    // null for an empty string.
    wrong["mode"] = "Balanced";
    EXPECT_THROW(wrong.get<AIEditOptions>(), DecodeError);
    wrong = j;
    wrong["zooms"] = 1;
    EXPECT_THROW(wrong.get<AIEditOptions>(), DecodeError);
    wrong = j;
    wrong["notes"] = nullptr;
    EXPECT_THROW(wrong.get<AIEditOptions>(), DecodeError);
}

TEST(AIEditOptionsTest, ModesSetTheirGroupAndLeaveTheRest) {
    using D = AIEditOptions::Density;
    struct Row {
        EditMode mode;
        bool speedRamps, removeFillers, cutRetakes, zooms;
        D density;
        bool keepSilentDemo;
    };
    const Row rows[] = {
        {EditMode::auto_, true, true, true, true, D::medium, true},
        {EditMode::maxTrim, true, true, true, true, D::heavy, false},
        {EditMode::balanced, true, true, true, true, D::medium, true},
        {EditMode::long_, true, false, true, true, D::light, true},
        {EditMode::gameplay, false, false, false, false, D::light, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(rawValue(r.mode)));
        AIEditOptions o;
        o.useModel = false;
        o.captions = false;
        o.captionLook = CaptionLook::minimal;
        o.chapters = false;
        o.notes = "n";
        // Off before the call, so the checks for true below prove that the mode itself turned
        // these two on.
        o.removeSilences = false;
        o.animations = false;
        const AIEditOptions before = o;
        apply(r.mode, o);
        EXPECT_EQ(o.mode, r.mode);
        EXPECT_EQ(o.speedRamps, r.speedRamps);
        EXPECT_EQ(o.removeFillers, r.removeFillers);
        EXPECT_EQ(o.cutRetakes, r.cutRetakes);
        EXPECT_EQ(o.zooms, r.zooms);
        EXPECT_EQ(o.density, r.density);
        EXPECT_EQ(o.keepSilentDemo, r.keepSilentDemo);
        EXPECT_TRUE(o.removeSilences);
        EXPECT_TRUE(o.animations);
        EXPECT_EQ(o.useModel, before.useModel);
        EXPECT_EQ(o.captions, before.captions);
        EXPECT_EQ(o.captionLook, before.captionLook);
        EXPECT_EQ(o.chapters, before.chapters);
        EXPECT_EQ(o.notes, before.notes);
    }
    // Gameplay then balanced brings the switches back.
    AIEditOptions o;
    apply(EditMode::gameplay, o);
    // Gameplay has just turned ramps, retakes and zooms off and set light density, so balanced
    // must write these values and not assume them.
    apply(EditMode::balanced, o);
    EXPECT_TRUE(o.speedRamps && o.cutRetakes && o.zooms && o.keepSilentDemo);
    EXPECT_EQ(o.density, D::medium);

    EXPECT_EQ(perMinute(D::light), 1);
    EXPECT_EQ(perMinute(D::medium), 2);
    EXPECT_EQ(perMinute(D::heavy), 4);
    EXPECT_EQ(modeIndex(EditMode::gameplay), 4);
}

}  // namespace
}  // namespace vantrel
