/*
 * Checks how a plan received from the service becomes an edit plan, and how strictly its JSON is
 * read. The helpers fill in a ServerPlan and pass it to build together with the recording's data,
 * the editor settings and the options. The tests then follow cuts, words, overlays, zooms and
 * chapters through clamping, dropping and shifting. One test goes on to apply the result to
 * settings and looks for non-finite numbers there. The last one takes the opposite end of the
 * path, turning a plan into JSON and reading it back through ServerPlan::fromMember.
 */
#include "AI/AIEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantrel {
namespace {

using namespace AIEditor;
using R = CutRange::Reason;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

VantrelMeta metaOf(double duration) {
    VantrelMeta m;
    m.duration = duration;
    return m;
}

// Switches off the cuts and speed-ups that build derives by itself, so that what a test finds in
// the result comes from the service's plan.
AIEditOptions quiet() {
    AIEditOptions o;
    o.removeSilences = false;
    o.speedRamps = false;
    return o;
}

ServerPlan::Overlay overlay(const std::string& tool, double start, double end, const std::string& position = "auto") {
    ServerPlan::Overlay o;
    o.tool = tool;
    o.start = start;
    o.end = end;
    o.position = position;
    return o;
}

// The defaults leave a test to name only what it varies. The mode is passed on as given; nothing
// here works it out from the speech.
AIEditPlan built(const ServerPlan& sp, const AIEditOptions& o = quiet(), const VantrelMeta& meta = metaOf(100),
                 const EditorSettings& s = {}, EditMode mode = EditMode::balanced) {
    return build(sp, mode, std::nullopt, std::nullopt, meta, s, o);
}

TEST(ServicePlanTest, SureCutsAreAppliedAndUnsureOnesSuggested) {
    ServerPlan sp;
    // The last field tells a sure cut from an unsure one. The third and fourth overlap and become
    // 20 to 22 under the reason of the one that starts first. The tangent sticks out of the retake
    // by 0.04 s at each end, which is too little to be worth suggesting.
    sp.cuts = {
        {10.04, 11.96, "retake", "again", true}, {10, 12, "tangent", "", false},  {20, 21, "repeat", "", true},
        {20.04, 22, "Silence", "", true},        {30, 30.03, "filler", "", true}, {40, 42, "tighten", "", false}};
    sp.title = "";
    sp.review = {"note"};
    const auto p = built(sp);
    ASSERT_EQ(p.cuts.size(), 2u);
    EXPECT_EQ(p.cuts[0].reason, R::retake);
    EXPECT_EQ(p.cuts[0].note, "again");
    EXPECT_EQ(p.cuts[1].reason, R::repeated);  // "Silence" folded in, the 0.03 s cut dropped
    EXPECT_EQ(p.cuts[1].end, 22);
    ASSERT_EQ(p.suggested.size(), 1u);  // 10..12 lies within 0.05 s of the kept cut
    EXPECT_EQ(p.suggested[0].reason, R::tighten);
    EXPECT_EQ(p.reviewNotes, sp.review);
    EXPECT_TRUE(p.usedModel);
    EXPECT_EQ(p.modeUsed, EditMode::balanced);

    // Now the unsure cut begins 0.06 s before the sure one, just over the 0.05 s tolerance, and is
    // suggested.
    sp.cuts = {{10.06, 12, "retake", "", true}, {10, 12, "mistake", "", false}};
    EXPECT_EQ(built(sp).suggested.size(), 1u);

    EXPECT_EQ(reasonFor("repeat"), R::repeated);
    EXPECT_EQ(reasonFor("tighten"), R::tighten);
    // Names are matched with their case, so "Retake" is as unknown as "whatever", and unknown
    // names fall back to mistake.
    EXPECT_EQ(reasonFor("Retake"), R::mistake);
    EXPECT_EQ(reasonFor("whatever"), R::mistake);
}

TEST(ServicePlanTest, SilencesSpeedUpsAndCaptionsFromTheServiceWords) {
    ServerPlan sp;
    // "a" starts and ends at once: a word for captions and counts all the same.
    sp.tokens = {{"hello", 1, 1.5}, {"a", 1.55, 1.55}, {"there", 1.6, 2}, {"again", 10, 10.5}};
    auto meta = metaOf(12);
    // Clicks from 3 to 9 s make the gap between "there" at 2 and "again" at 10 a busy one, so that
    // it can be sped up rather than treated as dead time.
    for (double t = 3; t < 9; t += 0.2) meta.clickTimestamps.push_back(t);
    AIEditOptions o;
    o.keepSilentDemo = true;
    const auto p = built(sp, o, meta);
    EXPECT_EQ(p.wordCount, 4);
    ASSERT_FALSE(p.speedRanges.empty());
    EXPECT_DOUBLE_EQ(p.speedRanges[0].speed, 2.5);
    // The 8 s gap separates the captions. The zero-length "a" still has its place between its
    // neighbours.
    ASSERT_EQ(p.captions.size(), 2u);
    EXPECT_EQ(p.captions[0].text, "hello a there");
    // Gameplay makes no speed ranges; auto uses balanced's constants.
    EXPECT_TRUE(build(sp, EditMode::gameplay, std::nullopt, std::nullopt, meta, {}, o).speedRanges.empty());
    // build does not resolve auto_ from the speech, so its result is compared with the balanced
    // plan made from the same input.
    const auto autoPlan = build(sp, EditMode::auto_, std::nullopt, std::nullopt, meta, {}, o);
    ASSERT_EQ(autoPlan.cuts.size(), p.cuts.size());
    for (size_t i = 0; i < p.cuts.size(); ++i) EXPECT_EQ(autoPlan.cuts[i].start, p.cuts[i].start);
    EXPECT_EQ(autoPlan.speedRanges.size(), p.speedRanges.size());
}

TEST(ServicePlanTest, OverlaysAreCheckedShiftedAndKeptOffTheWebcam) {
    ServerPlan sp;
    sp.cuts = {{8, 10, "silence", "", true}};
    // Five of the eight survive. The service cannot place a chapterBar itself, "sparkles" is no
    // known tool, and the title card is left with too little time. The indices into p.overlays
    // below therefore skip entries 0, 1 and 3 of this list.
    sp.overlays = {overlay("chapterBar", 1, 5),
                   overlay("sparkles", 1, 5),
                   overlay("lowerThird", 9, 12, "nowhere"),
                   overlay("titleCard", 9.5, 11),
                   overlay("callout", 20, 25),
                   overlay("spotlight", 30, 35),
                   overlay("lowerThird", 40, 45),
                   overlay("checklist", 50, 55, "bottomLeft")};
    sp.overlays[3].end = 11;  // starts in the cut: 10 .. 11 is too short
    sp.overlays[4].target = ServerPlan::Target{0.2, 0.4, 0.2, 0.1, "Save button"};
    // A lower third does not point at anything, so the label of its target must not turn into a
    // title, as it does for the callout.
    sp.overlays[6].target = ServerPlan::Target{0.2, 0.4, 0.2, 0.1, "ignored"};
    sp.overlays[7].itemTimes = {51, 52};
    auto meta = metaOf(100);
    // The bubble only takes up a corner when the recording has a webcam file, the webcam is
    // enabled and no free position is set. All three hold here; the checks further down undo the
    // last two in turn.
    meta.webcam = "webcam.mov";
    EditorSettings s;
    s.webcamEnabled = true;
    s.webcamPosition = WebcamCorner::bottomLeft;
    const auto p = built(sp, quiet(), meta, s);
    ASSERT_EQ(p.overlays.size(), 5u);
    const auto& lower = p.overlays[0];
    // The cut ends at 10, so the start moves there from 9. The unknown position "nowhere" falls
    // back to the tool's default corner.
    EXPECT_EQ(lower.startTime, 10);
    EXPECT_EQ(lower.endTime, 12);
    EXPECT_EQ(lower.position, OverlayPosition::bottomRight);  // its default corner holds the bubble
    const auto& callout = p.overlays[1];
    // The aim is the centre of the target box: 0.2 + 0.2 / 2 across and 0.4 + 0.1 / 2 down.
    EXPECT_DOUBLE_EQ(*callout.x, 0.3);
    EXPECT_DOUBLE_EQ(*callout.y, 0.45);
    EXPECT_EQ(callout.title, "Save button");
    EXPECT_EQ(callout.position, OverlayPosition::center);
    EXPECT_FALSE(p.overlays[2].x);  // a spotlight with neither target nor pointer
    EXPECT_TRUE(p.overlays[3].x);
    EXPECT_EQ(p.overlays[3].title, "");
    EXPECT_EQ(p.overlays[4].itemTimes, (std::vector<double>{51, 52}));
    EXPECT_FALSE(p.overlays[0].itemTimes);
    for (const auto& o : p.overlays) EXPECT_EQ(o.id.rfind("ai-", 0), 0u);

    // The bubble dragged to a free place, or the webcam off: overlays stay put.
    s.webcamX = 0.4;
    EXPECT_EQ(built(sp, quiet(), meta, s).overlays[0].position, OverlayPosition::bottomLeft);
    s.webcamX.reset();
    s.webcamEnabled = false;
    EXPECT_EQ(built(sp, quiet(), meta, s).overlays[0].position, OverlayPosition::bottomLeft);

    // A pointing overlay without a target aims where the pointer was.
    meta.cursorPositions = {{29, 0.1, 0.2}, {31, 0.3, 0.4}};
    const auto q = built(sp, quiet(), meta, s);
    // The pointer is read 0.3 s after the overlay starts. That is 1.3 s into the 2 s between the
    // samples, a share of 0.65, so x is 0.1 + 0.65 × 0.2 = 0.23.
    EXPECT_DOUBLE_EQ(*q.overlays[2].x, 0.23);  // at 30.3 s, between the two samples
    EXPECT_DOUBLE_EQ(*q.overlays[2].y, 0.33);
    auto off = quiet();
    off.animations = false;
    EXPECT_TRUE(built(sp, off, meta, s).overlays.empty());
}

TEST(ServicePlanTest, ZoomsAndChapters) {
    ServerPlan sp;
    sp.cuts = {{8, 10, "silence", "", true}};
    // The first zoom loses its first second to the cut and keeps 10 to 12. The second would keep
    // only 10 to 11, inside the first, and is dropped. The last is refused because of the marker
    // set below.
    sp.zooms = {
        {9, 12, 1.8, 0.7, 0.6, ""}, {9, 11, 1.8, 0.7, 0.6, ""}, {20, 25, 1.5, -1, 0.4, ""}, {40, 45, 2, 0.5, 0.5, ""}};
    sp.chapters = {{0, "Intro"}, {50, "Next"}};
    EditorSettings s;
    s.zoomMarkers = {{"auto-1", 45.4, 2, 2, 0.5, 0.5}};  // within 0.5 s of the zoom ending at 45
    s.trimStart = 2;
    s.trimEnd = 90;
    const auto p = built(sp, quiet(), metaOf(100), s);
    ASSERT_EQ(p.zooms.size(), 2u);
    EXPECT_EQ(p.zooms[0].time, 10);
    EXPECT_EQ(p.zooms[0].duration, 2);
    EXPECT_EQ(p.zooms[0].x, 0.7);
    // An x of -1 means that no aim was given, so the 0.4 beside it is ignored too.
    EXPECT_EQ(p.zooms[1].x, 0.5);  // no pointer samples: the centre
    EXPECT_EQ(p.zooms[1].y, 0.5);
    ASSERT_EQ(p.chapters.size(), 2u);
    ASSERT_EQ(p.overlays.size(), 1u);
    const auto& bar = p.overlays[0];
    EXPECT_EQ(bar.id, "ai-chapters");
    EXPECT_EQ(bar.kind, OverlayKind::chapterBar);
    // The bar covers the trimmed part of the recording, 2 to 90, while its item times stay those
    // of the chapters. The first may therefore lie before the bar starts.
    EXPECT_EQ(bar.startTime, 2);
    EXPECT_EQ(bar.endTime, 90);
    EXPECT_EQ(bar.items, (std::vector<std::string>{"Intro", "Next"}));
    EXPECT_EQ(bar.itemTimes, (std::vector<double>{0, 50}));

    // One chapter is still listed, but a bar needs at least two.
    sp.chapters.pop_back();
    const auto one = built(sp);
    EXPECT_EQ(one.chapters.size(), 1u);
    EXPECT_TRUE(one.overlays.empty());
    auto off = quiet();
    off.chapters = off.zooms = false;
    // Puts the second chapter back, so that the missing bar below is due to the option and not to
    // the count.
    sp.chapters.push_back({50, "Next"});
    const auto none = built(sp, off);
    EXPECT_TRUE(none.chapters.empty() && none.overlays.empty() && none.zooms.empty());
}

TEST(ServicePlanTest, HostilePlansAreClampedOrDroppedAndLeaveTheSettingsValid) {
    ServerPlan sp;
    // Non-finite and reversed words are dropped, and a word that reaches into the recording is cut
    // to fit. "after" and "before" lie wholly outside. Clamped, they would become zero-length
    // words at the edges, and such words are accepted elsewhere, so the count of 2 below shows
    // that they are dropped instead.
    sp.tokens = {{"ok", 1, 1.5},   {"nan", nan, 2}, {"back", 5, 4},      {"far", 500, 501},
                 {"neg", -3, 0.5}, {"inf", 3, inf}, {"after", 101, 101}, {"before", -1, -1}};
    sp.cuts = {{nan, 3, "silence", "", true},
               {6, 5, "silence", "", true},
               {-10, 2, "filler", "", true},
               {90, inf, "silence", "", true},
               {95, 1e300, "tangent", "", false}};
    sp.overlays = {overlay("counter", nan, 5), overlay("counter", -5, 3), overlay("callout", 50, 1e9)};
    sp.overlays[1].itemTimes = {1, nan};
    sp.overlays[2].target = ServerPlan::Target{nan, 0.2, 0.1, 0.1, "x"};
    sp.zooms = {{1, 5, nan, 0.5, 0.5, ""}, {10, 15, 100, nan, 0.5, ""}, {20, 25, -3, 2, 7, ""}};
    sp.chapters = {{nan, "gone"}, {-5, "start"}, {1e9, "end"}};
    const std::string huge(1 << 20, 'x');
    const std::string accent = "\xc3\xa9";  // a two-byte character at the cut-off point must not be split
    sp.title = huge;
    // The text is one byte over the limit, and the limit falls between the two bytes of the last
    // character. Leaving that character out whole gives longText - 1 bytes, as expected below.
    sp.description = std::string(ServerPlan::Limits::longText - 1, 'y') + accent;
    sp.tags = std::vector<std::string>(100'000, huge.substr(0, 10));
    // Far more entries than the limits allow, so the size checks below test the caps and not just
    // the filtering of bad values.
    for (int i = 0; i < 100'000; ++i)
        sp.cuts.push_back({i * 0.001, i * 0.001 + 0.5, "mistake", huge.substr(0, 600), false});
    for (int i = 0; i < 100'000; ++i) sp.zooms.push_back({1, 3, 2, 0.5, 0.5, ""});

    AIEditOptions o;
    const auto meta = metaOf(100);
    const auto p = build(sp, EditMode::balanced, std::nullopt, std::nullopt, meta, {}, o);

    EXPECT_EQ(p.wordCount, 2);  // "ok" and "neg" clamped to 0 .. 0.5
    EXPECT_LE(p.title.size(), ServerPlan::Limits::shortText);
    EXPECT_EQ(p.description.size(), ServerPlan::Limits::longText - 1);
    EXPECT_LE(p.tags.size(), ServerPlan::Limits::tags);
    EXPECT_LE(p.suggested.size(), ServerPlan::Limits::cuts);
    EXPECT_LE(p.zooms.size(), ServerPlan::Limits::zooms);
    for (const auto& c : p.cuts) {
        EXPECT_TRUE(c.start >= 0 && c.end <= 100 && c.start < c.end);
    }
    for (const auto& z : p.zooms) {
        EXPECT_TRUE(z.amount >= 1 && z.amount <= ServerPlan::Limits::maxZoom);
        EXPECT_TRUE(z.x >= 0 && z.x <= 1 && z.y >= 0 && z.y <= 1);
    }
    // The chapter without a valid time goes; the other two are moved to the nearest end of the
    // recording, 0 and 100.
    ASSERT_EQ(p.chapters.size(), 2u);
    EXPECT_EQ(p.chapters[0].time, 0);
    EXPECT_EQ(p.chapters[1].time, 100);
    for (const auto& ov : p.overlays) EXPECT_TRUE(ov.startTime >= 0 && ov.endTime <= 100);

    EditorSettings s;
    // Clamping is only of use if it lasts into what gets stored. JSON has no number for NaN or
    // infinity, so the settings and the report are both searched for them.
    const auto report = apply(p, o, s, std::nullopt, meta.duration);
    EXPECT_TRUE(JsonRead::allNumbersFinite(Json(s)));
    EXPECT_TRUE(JsonRead::allNumbersFinite(Json(report)));
    for (const auto& r : s.removedRanges) EXPECT_LE(r.start, r.end);
}

TEST(ServicePlanTest, ThePlanMemberIsReadStrictly) {
    ServerPlan sp;
    sp.tokens = {{"a", 0, 1}};
    sp.cuts = {{1, 2, "silence", "n", true}};
    sp.overlays = {overlay("callout", 1, 3)};
    sp.overlays[0].target = ServerPlan::Target{0.1, 0.1, 0.2, 0.2, "L"};
    sp.zooms = {{1, 3, 1.5, -1, -1, "why"}};
    sp.chapters = {{0, "c"}};
    sp.title = "t";
    sp.tags = {"x"};
    sp.review = {};
    const Json j = sp;
    // Reading back has to give an equal plan, including the -1 aims and the empty review list.
    EXPECT_EQ(ServerPlan::fromMember(&j), sp);
    Json noTarget = j;
    // A null target is valid and means none, unlike the missing fields tried below.
    noTarget["overlays"][0]["target"] = nullptr;
    EXPECT_FALSE(ServerPlan::fromMember(&noTarget).overlays[0].target);

    // Gives the error text, or "read" on success. Only Unusable is caught, so any other exception
    // type escapes and fails the test.
    auto message = [](const Json* member) {
        try {
            ServerPlan::fromMember(member);
        } catch (const ServerPlan::Unusable& e) {
            return std::string(e.what());
        }
        return std::string("read");
    };
    const Json text = "plan";
    // A missing member or a plain string holds no plan at all. An array, or an object that lacks a
    // required field, is a plan that cannot be read, and the message differs.
    EXPECT_EQ(message(nullptr), ServerPlan::nothingUsableMessage);
    EXPECT_EQ(message(&text), ServerPlan::nothingUsableMessage);
    Json noReview = j;
    // The list was empty anyway, but the field itself must be present.
    noReview.erase("review");
    EXPECT_EQ(message(&noReview), ServerPlan::unreadableMessage);
    const Json list = Json::array();
    EXPECT_EQ(message(&list), ServerPlan::unreadableMessage);
    Json badCut = j;
    // One incomplete cut makes the whole plan unreadable; it is not skipped as a cut with bad
    // times would be.
    badCut["cuts"][0].erase("sure");
    EXPECT_EQ(message(&badCut), ServerPlan::unreadableMessage);
}

}  // namespace
}  // namespace vantrel
