#include "AI/SpokenText.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vantrel {
namespace {

// Words as a recogniser gives them: 0.3 s each, 0.05 s apart; "|" stands
// for a pause of a second.
std::vector<CaptionWord> heard(const std::string& text) {
    std::istringstream in(text);
    std::vector<CaptionWord> out;
    double t = 0;
    for (std::string w; in >> w;) {
        if (w == "|") {
            t += 1;
            continue;
        }
        out.push_back({w, t, t + 0.3});
        t += 0.35;
    }
    return out;
}

std::string joined(const std::vector<CaptionWord>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : " ") + w.text;
    return out;
}

TEST(SpokenText, PhrasesReadAsSentences) {
    struct Row {
        const char* heard;
        const char* reads;
    };
    const Row rows[] = {
        {"open the settings window", "Open the settings window."},
        {"what is this | i'm not sure i know", "What is this? I'm not sure I know."},
        {"how | then it stops", "How? Then it stops."},
        {"the end. | done", "The end. Done."},
        // Numbers.
        {"we have twenty five users", "We have 25 users."},
        {"it runs three point five times faster", "It runs 3.5 times faster."},
        {"save fifty percent now", "Save 50% now."},
        {"five percent", "5%."},
        {"zero point zero five", "0.05."},
        {"ten", "10."},
        {"one hundred and five people", "105 people."},
        {"in two thousand twenty four", "In 2024."},
        {"three hundred thousand and ten", "300010."},
        {"twenty five hundred", "2500."},
        // A lone whole number below ten reads better as a word.
        {"one two three", "One two three."},
        {"pick one of them", "Pick one of them."},
        // What is no number stays as it was said.
        {"the hundred and one", "The hundred and one."},
        {"twenty twenty", "20 20."},
        {"one and two", "One and two."},
        {"point five", "Point five."},
        {"a thousand", "A thousand."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.heard);
        EXPECT_EQ(joined(SpokenText::readable(heard(r.heard))), r.reads);
    }
    EXPECT_TRUE(SpokenText::readable({}).empty());
}

TEST(SpokenText, WordsKeepTheirTimesAndNumbersSpanTheirs) {
    // "twenty five" becomes one word from the start of one to the end of the other.
    const auto words = heard("we have twenty five | what");
    const auto out = SpokenText::readable(words);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], (CaptionWord{"We", words[0].start, words[0].end}));
    EXPECT_EQ(out[1], (CaptionWord{"have", words[1].start, words[1].end}));
    EXPECT_EQ(out[2], (CaptionWord{"25.", words[2].start, words[3].end}));
    EXPECT_EQ(out[3], (CaptionWord{"What?", words[4].start, words[4].end}));

    // A pause just shorter than a phrase's end keeps one phrase.
    std::vector<CaptionWord> close = {{"yes", 0, 0.3}, {"please", 0.3 + SpokenText::phrasePause - 0.01, 1.2}};
    EXPECT_EQ(joined(SpokenText::readable(close)), "Yes please.");
    close[1].start = 0.3 + SpokenText::phrasePause;
    EXPECT_EQ(joined(SpokenText::readable(close)), "Yes. Please.");
}

}  // namespace
}  // namespace vantrel
