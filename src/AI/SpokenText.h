#pragma once
// Readable text from the words an on-device recogniser hears. The recogniser
// gives lower-case dictionary words without punctuation and says numbers as
// words; captions, the transcript and the analysis want sentences. Phrases are
// the stretches of speech between pauses: each begins with a capital letter
// and ends with a full stop, or a question mark when it opens with a question
// word; "i" is "I"; spoken numbers become digits ("twenty five" → "25",
// "three point five" → "3.5", "fifty percent" → "50%"), except a lone whole
// number below ten, which reads better as a word. A number said in several
// words becomes one word that spans their times; every other word keeps its
// times.
#include "Model/TimedRecords.h"

#include <vector>

namespace vantrel::SpokenText {

// A pause between two words at least this long ends a phrase.
inline constexpr double phrasePause = 0.45;

// The words in readable form, in the same order.
std::vector<CaptionWord> readable(const std::vector<CaptionWord>& words);

}  // namespace vantrel::SpokenText
