/*
 * Guards the texts that stand for enum cases, the order and labels of some lists, the music
 * catalogue, and the reading of colour texts. A shared template sends each case through its text
 * and through Json and back, and the other tests pin single texts and refusals. Changing a raw
 * text or a list's order shows up here.
 */
#include "Model/EditorEnums.h"
#include "Model/RGB.h"

#include <gtest/gtest.h>

#include <set>

using namespace vantrel;

namespace {

// Every case's raw text reads back as that case, and the texts are distinct.
template <class E>
void expectRoundTrip(size_t count) {
    auto cases = allCases<E>();
    // The caller writes the count out, so adding or dropping a case fails here until the number is
    // changed too.
    ASSERT_EQ(cases.size(), count);
    std::set<std::string_view> seen;
    for (E c : cases) {
        EXPECT_EQ(parse<E>(rawValue(c)), c) << rawValue(c);
        // insert gives false in second for a text already in the set, which exposes two cases
        // sharing one.
        EXPECT_TRUE(seen.insert(rawValue(c)).second) << rawValue(c);
        EXPECT_EQ(Json(c).get<E>(), c);
    }
}

}  // namespace

TEST(EditorEnums, EveryCaseRoundTripsThroughItsText) {
    expectRoundTrip<BackgroundType>(3);
    expectRoundTrip<WallpaperID>(8);
    expectRoundTrip<PatternKind>(7);
    expectRoundTrip<WindowFrame>(3);
    expectRoundTrip<CursorStyle>(3);
    expectRoundTrip<CursorAnchorPreset>(5);
    expectRoundTrip<WebcamCorner>(4);
    expectRoundTrip<WebcamShape>(2);
    expectRoundTrip<ExportResolution>(4);
    expectRoundTrip<ExportFormat>(2);
    expectRoundTrip<AspectRatio>(5);
    expectRoundTrip<CaptionLook>(5);
    expectRoundTrip<CropAspectLock>(6);
    expectRoundTrip<MusicTrack>(20);
    expectRoundTrip<CursorPresetName>(3);
}

TEST(EditorEnums, OnlyExactTextsParse) {
    EXPECT_EQ(parse<AspectRatio>("9:16"), AspectRatio::vertical);
    EXPECT_EQ(parse<WindowFrame>("macos-dark"), WindowFrame::macosDark);
    EXPECT_EQ(parse<MusicTrack>("cc0-beach"), MusicTrack::beach);
    // Nothing is trimmed and letter case counts: "Auto" is the label of a case, not its raw text.
    for (std::string_view bad : {"16:9 ", " 16:9", "Auto", "3:2", ""}) EXPECT_FALSE(parse<AspectRatio>(bad)) << bad;
    EXPECT_FALSE(parse<MusicTrack>("beach"));
    EXPECT_FALSE(parse<BackgroundType>("Solid"));
    // parse answers an unknown text with an empty result, but reading from Json throws, for a
    // number as well as for an unlisted text.
    EXPECT_THROW(Json(42).get<ExportFormat>(), DecodeError);
    EXPECT_THROW(Json("webm").get<ExportFormat>(), DecodeError);
}

TEST(EditorEnums, CropLockOrderDiffersFromAspectRatio) {
    // Place 4 holds 9:16 here but place 2 does in AspectRatio, so an index must not be carried
    // from one list to the other.
    auto locks = allCases<CropAspectLock>();
    EXPECT_EQ(rawValue(locks[3]), "1:1");
    EXPECT_EQ(rawValue(locks[4]), "9:16");
    EXPECT_EQ(rawValue(allCases<AspectRatio>()[2]), "9:16");
    EXPECT_EQ(label(AspectRatio::auto_), "Auto");
    EXPECT_EQ(label(AspectRatio::classic), "4:3");
}

TEST(EditorEnums, MusicCatalogueGroupsNamesAndHints) {
    EXPECT_EQ(group(MusicTrack::none), MusicTrackGroup::synth);
    EXPECT_EQ(group(MusicTrack::pianoKeys), MusicTrackGroup::synth);
    EXPECT_EQ(group(MusicTrack::mountainKing), MusicTrackGroup::classics);
    EXPECT_EQ(group(MusicTrack::hollwickAria), MusicTrackGroup::classics);
    EXPECT_EQ(group(MusicTrack::picnic), MusicTrackGroup::modern);
    EXPECT_EQ(group(MusicTrack::chillOut), MusicTrackGroup::modern);
    EXPECT_EQ(rawValue(MusicTrackGroup::synth), "Made by Vantrel");
    EXPECT_EQ(name(MusicTrack::pianoKeys), "Soft Piano");
    EXPECT_EQ(hint(MusicTrack::energyKick), "Punchy kicks \u2014 great for product demos");
    // Every recorded track credits its maker before " · ".
    for (MusicTrack t : allCases<MusicTrack>()) {
        bool recorded = rawValue(t).starts_with("cc0-");
        // Prefix, group and hint must agree, so a new cc0- track needs a group other than synth
        // and a hint with the separator.
        EXPECT_EQ(recorded, group(t) != MusicTrackGroup::synth) << rawValue(t);
        EXPECT_EQ(recorded, hint(t).find(" \u00b7 ") != std::string_view::npos) << rawValue(t);
    }
}

TEST(RGB, ReadsColourTexts) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> value;
    };
    // Once outer blanks and one optional "#" are gone, six characters must remain. A sign uses up
    // one of them: "+0a84f" leaves five digits and reads as 0x0A84F.
    const Case cases[] = {
        {"#0a84ff", 0x0A84FF},
        {"  #0a84ff\n", 0x0A84FF},
        {"0a84ff", 0x0A84FF},
        {"#0A84FF", 0x0A84FF},
        {"#0a84f", std::nullopt},     // one digit fewer
        {"##0a84ff", std::nullopt},   // a second "#"
        {"#0a84ff00", std::nullopt},  // two more digits
        {"#0a84fg", std::nullopt},    // a letter beyond f
        {"", std::nullopt},
        {"+0a84f", 0x0A84F},  // the number reader's leading sign counts as a character
        {"-00000", 0},
        {"-00001", std::nullopt},
    };
    for (const Case& c : cases) {
        auto rgb = RGB::fromHex(c.text);
        // Presence is compared first, so *c.value below is reached only when it holds a number.
        ASSERT_EQ(rgb.has_value(), c.value.has_value()) << c.text;
        if (rgb) {
            EXPECT_EQ(rgb->value, *c.value) << c.text;
        }
    }
    RGB blue = *RGB::fromHex("#0a84ff");
    EXPECT_EQ(blue.red(), 0x0A);
    EXPECT_DOUBLE_EQ(blue.blueComponent(), 1.0);
}
