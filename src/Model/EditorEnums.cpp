/*
 * Gives the display texts of aspect ratios and music tracks, and the heading a track is listed
 * under. Track texts are looked up by the case's number and headings are chosen by ranges of that
 * number, so the order of MusicTrack, the text table and the ranges must change together.
 */
#include "Model/EditorEnums.h"

namespace vantrel {

// The explicit template argument picks the header's template; a plain rawValue(v) would choose
// this overload again and recurse without end.
std::string_view rawValue(CursorPresetName v) { return rawValue<CursorPresetName>(v); }

std::optional<CursorPresetName> cursorPresetName(std::string_view raw) { return parse<CursorPresetName>(raw); }

std::string_view label(AspectRatio v) {
    switch (v) {
        case AspectRatio::auto_: return "Auto";
        case AspectRatio::wide: return "16:9";
        case AspectRatio::vertical: return "9:16";
        case AspectRatio::square: return "1:1";
        case AspectRatio::classic: return "4:3";
    }
    return "Auto";
}

namespace {

struct TrackText {
    std::string_view name;
    std::string_view hint;
};

// In catalogue order; the credits of the recorded tracks come before " · ".
constexpr TrackText kTracks[] = {
    {"No music", "Keep the original audio only"},
    {"Energy Kick", "Punchy kicks \u2014 great for product demos"},
    {"Pop Spark", "Bright beats with a sparkly arpeggio"},
    {"Lo-fi Tap", "Chill taps and soft chords"},
    {"Night Drive", "Dark pulsing beat under your voice"},
    {"Ocean Wash", "Soft ocean noise \u2014 almost no beat"},
    {"Trap Bounce", "Deep 808s and hi-hat rolls"},
    {"Soft Piano", "Gentle piano arpeggio, no beat at all"},
    {"In the Hall of the Mountain King", "Ostrand \u00b7 tiptoe build to a full-orchestra finish"},
    {"Morning Mood", "Ostrand \u00b7 the sunrise flute everyone knows"},
    {"Symphony No. 40", "Quarel \u00b7 restless, driving strings"},
    {"The Marriage of Figaro", "Quarel \u00b7 quick, bright overture"},
    {"Nocturne Op. 9 No. 2", "Dravik \u00b7 the famous calm piano nocturne"},
    {"Grande Valse Brillante", "Dravik \u00b7 sparkling, upbeat piano waltz"},
    {"Hollwick Variations: Aria", "Termund \u00b7 slow, gentle solo piano"},
    {"Go to the Picnic", "Amber Kite Sound \u00b7 happy, bouncy pop"},
    {"Beach", "Amber Kite Sound \u00b7 light summer beat"},
    {"Sugar and Coffee", "Amber Kite Sound \u00b7 soft lo-fi"},
    {"Champ de tournesol", "Pelloro \u00b7 cheerful adventure tune"},
    {"Chill Out Theme", "Pelloro \u00b7 relaxed chill groove"},
};
// Compares only the counts: two swapped rows would still compile and show the wrong texts.
static_assert(std::size(kTracks) == EnumTable<MusicTrack>::entries.size());

}  // namespace

// The cast is not range-checked, so v must be one of the declared cases.
std::string_view name(MusicTrack v) { return kTracks[static_cast<int>(v)].name; }

std::string_view hint(MusicTrack v) { return kTracks[static_cast<int>(v)].hint; }

MusicTrackGroup group(MusicTrack v) {
    const int index = static_cast<int>(v);
    // Counting from none = 0, mountainKing is 8 and hollwickAria 14, picnic is 15 and chillOut 19.
    // A track inserted earlier shifts these limits, and one appended as 20 would land in synth.
    if (index >= 8 && index <= 14) return MusicTrackGroup::classics;
    if (index >= 15 && index <= 19) return MusicTrackGroup::modern;
    return MusicTrackGroup::synth;
}

}  // namespace vantrel
