#pragma once
// What the on-device edit learns from a recording's words: filler words,
// phrases, retakes and immediately repeated words, sections of speech for
// emphasis, cuttable and "busy" silences, cuts over chosen words, merging of
// overlapping cuts and the words that survive a set of cuts.
//
// Pure functions over words in spoken order (as recognition delivers them;
// nothing here sorts words); times are seconds on the source timeline. Safe
// to call from any thread.
#include "AI/CutRange.h"
#include "AI/ScreenMotion.h"
#include "AI/SpeechSection.h"
#include "Audio/AudioLevels.h"
#include "Model/TimedRecords.h"

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vantrel::SpeechAnalysis {

// A run of words spoken without a break; word indices inclusive.
struct Phrase {
    int from{};
    int to{};
    double start{};  // start of word `from`
    double end{};    // end of word `to`
    bool operator==(const Phrase&) const = default;
};

// Words that are always fillers, and words that are fillers only when set off
// by pauses. Compared with the normalised form of a word.
const std::unordered_set<std::string>& fillers();
const std::unordered_set<std::string>& softFillers();

// A word lower-cased and reduced to its letters (any script) and the ASCII
// apostrophe; what the filler and retake checks compare.
std::string normalized(const std::string& text);

std::vector<int> fillerIndices(const std::vector<CaptionWord>& words);
std::vector<Phrase> phrases(const std::vector<CaptionWord>& words);
// Retake cuts ("retake", a phrase said again within 25 s), then cuts of a short
// word said twice in a row ("repeated"); the two may overlap.
std::vector<CutRange> retakes(const std::vector<CaptionWord>& words);
std::vector<SpeechSection> sections(const std::vector<CaptionWord>& words, double minSeconds, double maxSeconds);
// Evens out a run of section labels: no three equal labels in a row.
std::vector<EmphasisLabel> validate(std::vector<EmphasisLabel> labels);

// The silent stretches around and between the words, up to `duration`.
std::vector<std::pair<double, double>> gaps(const std::vector<CaptionWord>& words, double duration);

// Cuttable pauses inside the word gaps: quiet for at least `minGap` seconds,
// leaving keep/2 of silence at each inner side. With keepActive, moments near
// an activity time (clicks, in any order) or on a moving screen are not cut.
std::vector<CutRange> silences(const std::vector<CaptionWord>& words, const std::optional<AudioLevels>& levels,
                               double duration, const std::vector<double>& activity,
                               const std::optional<ScreenMotion>& motion, double minGap, double keep, bool keepActive);

// Quiet stretches of at least `minSeconds` in which the user still does
// something on screen: offered for speeding up rather than cutting.
std::vector<TimeRange> busySilences(const std::vector<CaptionWord>& words, const std::optional<AudioLevels>& levels,
                                    double duration, const std::vector<double>& activity,
                                    const std::optional<ScreenMotion>& motion, double minSeconds);

// One cut per run of consecutive chosen words, reaching `pad` into the
// neighbouring gaps but leaving `pad` of each gap next to the neighbours.
std::vector<CutRange> wordCuts(const std::vector<CaptionWord>& words, std::vector<int> indices, CutRange::Reason reason,
                               double pad);

// Cuts sorted by start with overlapping and nearly touching ones (within
// gap / 4) folded together; cuts of 0.04 s or less are dropped.
std::vector<CutRange> merge(std::vector<CutRange> cuts, double gap);

// The words whose midpoint lies in no cut, in their order.
std::vector<CaptionWord> keptWords(const std::vector<CaptionWord>& words, const std::vector<CutRange>& cuts);

}  // namespace vantrel::SpeechAnalysis
