/*
 * Covers how a finished plan is merged into the editor settings and taken out again. Applying
 * returns a report that lists what was added; handing that report to the next apply removes those
 * items first, and an empty plan therefore clears the edit. Single cuts are switched through
 * setCut, which keeps settings and report in step. The samples mix the user's own items with AI
 * ones, so a test can tell whether the user's work survives. The last test builds the video
 * description from a report.
 */
#include "AI/AIEditor.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace AIEditor;
using R = CutRange::Reason;

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

// Settings with the user's own items, deliberately out of order.
EditorSettings userSettings() {
    EditorSettings s;
    s.removedRanges = {{50, 55}, {20, 21}};
    s.cutPoints = {50, 20};
    s.overlays = {sample(OverlayKind::titleCard)};
    s.overlays[0].id = "my-title";
    // These ids lack the "ai-" prefix, so clearing must leave the markers alone.
    s.zoomMarkers = {{"auto-2", 40, 2, 2, 0.5, 0.5}, {"auto-1", 5, 2, 2, 0.5, 0.5}};
    s.speedRanges = {{"user-2", 70, 80, 2}, {"user-1", 60, 65, 2}};
    s.captions = {{"cap", 0, 1, "mine", std::nullopt}};
    return s;
}

AIEditPlan samplePlan() {
    AIEditPlan p;
    // The two cuts touch at 4 s, which makes that point turn up twice in the lists below.
    p.cuts = {{"c1", 3, 4, R::silence, ""}, {"c2", 4, 5, R::filler, ""}};
    p.suggested = {{"s1", 30, 31, R::tangent, "maybe"}};
    OverlayItem o = sample(OverlayKind::counter);
    // The prefix is what marks the overlay as an AI item when no report is at hand.
    o.id = "ai-o1";
    p.overlays = {o};
    p.zooms = {{"ai-zoom-1", 8, 3, 1.6, 0.2, 0.3}};
    p.speedRanges = {{"ai-speed-1", 10, 18, 2.5}};
    p.captions = {{"x", 0, 2, "hello there", std::nullopt}};
    p.chapters = {{0, "Start"}, {60, "End"}};
    p.title = "T";
    p.creditsUsed = 2;
    p.creditsLeft = 40;
    p.reviewNotes = {"look"};
    p.modeUsed = EditMode::balanced;
    p.usedModel = true;
    return p;
}

TEST(ApplyPlanTest, ApplyingTheSamePlanTwiceGivesTheSameSettings) {
    AIEditOptions o;
    auto once = userSettings();
    const auto first = apply(samplePlan(), o, once, std::nullopt, 100);
    auto twice = once;
    // The first report goes in as the previous one, so its items are removed before the plan is
    // added again.
    const auto second = apply(samplePlan(), o, twice, first, 100);
    EXPECT_EQ(twice, once);
    // Had the old points stayed in the settings, the new ones would count as present and this list
    // would come out empty.
    EXPECT_EQ(second.cutPoints, first.cutPoints);

    // What the first apply did.
    EXPECT_EQ(once.removedRanges, (std::vector<TimeRange>{{3, 4}, {4, 5}, {20, 21}, {50, 55}}));
    // The 4 is there twice, as the end of c1 and the start of c2: new points are checked against
    // those already in the settings, not against each other. 10 and 18 are the ends of the speed
    // range, 20 and 50 the user's own.
    EXPECT_EQ(once.cutPoints, (std::vector<double>{3, 4, 4, 5, 10, 18, 20, 50}));
    EXPECT_EQ(first.cutPoints, (std::vector<double>{3, 4, 4, 5, 10, 18}));
    ASSERT_EQ(once.speedRanges.size(), 3u);
    EXPECT_EQ(once.speedRanges[0].id, "ai-speed-1");
    // Markers are ordered by time, so the one at 8 s lands between the user's at 5 and 40.
    EXPECT_EQ(once.zoomMarkers[1].id, "ai-zoom-1");
    EXPECT_EQ(once.overlays.back().id, "ai-o1");
    EXPECT_EQ(once.captions, samplePlan().captions);
    EXPECT_EQ(once.captionLook, CaptionLook::karaoke);
    // The suggestion is listed, restored and not cut.
    ASSERT_EQ(first.cuts.size(), 3u);
    // Suggestions follow the real cuts in the list. Being marked as restored is what keeps them
    // out of the active ones.
    EXPECT_EQ(first.cuts[2].id, "s1");
    EXPECT_EQ(first.restored, std::vector<std::string>{"s1"});
    EXPECT_EQ(first.suggested, std::vector<std::string>{"s1"});
    EXPECT_EQ(first.activeCuts().size(), 2u);
    EXPECT_EQ(first.speedIDs, std::vector<std::string>{"ai-speed-1"});
    EXPECT_EQ(first.captionsAdded, 1);
    EXPECT_EQ(first.creditsLeft, 40);
    EXPECT_EQ(first.modeUsed, EditMode::balanced);
}

TEST(ApplyPlanTest, ClearingTakesOutExactlyTheAIItems) {
    AIEditOptions o;
    auto s = userSettings();
    // A user range equal to an AI cut goes too; one a hair away stays.
    s.removedRanges.push_back({3, 4});
    s.removedRanges.push_back({3, 4.0000001});
    auto report = apply(samplePlan(), o, s, std::nullopt, 100);
    // The user restores one AI cut: its range is back, its points stay listed.
    ASSERT_EQ(report.cuts[1].id, "c2");
    setCut(report.cuts[1], true, s, report);

    AIEditOptions off;
    off.captions = false;
    // Clearing is an apply with nothing to add: only the removal guided by the report takes
    // effect.
    apply(emptyPlan(), off, s, report, 100);
    const auto user = userSettings();
    // Ranges are matched by exact value, so both copies of 3 to 4 are gone and the one that ends
    // 0.0000001 later is kept.
    EXPECT_EQ(s.removedRanges, (std::vector<TimeRange>{{3, 4.0000001}, {20, 21}, {50, 55}}));
    // The points of the restored cut go as well, since the report still lists them.
    EXPECT_EQ(s.cutPoints, (std::vector<double>{20, 50}));
    EXPECT_EQ(s.overlays, user.overlays);
    EXPECT_EQ(s.zoomMarkers.size(), 2u);
    EXPECT_EQ(s.zoomMarkers[0].id, "auto-1");
    EXPECT_EQ(s.speedRanges[0].id, "user-1");
    EXPECT_EQ(s.captions, samplePlan().captions);  // clearing keeps the captions

    // Without a report the prefixed items still go, the ranges and points do not.
    auto t = userSettings();
    apply(samplePlan(), o, t, std::nullopt, 100);
    apply(emptyPlan(), off, t, std::nullopt, 100);
    // The user's two ranges and the two AI cuts. A range carries no id, so without a report
    // nothing tells them apart.
    EXPECT_EQ(t.removedRanges.size(), 4u);
    EXPECT_EQ(t.overlays.size(), 1u);
    EXPECT_EQ(t.zoomMarkers.size(), 2u);
    EXPECT_EQ(t.speedRanges.size(), 2u);
}

TEST(ApplyPlanTest, CutPointsAndCaptionsRules) {
    AIEditPlan p;
    p.cuts = {{"a", 1.0005, 2.0015, R::silence, ""}};
    EditorSettings s;
    s.cutPoints = {1, 2};
    AIEditOptions o;
    auto r = apply(p, o, s, std::nullopt, 10);
    // The start is 0.0005 s from the existing point at 1 and counts as the same; the end is 0.0015
    // s from 2 and is added as new.
    EXPECT_EQ(r.cutPoints, std::vector<double>{2.0015});
    EXPECT_EQ(s.cutPoints, (std::vector<double>{1, 2, 2.0015}));

    // Captions: option on without segments, or off with segments, change nothing.
    EditorSettings c;
    c.captions = {{"mine", 0, 1, "x", std::nullopt}};
    r = apply(AIEditPlan{}, o, c, std::nullopt, 10);
    EXPECT_EQ(c.captionLook, CaptionLook::pill);
    EXPECT_EQ(r.captionsAdded, 0);
    AIEditOptions off;
    off.captions = false;
    r = apply(samplePlan(), off, c, std::nullopt, 10);
    EXPECT_EQ(c.captions.size(), 1u);
    EXPECT_EQ(c.captions[0].id, "mine");
    EXPECT_EQ(r.captionsAdded, 0);
    // Switching captions off does not hold back the other parts of the plan.
    EXPECT_EQ(r.speedIDs->size(), 1u);
}

TEST(ApplyPlanTest, SetCutRestoresAndCutsAgain) {
    EditorSettings s;
    AIEditPlan p;
    p.cuts = {{"a", 2, 3, R::silence, ""}};
    p.suggested = {{"s", 6, 7, R::tangent, ""}};
    auto r = apply(p, AIEditOptions{}, s, std::nullopt, 10);
    // Copies, because the report they come from is changed by the calls below.
    const auto cutA = r.cuts[0], sugg = r.cuts[1];

    setCut(cutA, true, s, r);
    // A second restore changes nothing: the id is listed once.
    setCut(cutA, true, s, r);
    EXPECT_TRUE(s.removedRanges.empty());
    EXPECT_EQ(r.restored, (std::vector<std::string>{"s", "a"}));
    EXPECT_EQ(s.cutPoints, (std::vector<double>{2, 3}));  // the splits stay

    setCut(cutA, false, s, r);
    EXPECT_EQ(s.removedRanges, (std::vector<TimeRange>{{2, 3}}));
    EXPECT_EQ(s.cutPoints, (std::vector<double>{2, 3}));
    EXPECT_EQ(r.cutPoints, (std::vector<double>{2, 3}));  // nothing new
    EXPECT_EQ(r.restored, std::vector<std::string>{"s"});
    // Cutting twice must not add the range a second time.
    setCut(cutA, false, s, r);
    EXPECT_EQ(s.removedRanges.size(), 1u);

    // Accepting a suggestion.
    s.cutPoints.push_back(7.0004);
    setCut(sugg, false, s, r);
    EXPECT_EQ(s.removedRanges, (std::vector<TimeRange>{{2, 3}, {6, 7}}));
    // Only 6 is new. The end at 7 is close enough to the point at 7.0004 to count as present.
    EXPECT_EQ(r.cutPoints, (std::vector<double>{2, 3, 6}));
    EXPECT_EQ(s.cutPoints, (std::vector<double>{2, 3, 6, 7.0004}));
    EXPECT_TRUE(r.restored.empty());
    // Stays listed after it is accepted, as a record of where the cut came from.
    EXPECT_EQ(r.suggested, std::vector<std::string>{"s"});

    // A tiny cut adds only its start.
    setCut({"t", 8, 8.0005, R::mistake, ""}, false, s, r);
    // Here the end is compared with the start just added, and 0.0005 s is too close for a second
    // point.
    EXPECT_EQ(r.cutPoints.back(), 8);

    // Restoring a cut whose range changed removes nothing but marks it.
    s.removedRanges = {{2, 3.5}};
    setCut(cutA, true, s, r);
    EXPECT_EQ(s.removedRanges.size(), 1u);
    EXPECT_EQ(r.restored.back(), "a");
}

TEST(ApplyPlanTest, VideoDescriptionWithChaptersInOutputTime) {
    AIEditReport r;
    r.title = "My video";
    r.description = "What it shows.";
    r.chapters = {{0, "Intro"}, {65, "Setup"}, {130, "Wrap"}};
    r.tags = {"screen recording", "mac"};
    EditorSettings s;
    s.removedRanges = {{30, 60}};
    // The cut takes out 30 s, so 65 becomes 35 and 130 becomes 100, which is 1:40. Tags lose their
    // inner spaces.
    EXPECT_EQ(youtubeText(r, s, 200),
              "My video\n\nWhat it shows.\n\n0:00 Intro\n0:35 Setup\n1:40 Wrap\n\n#screenrecording #mac");
    s.playbackSpeed = 2;
    // At double speed the 35 s become 17.5, shown as 0:17: fractions are dropped, not rounded.
    EXPECT_EQ(youtubeText(r, s, 200),
              "My video\n\nWhat it shows.\n\n0:00 Intro\n0:17 Setup\n0:50 Wrap\n\n#screenrecording #mac");

    // A chapter inside a cut: half a second later when that is kept, else 0:00.
    s.playbackSpeed = 1;
    r.title.clear();
    r.description.clear();
    r.tags.clear();
    r.chapters = {{10, "A"}, {59.7, "B"}, {40, "C"}};
    // The first chapter reads 0:00 although it lies at 10 s. B moves to 60.2, which is past the
    // cut, and 30 s less gives 0:30. C would move to 40.5, still inside the cut.
    EXPECT_EQ(youtubeText(r, s, 200), "0:00 A\n0:30 B\n0:00 C");

    AIEditReport one;
    one.chapters = {{5, "Only"}};
    // A single chapter makes no list.
    EXPECT_EQ(youtubeText(one, s, 200), "");
    one.description = "Just this.";
    EXPECT_EQ(youtubeText(one, s, 200), "Just this.");
    // White space of any script is trimmed from both ends, and only there.
    one.description = "\u3000\u00A0 Just\u2003this.\u2028\u202F\n";
    // The wide space between the words stays. The characters at the ends take several bytes in
    // UTF-8, so a trim that knows only ASCII spaces would miss them.
    EXPECT_EQ(youtubeText(one, s, 200), "Just\u2003this.");
}

}  // namespace
}  // namespace vantrel
