/*
 * Feeds hand-timed word lists to the speech analysis functions and compares the indices, phrases,
 * sections and cut ranges that come back. Lists are built with W or with spoken and can be joined
 * with +; all times are seconds from the start of the recording. The tests share no state and read
 * no audio or files: loudness, clicks and screen motion are passed in as plain values. Many
 * expected numbers are a word's time plus or minus a fixed pad, so changing a pad or threshold in
 * the analysis moves them.
 */
#include "AI/SpeechAnalysis.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace SpeechAnalysis;

// Words from (text, start, end) triples.
std::vector<CaptionWord> W(std::initializer_list<CaptionWord> words) { return words; }

// Evenly spoken words: 0.3 s each with 0.05 s between them, from `t`.
std::vector<CaptionWord> spoken(const std::vector<std::string>& texts, double t) {
    // Four words from 0 start at 0, 0.35, 0.7 and 1.05 and end at 1.35. The 0.05 s gaps are far
    // below the pause that closes a phrase, so one call reads as one phrase.
    std::vector<CaptionWord> out;
    for (const auto& text : texts) {
        out.push_back({text, t, t + 0.3});
        t += 0.35;
    }
    return out;
}

// Takes the left list by value, so a list such as `first` can be reused in several joins. Times
// are not shifted: the right list must already start after the left one ends.
std::vector<CaptionWord> operator+(std::vector<CaptionWord> a, const std::vector<CaptionWord>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SpeechAnalysis, EmptyWordLists) {
    EXPECT_TRUE(fillerIndices({}).empty());
    EXPECT_TRUE(phrases({}).empty());
    EXPECT_TRUE(retakes({}).empty());
    EXPECT_TRUE(sections({}, 3, 6).empty());
    EXPECT_TRUE(keptWords({}, {}).empty());
    // With no words the whole recording is a single gap, and a recording of zero length has none.
    EXPECT_EQ(gaps({}, 4.0), (std::vector<std::pair<double, double>>{{0, 4.0}}));
    EXPECT_TRUE(gaps({}, 0).empty());
}

TEST(SpeechAnalysis, FillerWords) {
    struct Row {
        const char* name;
        std::vector<CaptionWord> words;
        std::vector<int> fillers;
    };
    // The expected numbers are indices into the row's words. Hard fillers match with no pause
    // around them, while soft ones need a pause on both sides: 0.3 s before and after "like" is
    // enough, 0.2 s before it is not, however long the pause after. The start and the end of the
    // list count as pauses, so a lone "actually" matches.
    const std::vector<Row> rows = {
        {"hard fillers after normalising", W({{"Um,", 0, 0.2}, {"so", 0.25, 0.4}, {"uh", 0.45, 0.6}}), {0, 2}},
        {"capital and punctuation", W({{"so", 0, 0.2}, {"UM.", 0.25, 0.4}}), {1}},
        {"soft filler set off by pauses", W({{"so", 0, 0.2}, {"like", 0.5, 0.7}, {"this", 1.0, 1.2}}), {1}},
        {"pause before too short", W({{"so", 0, 0.2}, {"like", 0.4, 0.6}, {"this", 1.6, 1.8}}), {}},
        {"first word, pause after", W({{"basically", 0, 0.3}, {"yes", 0.6, 0.8}}), {0}},
        {"first word, no pause after", W({{"basically", 0, 0.3}, {"yes", 0.4, 0.8}}), {}},
        {"a single soft filler", W({{"actually", 0, 0.3}}), {0}},
        {"typographic apostrophe", W({{"so", 0, 0.2}, {"y\u2019know", 0.6, 0.8}, {"ok", 1.2, 1.4}}), {}},
        {"ascii apostrophe", W({{"so", 0, 0.2}, {"Y'know", 0.6, 0.8}, {"ok", 1.2, 1.4}}), {1}},
        {"digits only never match", W({{"42", 0, 0.2}}), {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fillerIndices(row.words), row.fillers);
    }
    // Punctuation inside the word goes as well as at its end, and lower-casing reaches beyond
    // ASCII.
    EXPECT_EQ(normalized("Ça-va!"), "çava");
}

TEST(SpeechAnalysis, Phrases) {
    // A question mark closes at once; 0.5 s of pause closes, 0.4 s does not.
    const auto words =
        W({{"ready?", 0, 0.3}, {"yes", 0.3, 0.5}, {"we", 0.9, 1.0}, {"go", 1.5, 1.7}, {"now", 1.75, 2.0}});
    // A Phrase reads first word, last word, start, end, with both indices inclusive: {1, 2, 0.3,
    // 1.0} runs from the start of "yes" to the end of "we".
    EXPECT_EQ(phrases(words), (std::vector<Phrase>{{0, 0, 0, 0.3}, {1, 2, 0.3, 1.0}, {3, 4, 1.5, 2.0}}));
}

TEST(SpeechAnalysis, Retakes) {
    const auto first = spoken({"now", "open", "the", "menu"}, 0.0);
    {
        SCOPED_TRACE("said again 24.9 s later");
        // The takes part at the fourth word, "menu" against "file", so the match rests on the
        // shared opening "now open the" and not on the whole phrase.
        const auto again = spoken({"now", "open", "the", "file", "menu"}, 24.9);
        const auto cuts = retakes(first + again);
        ASSERT_EQ(cuts.size(), 1u);
        EXPECT_EQ(cuts[0].reason, CutRange::Reason::retake);
        // A retake cut starts 0.05 s before the earlier take, but not before 0.
        EXPECT_DOUBLE_EQ(cuts[0].start, 0.0);
        // The cut stops 0.08 s ahead of the second take, which leaves its first sound whole.
        EXPECT_DOUBLE_EQ(cuts[0].end, 24.9 - 0.08);
        // The note quotes the take that is removed, not the one that stays, and drops the fraction
        // of the time: 24.9 s reads 0:24.
        EXPECT_EQ(cuts[0].note, "Said again at 0:24: \u201Cnow open the menu\u2026\u201D");
        // A UUID written with hyphens has 36 characters; only the length is pinned, not the value.
        EXPECT_EQ(cuts[0].id.size(), 36u);
    }
    {
        SCOPED_TRACE("26 s later is no retake");
        EXPECT_TRUE(retakes(first + spoken({"now", "open", "the", "menu"}, 26.0)).empty());
    }
    {
        SCOPED_TRACE("fillers are skipped in the opening; two words are too few");
        const auto a = spoken({"um", "open", "the", "menu"}, 2.0);
        const auto b = spoken({"open", "uh", "the", "menu"}, 6.0);
        const auto cuts = retakes(a + b);
        ASSERT_EQ(cuts.size(), 1u);
        // The leading "um" is ignored when the openings are compared but is still removed with its
        // phrase: 2.0 - 0.05 = 1.95.
        EXPECT_DOUBLE_EQ(cuts[0].start, 1.95);
        EXPECT_TRUE(retakes(spoken({"open", "it"}, 0) + spoken({"open", "it"}, 3)).empty());
    }
    {
        SCOPED_TRACE("a retaken phrase retaken again: two cuts, the walk goes on from the second");
        const auto cuts =
            retakes(spoken({"click", "the", "red", "one"}, 0) + spoken({"click", "the", "red", "dot"}, 3) +
                    spoken({"click", "the", "red", "button"}, 6));
        ASSERT_EQ(cuts.size(), 2u);
        // The second take is cut from 3 - 0.05 = 2.95, just after the first cut's end at 3 - 0.08
        // = 2.92, so the two do not overlap.
        EXPECT_DOUBLE_EQ(cuts[1].start, 2.95);
    }
    {
        SCOPED_TRACE("repeated short word");
        const auto cuts = retakes(W({{"the", 1.0, 1.2}, {"the", 1.3, 1.5}, {"end", 1.55, 1.8}}));
        ASSERT_EQ(cuts.size(), 1u);
        EXPECT_EQ(cuts[0].reason, CutRange::Reason::repeated);
        // Both edges sit 0.02 s before a word's start, 1.0 and 1.3, so the first "the" goes
        // together with the pause behind it.
        EXPECT_DOUBLE_EQ(cuts[0].start, 0.98);
        EXPECT_DOUBLE_EQ(cuts[0].end, 1.28);
        EXPECT_TRUE(cuts[0].note.empty());
        // A long word said twice is left alone, and so is a short one when 0.5 s lies between the
        // two.
        EXPECT_TRUE(retakes(W({{"recorder", 1.0, 1.2}, {"recorder", 1.3, 1.5}})).empty());
        EXPECT_TRUE(retakes(W({{"the", 1.0, 1.2}, {"the", 1.7, 1.9}})).empty());
    }
}

TEST(SpeechAnalysis, SectionsAndLabels) {
    // A pause after 3 s closes a section; the 1 s after it is too short to
    // stand alone and folds into it.
    auto words = W({{"w0", 0, 1}, {"w1", 1, 2}, {"w2", 2, 3}, {"w3", 3.5, 4.5}});
    // 3 and 6 are the shortest and the longest section in seconds.
    auto list = sections(words, 3, 6);
    ASSERT_EQ(list.size(), 1u);
    // The fields are index, first word, last word, start, end, text and label; the last word is
    // inclusive.
    EXPECT_EQ(list[0], (SpeechSection{0, 0, 3, 0, 4.5, "w0 w1 w2 w3", EmphasisLabel::normal}));
    // Without the pause nothing closes before the last word: one section all the same.
    words[3] = {"w3", 3, 4};
    list = sections(words, 3, 6);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].end, 4);

    // A sentence end after 3 s closes; what follows is long enough to stand alone.
    words = W({{"one", 0, 1}, {"two", 1, 2}, {"three.\"", 2, 3.2}, {"four", 3.2, 4}, {"five", 5, 7}, {"six", 7, 8}});
    // The closing quote after the full stop does not hide the sentence end.
    list = sections(words, 3, 6);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].toWord, 2);
    // The 1 s pause after "four" closes nothing, because the section is only 0.8 s long by then.
    // It runs on to 8 s, 4.8 s in all.
    EXPECT_EQ(list[1], (SpeechSection{1, 3, 5, 3.2, 8, "four five six", EmphasisLabel::normal}));

    // The length cap closes a section regardless.
    words.clear();
    for (int i = 0; i < 10; ++i) words.push_back({"w", double(i), i + 1.0});
    // Ten words of 1 s each: the first six fill the 6 s cap, and the last four, 4 s long, stand as
    // their own section.
    list = sections(words, 3, 6);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].toWord, 5);

    using L = EmphasisLabel;
    // Each pair holds the labels given and the labels expected. The third label of a run is the
    // one that changes: normal rises to emphasis, emphasis falls to normal, critical falls to
    // emphasis. An opening critical becomes normal.
    const std::vector<std::pair<std::vector<L>, std::vector<L>>> rows = {
        {{}, {}},
        {{L::normal, L::normal, L::normal, L::normal}, {L::normal, L::normal, L::emphasis, L::normal}},
        {{L::critical, L::emphasis, L::emphasis, L::emphasis}, {L::normal, L::emphasis, L::emphasis, L::normal}},
        {{L::normal, L::critical, L::critical, L::critical, L::critical},
         {L::normal, L::critical, L::critical, L::emphasis, L::critical}},
    };
    for (const auto& [in, out] : rows) EXPECT_EQ(validate(in), out);

    const SpeechSection s{2, 4, 9, 1.5, 3.25, "hello there", L::critical};
    EXPECT_EQ(Json(s).get<SpeechSection>(), s);
    // The label is stored as a word, so reordering the enum leaves saved sections readable.
    EXPECT_EQ(Json(s)["label"], "critical");
}

TEST(SpeechAnalysis, Silences) {
    // Words at 1-2 and 5-6 in a 9 s recording.
    const auto words = W({{"hello", 1, 2}, {"there", 5, 6}});
    {
        SCOPED_TRACE("no levels: every long gap, keep/2 at inner sides, the leading one from 0");
        // The gaps are 0-1, 2-5 and 6-9. With 0.4 s kept, each side that touches a word gives up
        // 0.2 s, so the middle one is cut from 2.2 to 4.8, while the outer ends reach 0 and 9.
        const auto cuts = silences(words, std::nullopt, 9, {}, std::nullopt, 0.8, 0.4, false);
        ASSERT_EQ(cuts.size(), 3u);
        EXPECT_NEAR(cuts[0].start, 0.0, 1e-9);
        EXPECT_NEAR(cuts[0].end, 0.8, 1e-6);
        EXPECT_NEAR(cuts[1].start, 2.2, 1e-6);
        EXPECT_NEAR(cuts[1].end, 4.8, 1e-6);
        EXPECT_NEAR(cuts[2].start, 6.2, 1e-6);
        EXPECT_NEAR(cuts[2].end, 9.0, 1e-9);
        for (const auto& c : cuts) EXPECT_EQ(c.reason, CutRange::Reason::silence);
        // The longest gap is 3 s, so a minimum of 3.5 s leaves nothing to cut.
        EXPECT_EQ(silences(words, std::nullopt, 9, {}, std::nullopt, 3.5, 0.4, false).size(), 0u);
    }
    {
        SCOPED_TRACE("a click in the middle gap splits it when activity is kept");
        // The click at 3.5 keeps 0.3 s on either side, and the usual 0.2 s is added to that,
        // leaving cuts of about 2.2-3.0 and 4.0-4.8.
        const auto cuts = silences(words, std::nullopt, 9, {3.5}, std::nullopt, 0.8, 0.4, true);
        ASSERT_EQ(cuts.size(), 4u);
        // Within one probe step of 3.2 - 0.2 and 3.8 + 0.2.
        EXPECT_NEAR(cuts[1].end, 3.0, 0.11);
        EXPECT_NEAR(cuts[2].start, 4.0, 0.11);
    }
    {
        SCOPED_TRACE("a moving screen keeps its seconds");
        // One value per second of the recording: the screen moves from 3 to 5 s, so only 2-3 s of
        // the middle gap is still, and 0.2 s off each side leaves 2.2-2.8.
        ScreenMotion motion{{0, 0, 0, 5, 5, 0, 0, 0, 0}};
        const auto cuts = silences(words, std::nullopt, 9, {}, motion, 0.8, 0.4, true);
        ASSERT_EQ(cuts.size(), 3u);
        EXPECT_NEAR(cuts[1].end, 2.8, 0.051);
    }
    {
        SCOPED_TRACE("a loud stretch inside the gap is not cut");
        AudioLevels levels;
        // 450 levels over 9 s make 50 per second, so index 150 is 3.0 s. The cough at 3.0-3.5
        // leaves cuts of about 2.2-2.8 and 3.7-4.8.
        levels.db.assign(450, -70.0f);
        for (int i = 50; i < 100; ++i) levels.db[i] = -20;   // the first word
        for (int i = 150; i < 175; ++i) levels.db[i] = -25;  // 3.0-3.5 s: a cough
        for (int i = 250; i < 300; ++i) levels.db[i] = -20;  // the second word
        const auto cuts = silences(words, levels, 9, {}, std::nullopt, 0.8, 0.4, false);
        ASSERT_EQ(cuts.size(), 4u);
        EXPECT_NEAR(cuts[1].start, 2.2, 1e-6);
        EXPECT_NEAR(cuts[1].end, 2.8, 0.051);
        EXPECT_NEAR(cuts[2].start, 3.7, 0.051);
    }
    {
        SCOPED_TRACE("busy silences: quiet and active long enough");
        ScreenMotion motion{{0, 0, 0, 5, 5, 0, 0, 0, 0}};
        const auto busy = busySilences(words, std::nullopt, 9, {}, motion, 1.5);
        ASSERT_EQ(busy.size(), 1u);
        // The activity from 3 to 5 s is reported 0.25 s shorter at each end.
        EXPECT_NEAR(busy[0].start, 3.25, 0.051);
        EXPECT_NEAR(busy[0].end, 4.75, 0.051);
        EXPECT_TRUE(busySilences(words, std::nullopt, 9, {}, motion, 2.5).empty());
        // A minimum of 0 turns the search off instead of accepting every stretch.
        EXPECT_TRUE(busySilences(words, std::nullopt, 9, {}, motion, 0).empty());
        // With 0.3 s on either side of a click, as in the split above, the three overlap into
        // 6.7-8.1 s, long enough for the 1 s minimum; one click alone would span 0.6 s.
        EXPECT_EQ(busySilences(words, std::nullopt, 9, {7.0, 7.4, 7.8}, std::nullopt, 1.0).size(), 1u);
    }
}

TEST(SpeechAnalysis, WordCutsMergeAndKeptWords) {
    const auto words = W({{"a", 0.1, 0.4}, {"b", 0.6, 0.9}, {"c", 1.0, 1.3}, {"d", 1.5, 1.8}, {"e", 2.0, 2.3}});
    {
        SCOPED_TRACE("indices 3, 4, 4: one cut over the last two words");
        // Neighbouring indices form one run and a repeated index adds nothing. The pad goes on the
        // outer edges: 1.5 - 0.04 and 2.3 + 0.04.
        const auto cuts = wordCuts(words, {3, 4, 4}, CutRange::Reason::filler, 0.04);
        ASSERT_EQ(cuts.size(), 1u);
        EXPECT_NEAR(cuts[0].start, 1.46, 1e-9);
        EXPECT_NEAR(cuts[0].end, 2.34, 1e-9);
        EXPECT_EQ(cuts[0].reason, CutRange::Reason::filler);
    }
    {
        SCOPED_TRACE("the first word never starts before the pad; runs reaching outside the list are skipped");
        // -1 and 0 are neighbours and so one run; the valid word 0 is dropped along with it.
        EXPECT_TRUE(wordCuts(words, {-1, 0}, CutRange::Reason::mistake, 0.04).empty());
        // Here 7 is a run of its own, so skipping it leaves 0 and 2 untouched, each with its own
        // cut.
        const auto cuts = wordCuts(words, {0, 2, 7}, CutRange::Reason::mistake, 0.04);
        ASSERT_EQ(cuts.size(), 2u);
        EXPECT_NEAR(cuts[0].start, 0.06, 1e-9);
        EXPECT_NEAR(cuts[1].start, 0.96, 1e-9);
        EXPECT_NEAR(cuts[1].end, 1.34, 1e-9);
    }
    {
        SCOPED_TRACE("merge joins within gap/4, keeps the first id and reason, drops slivers");
        const CutRange a{"A", 1.0, 2.0, CutRange::Reason::silence, ""};
        const CutRange b{"B", 2.04, 3.0, CutRange::Reason::retake, "again"};
        const CutRange c{"C", 3.05, 4.0, CutRange::Reason::filler, ""};
        const CutRange sliver{"D", 5.0, 5.03, CutRange::Reason::filler, ""};
        // The join limit is 0.18 / 4 = 0.045 s: A and B lie 0.04 apart and join, B and C lie 0.05
        // apart and do not. The input is out of order on purpose, and the sliver is only 0.03 s
        // long.
        const auto merged = merge({c, sliver, b, a}, 0.18);
        ASSERT_EQ(merged.size(), 2u);
        // A has no note of its own, so the merged cut takes over B's.
        EXPECT_EQ(merged[0], (CutRange{"A", 1.0, 3.0, CutRange::Reason::silence, "again"}));
        EXPECT_EQ(merged[1], c);
    }
    {
        SCOPED_TRACE("kept words: midpoint in [start, end) is cut");
        // The midpoints of a, b and c are 0.25, 0.75 and 1.15. The first cut takes a alone, and
        // the second ends exactly on c's midpoint and takes nothing.
        const std::vector<CutRange> cuts{{"x", 0.25, 0.75, CutRange::Reason::filler, ""},
                                         {"y", 1.0, 1.15, CutRange::Reason::filler, ""}};
        const auto kept = keptWords(words, cuts);
        std::string texts;
        for (const auto& w : kept) texts += w.text;
        EXPECT_EQ(texts, "bcde");  // a starts a cut at its midpoint; b and c end one there
    }
}

TEST(SpeechAnalysis, CutRangeJson) {
    const CutRange cut{"ID-1", 1.5, 2.25, CutRange::Reason::tighten, "a note"};
    const Json j = cut;
    // Pins the key names and the spelling of the reason.
    EXPECT_EQ(j, Json::parse(R"({"id":"ID-1","start":1.5,"end":2.25,"reason":"tighten","note":"a note"})"));
    EXPECT_EQ(j.get<CutRange>(), cut);
    // An unknown reason and a missing note must both throw; neither may fall back to a default.
    for (const char* bad : {R"({"id":"x","start":1,"end":2,"reason":"boring","note":""})",
                            R"({"id":"x","start":1,"end":2,"reason":"silence"})"}) {
        EXPECT_THROW(Json::parse(bad).get<CutRange>(), std::exception) << bad;
    }
}

}  // namespace
}  // namespace vantrel
