/*
 * Checks the edit plan that is worked out from timed words, screen motion and recorded clicks
 * alone, with no service plan as input. The helpers build a recording of a given length and evenly
 * spaced speech, so the expected times can be calculated by hand. The first four tests run
 * localPlan as a whole and read cuts, captions, speed ranges and the chosen mode from its result.
 * The later ones call localLabel, localOverlays, emphasisZooms and speedUps directly, with inputs
 * placed on both sides of a limit. The tests share no state, so their order does not matter.
 */
#include "AI/AIEditor.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace AIEditor;

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

VantrelMeta metaOf(double duration) {
    VantrelMeta m;
    m.duration = duration;
    return m;
}

// Words of `text` from `start`, each 0.3 s with 0.1 s between.
std::vector<CaptionWord> spoken(const std::string& text, double start) {
    std::vector<CaptionWord> out;
    size_t from = 0;
    while (from < text.size()) {
        size_t to = text.find(' ', from);
        // The last word has no space after it. Ending it at size() puts `from` at size() + 1
        // below, which stops the loop.
        if (to == std::string::npos) to = text.size();
        out.push_back({text.substr(from, to - from), start, start + 0.3});
        start += 0.4;
        from = to + 1;
    }
    return out;
}

TEST(LocalPlannerTest, WithoutWordsTheWholeRecordingIsOneSilence) {
    const auto plan = localPlan({}, std::nullopt, std::nullopt, metaOf(20), {}, AIEditOptions{});
    ASSERT_EQ(plan.cuts.size(), 1u);
    // With no word on either side there is no margin to keep, so the cut reaches 0 and 20 exactly.
    EXPECT_EQ(plan.cuts[0].start, 0);
    EXPECT_EQ(plan.cuts[0].end, 20);
    EXPECT_EQ(plan.cuts[0].reason, CutRange::Reason::silence);
    EXPECT_TRUE(plan.captions.empty() && plan.overlays.empty() && plan.zooms.empty() && plan.chapters.empty());
    EXPECT_EQ(plan.wordCount, 0);
    EXPECT_EQ(plan.modeUsed, EditMode::balanced);
    EXPECT_FALSE(plan.usedModel);
    EXPECT_EQ(plan.summary, "Quick clean on this computer (no AI): silences, fillers and obvious retakes.");
}

TEST(LocalPlannerTest, AutoModeBecomesGameplayOnlyForLittleSpeechOnAMovingScreen) {
    // 3 s of speech in a 60 s recording (5 %), with gaps of 5.7 s: long
    // enough for balanced mode's speed-ups, which gameplay mode never makes.
    std::vector<CaptionWord> words;
    for (int i = 0; i < 10; ++i) words.push_back({"word", i * 6.0, i * 6.0 + 0.3});
    ScreenMotion moving;
    for (int i = 0; i < 60; ++i) moving.perSecond.push_back(i % 10 < 6 ? 5.f : 0.f);  // share 0.6
    ScreenMotion calm;
    calm.perSecond.assign(60, 0.f);
    auto meta = metaOf(60);
    // Clicks every half second: every moment lies within 0.3 s of one, so the gaps are busy.
    for (int i = 0; i < 120; ++i) meta.clickTimestamps.push_back(i * 0.5 + 0.25);

    struct Row {
        std::optional<ScreenMotion> motion;
        EditMode mode;
    };
    // Words and clicks are the same in all three rows, so motion alone decides: without a
    // measurement, or on a still screen, scarce speech stays balanced.
    for (const auto& r :
         {Row{std::nullopt, EditMode::balanced}, Row{calm, EditMode::balanced}, Row{moving, EditMode::gameplay}}) {
        const auto plan = localPlan(words, std::nullopt, r.motion, meta, {}, AIEditOptions{});
        EXPECT_EQ(plan.modeUsed, r.mode);
        // Comparing two booleans checks both directions: ranges must exist in balanced mode and
        // must be absent in gameplay mode.
        EXPECT_EQ(plan.speedRanges.empty(), r.mode == EditMode::gameplay);
    }
    // Busy silences sped up in balanced mode.
    const auto plan = localPlan(words, std::nullopt, calm, meta, {}, AIEditOptions{});
    EXPECT_EQ(plan.modeUsed, EditMode::balanced);
    ASSERT_FALSE(plan.speedRanges.empty());
    for (const auto& r : plan.speedRanges) {
        EXPECT_EQ(r.speed, 2.5);
        EXPECT_GE(r.end - r.start, 2.4);
    }
}

TEST(LocalPlannerTest, EachModeCutsSilencesWithItsOwnLengthAndMargin) {
    // Two words with a silence between them: 1 s, then 2 s.
    const std::vector<CaptionWord> words{{"one", 0, 0.5}, {"two", 1.5, 2}, {"three", 4, 4.5}};
    struct Row {
        EditMode mode;
        std::vector<TimeRange> cuts;
    };
    // The margin left beside each word is 0.06 s, 0.125 s and 0.35 s in the first three rows. For
    // the silence from 2 to 4 that gives 2.06, 2.125 and 2.35 as cut starts. The third row leaves
    // the 1 s silence alone, and gameplay cuts neither. The recording ends with the last word at
    // 4.5, so no silence follows it.
    const Row rows[] = {
        {EditMode::maxTrim, {{0.56, 1.44}, {2.06, 3.94}}},
        {EditMode::balanced, {{0.625, 1.375}, {2.125, 3.875}}},
        {EditMode::long_, {{2.35, 3.65}}},
        {EditMode::gameplay, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(rawValue(r.mode)));
        AIEditOptions o;
        o.mode = r.mode;
        // With these two off, every cut in the plan has to come from a silence.
        o.removeFillers = o.cutRetakes = false;
        const auto plan = localPlan(words, std::nullopt, std::nullopt, metaOf(4.5), {}, o);
        EXPECT_EQ(plan.modeUsed, r.mode);
        ASSERT_EQ(plan.cuts.size(), r.cuts.size());
        for (size_t i = 0; i < r.cuts.size(); ++i) {
            EXPECT_NEAR(plan.cuts[i].start, r.cuts[i].start, 1e-9);
            EXPECT_NEAR(plan.cuts[i].end, r.cuts[i].end, 1e-9);
        }
    }
}

TEST(LocalPlannerTest, FillersRetakesAndCaptionsOfTheKeptWords) {
    auto words = spoken("okay. we open the settings", 0.0);
    // The second take repeats the first with "um" in the middle, at 6.2 to 6.5 s. The filler must
    // not keep the two from being recognised as takes of one sentence.
    auto again = spoken("we open the um settings window now", 5.0);
    words.insert(words.end(), again.begin(), again.end());
    AIEditOptions o;
    o.removeSilences = false;
    const auto plan = localPlan(words, std::nullopt, std::nullopt, metaOf(10), {}, o);
    ASSERT_EQ(plan.cuts.size(), 2u);
    EXPECT_EQ(plan.cuts[0].reason, CutRange::Reason::retake);
    // Halfway between the end of "okay." at 0.3 and the start of "we" at 0.4, so the sentence
    // before the retake stays whole.
    EXPECT_DOUBLE_EQ(plan.cuts[0].start, 0.35);
    EXPECT_EQ(plan.cuts[1].reason, CutRange::Reason::filler);
    std::string captioned;
    // Joining the captions makes the check independent of how the words are divided among them.
    for (const auto& c : plan.captions) captioned += c.text + " ";
    EXPECT_EQ(captioned, "okay. we open the settings window now ");
    // All 5 + 7 spoken words count, including those that were cut.
    EXPECT_EQ(plan.wordCount, 12);

    // Silences are still off from above, so no source of cuts is left.
    o.removeFillers = o.cutRetakes = o.captions = false;
    const auto bare = localPlan(words, std::nullopt, std::nullopt, metaOf(10), {}, o);
    EXPECT_TRUE(bare.cuts.empty());
    EXPECT_TRUE(bare.captions.empty());
}

TEST(LocalPlannerTest, Labels) {
    struct Row {
        const char* text;
        EmphasisLabel label;
    };
    // Capitals and trailing punctuation do not hide a word, as "IMPORTANT." and "remember," show,
    // but the hyphenated "must-never" earns no label. The escaped bytes are a single non-ASCII
    // character, which has to count just as the 3 in the row before does.
    for (const auto& r :
         {Row{"This is IMPORTANT.", EmphasisLabel::critical}, Row{"remember, this", EmphasisLabel::critical},
          Row{"a must-never thing", EmphasisLabel::normal}, Row{"really?", EmphasisLabel::emphasis},
          Row{"wow!", EmphasisLabel::emphasis}, Row{"step 3 here", EmphasisLabel::emphasis},
          Row{"step \xd9\xa3 here", EmphasisLabel::emphasis}, Row{"plain words", EmphasisLabel::normal}}) {
        EXPECT_EQ(localLabel(r.text), r.label) << r.text;
    }
}

TEST(LocalPlannerTest, CounterOverlays) {
    // Candidates and not.
    for (const char* w : {"$40", "25%", "10x", "3X"}) {
        EXPECT_EQ(localOverlays({{w, 1, 1.5}}, AIEditOptions::Density::heavy, 60).size(), 1u) << w;
    }
    // A sign without digits or digits without a sign is not enough, and a full stop after "40"
    // does not act as one.
    for (const char* w : {"box", "$", "40", "%", "40."}) {
        EXPECT_TRUE(localOverlays({{w, 1, 1.5}}, AIEditOptions::Density::heavy, 60).empty()) << w;
    }
    // An amount that ends a sentence: the counter shows it without the full stop.
    for (const char* w : {"25%.", "$40?", "3x!"}) {
        const auto o = localOverlays({{w, 1, 1.5}}, AIEditOptions::Density::heavy, 60);
        ASSERT_EQ(o.size(), 1u) << w;
        EXPECT_EQ(o[0].value, std::string(w).substr(0, std::string(w).size() - 1));
    }
    // Timing, title and spacing.
    std::vector<CaptionWord> words{{"$40", 9.5, 10.0},   {"a", 10.1, 10.2},    {"month", 10.3, 10.6},
                                   {"plan", 10.7, 11.0}, {"more", 11.1, 11.2}, {"20%", 14.7, 15.0},
                                   {"30%", 14.9, 15.2}};
    // The first counter starts 0.15 s before its word and ends 2.8 s after it, at 12.8. Its title
    // takes the three words that follow and leaves out "more". "20%" comes 1.9 s after that end
    // and is refused, while "30%" at 2.1 s is accepted: distance is measured from the last
    // accepted counter, not from the refused one.
    auto o = localOverlays(words, AIEditOptions::Density::heavy, 60);
    ASSERT_EQ(o.size(), 2u);
    EXPECT_TRUE(startsWith(o[0].id, "ai-"));
    EXPECT_EQ(o[0].kind, OverlayKind::counter);
    EXPECT_DOUBLE_EQ(o[0].startTime, 9.35);
    EXPECT_DOUBLE_EQ(o[0].endTime, 12.8);
    EXPECT_EQ(o[0].title, "a month plan");
    EXPECT_EQ(o[0].value, "$40");
    EXPECT_EQ(o[1].value, "30%");
    EXPECT_EQ(o[1].title, "");
    // The budget: ceil(perMinute × minutes), and a counter even when it works out to 0.
    std::vector<CaptionWord> many;
    // Twenty candidates 5 s apart are more than any budget below, so the size of the result is the
    // budget itself. The results for light density fit one counter a minute: 1.5 rounds up to 2
    // and 0.5 to 1.
    for (int i = 0; i < 20; ++i) many.push_back({"5x", i * 5.0, i * 5.0 + 0.2});
    EXPECT_EQ(localOverlays(many, AIEditOptions::Density::light, 90).size(), 2u);
    EXPECT_EQ(localOverlays(many, AIEditOptions::Density::light, 30).size(), 1u);
    EXPECT_EQ(localOverlays(many, AIEditOptions::Density::light, 0).size(), 1u);
}

TEST(LocalPlannerTest, EmphasisZooms) {
    auto section = [](double start, double end, EmphasisLabel label) {
        SpeechSection s;
        s.start = start;
        s.end = end;
        s.label = label;
        return s;
    };
    auto meta = metaOf(100);
    meta.cursorPositions = {{10.5, 0.1, 0.9}, {11, 0.3, 0.2}, {12, 0.2, 0.5}};
    // The section at 13 s follows the first one by only 2 s and gets no zoom, so two remain.
    const auto z = emphasisZooms({section(10, 11, EmphasisLabel::critical), section(20, 30, EmphasisLabel::emphasis),
                                  section(13, 14, EmphasisLabel::critical)},
                                 meta, {}, {}, true);
    ASSERT_EQ(z.size(), 2u);
    // A 1 s section is stretched to 2.5 s and the 10 s one is held to 6 s.
    EXPECT_DOUBLE_EQ(z[0].duration, 2.5);
    EXPECT_DOUBLE_EQ(z[0].amount, 1.6);
    EXPECT_DOUBLE_EQ(z[0].x, 0.2);  // medians of x and y taken apart
    // This needs the sample at 12 s, which lies after the section's end at 11 but within the zoom,
    // which runs on to 12.5. The medians are taken over the zoom's time.
    EXPECT_DOUBLE_EQ(z[0].y, 0.5);
    EXPECT_DOUBLE_EQ(z[1].duration, 6);
    EXPECT_DOUBLE_EQ(z[1].amount, 1.25);
    // No pointer samples fall in this zoom, so it aims at the centre.
    EXPECT_DOUBLE_EQ(z[1].x, 0.5);
    EXPECT_TRUE(startsWith(z[1].id, "ai-zoom-"));
    // Medium density: emphasis gets no zoom.
    EXPECT_TRUE(emphasisZooms({section(20, 30, EmphasisLabel::emphasis)}, meta, {}, {}, false).empty());
    // Clearance from the user's markers, not from earlier AI zooms; none inside a cut.
    const auto crit = section(10, 11, EmphasisLabel::critical);
    // This marker ends at 9.6, 0.4 s before the section, and blocks the zoom; the next ends at 9.4
    // and does not. The "ai-zoom-" id makes the third one count for nothing, although it overlaps
    // the section completely.
    EXPECT_TRUE(emphasisZooms({crit}, meta, {{"auto-1", 7.5, 2.1, 2, 0.5, 0.5}}, {}, false).empty());
    EXPECT_EQ(emphasisZooms({crit}, meta, {{"auto-1", 7.5, 1.9, 2, 0.5, 0.5}}, {}, false).size(), 1u);
    EXPECT_EQ(emphasisZooms({crit}, meta, {{"ai-zoom-x", 10, 3, 2, 0.5, 0.5}}, {}, false).size(), 1u);
    EXPECT_TRUE(emphasisZooms({crit}, meta, {}, {{"c", 9, 10.5, CutRange::Reason::silence, ""}}, false).empty());
}

TEST(LocalPlannerTest, SpeedUpsOfBusyQuietStretches) {
    auto meta = metaOf(40);
    // Adding 0.2 repeatedly gathers rounding error, so the last click may fall at 19.8 instead of
    // 20. The end is therefore compared more loosely than the start.
    for (double t = 10; t <= 20; t += 0.2) meta.clickTimestamps.push_back(t);
    // Busy and quiet from about 9.7 to 20.3 (clicks count 0.3 s either side),
    // less 0.25 s at each end.
    auto r = speedUps({}, std::nullopt, std::nullopt, meta, {}, 4, 2.5);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(startsWith(r[0].id, "ai-speed-"));
    EXPECT_NEAR(r[0].start, 10.0, 0.11);
    EXPECT_NEAR(r[0].end, 20.0, 0.2);
    EXPECT_EQ(r[0].speed, 2.5);
    // A cut in the middle leaves two pieces, each kept only when 2.4 s or longer.
    const auto mid = (r[0].start + r[0].end) / 2;
    auto two = speedUps({}, std::nullopt, std::nullopt, meta,
                        {{"c", mid - 0.5, mid + 0.5, CutRange::Reason::silence, ""}}, 4, 2.5);
    EXPECT_EQ(two.size(), 2u);
    // The piece before 12 is about 2.05 s long and is dropped. The other begins exactly where the
    // cut ends, with no further margin.
    auto one = speedUps({}, std::nullopt, std::nullopt, meta, {{"c", 12, 13, CutRange::Reason::silence, ""}}, 4, 2.5);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].start, 13);
    // The sixth argument is the shortest stretch to speed up. Zero turns the feature off, and 12
    // is more than the roughly 10.6 s available.
    EXPECT_TRUE(speedUps({}, std::nullopt, std::nullopt, meta, {}, 0, 2.5).empty());
    EXPECT_TRUE(speedUps({}, std::nullopt, std::nullopt, meta, {}, 12, 2.5).empty());
}

}  // namespace
}  // namespace vantrel
