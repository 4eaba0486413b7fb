/*
 * Runs the edit planner from end to end on a small generated recording, with a fake web service
 * and a speech engine whose factory yields no recogniser. The fixture writes a video and a
 * microphone track into a temporary folder. Tests seed the word and motion caches there, call plan
 * through the helper, and look at the result, the stage messages and the steps the fake noted. A
 * cache file counts only with a stamp of its source beside it, so the helpers write both, and the
 * source must exist first.
 */
#include "AI/AIEditor.h"
#include "AI/CacheStamp.h"
#include "Model/Transcript.h"
#include "Platform/Base/AtomicFile.h"
#include "Platform/Base/VantrelError.h"

#include "Support/RunCommand.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vantrel {
namespace {

using test::run;
using test::TempDir;

// Stands in for the web service: answers each step from its fields and
// records what it was asked.
class FakeCloud : public AIEditCloud {
public:
    bool isSignedIn = true;
    std::vector<HeardLine> heard{{0.5, "hello there", std::nullopt}, {4.0, "and now", true}};
    std::vector<Json> moments{Json{{"t", 1}, {"what", "a dialog opens"}}};
    ServerPlan answer;
    std::string failAt;  // the step that throws
    std::vector<std::string> steps;
    Json body;

    bool signedIn() override { return isSignedIn; }
    Job start(double, const std::filesystem::path&) override {
        step("start");
        // The 3 and 42 come back as the credits used and left in the finished plan.
        return {"job-7", 3, 42};
    }
    std::vector<HeardLine> listen(const Job& job, const std::filesystem::path&, double,
                                  const std::optional<AudioLevels>&, const Progress& progress) override {
        step("listen");
        // Shows that the job handed out by start is the one passed on to the later step.
        EXPECT_EQ(job.id, "job-7");
        // The callback may be empty. What is sent here ends up among the stage messages of the
        // caller.
        if (progress) progress("Uploading audio…");
        return heard;
    }
    std::vector<Json> watch(const Job&, const Session&, const std::optional<ScreenMotion>&, const Progress&) override {
        step("watch");
        return moments;
    }
    ServerPlan plan(const Job&, const Json& b) override {
        step("plan");
        // Kept so that tests can compare the request after the plan has returned.
        body = b;
        return answer;
    }

private:
    void step(const std::string& name) {
        // Noted before the throw, so a step that fails is still listed as asked.
        steps.push_back(name);
        if (failAt == name) throw std::runtime_error("You're out of AI credits.");
    }
};

class AIEditPipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two seconds at 5 frames a second, one flat grey, so the measured motion has no changes
        // to find.
        run("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=gray:s=64x64:r=5:d=2 "
            "-c:v libx264 -pix_fmt yuv420p '" +
            dir_.file("screen.mp4") + "'");
        // One second of tone, then one of silence.
        run("sox -D -n -r 16000 -c 1 -b 16 '" + dir_.file("tone.wav") + "' synth 1 sine 300 vol 0.5");
        // Option -D turns dither off, which would otherwise put faint noise into the silent
        // second.
        run("sox -D -n -r 16000 -c 1 -b 16 '" + dir_.file("quiet.wav") + "' trim 0 1");
        run("sox -D '" + dir_.file("tone.wav") + "' '" + dir_.file("quiet.wav") + "' '" + dir_.file("mic.wav") + "'");
        session_.directory = dir_.path();
        // Matches both the video and the joined sound, 1 s of tone plus 1 s of silence.
        session_.meta.duration = 2;
        session_.meta.hasAudio = true;
        session_.meta.mic = "mic.wav";
        session_.meta.clickTimestamps = {0.25, 1.5};
        // Recognition is never needed unless a test asks for it.
        speech_.recognizers = [] { return std::unique_ptr<SpeechRecognizer>(); };
        speech_.workers = 1;
    }

    // Saves the words and then a stamp of the voice file, which ties the cache to that sound.
    // SetUp must have written the sound before this runs.
    void cacheWords(const std::vector<CaptionWord>& words) {
        ASSERT_TRUE(Transcript::save(dir_.path(), words));
        ASSERT_TRUE(CacheStamp::of(session_.voiceURL())->save(CacheStamp::pathFor(dir_ / "transcript.json")));
    }
    void cacheMotion(const ScreenMotion& m) {
        // The temporary stream closes at the end of this statement, so the JSON is complete on
        // disk before the stamp is written.
        std::ofstream(dir_ / "screen-motion.json") << Json(m).dump();
        ASSERT_TRUE(CacheStamp::of(dir_ / "screen.mp4")->save(CacheStamp::pathFor(dir_ / "screen-motion.json")));
    }

    // Plans with the given service, or on this computer when it is null. The stage list is emptied
    // first, so it holds the messages of the latest call alone.
    AIEditPlan plan(FakeCloud* cloud, const AIEditOptions& options = {}) {
        stages_.clear();
        return AIEditor::plan(session_, EditorSettings{}, options,
                              [this](const std::string& s) { stages_.push_back(s); }, {cloud, speech_});
    }

    TempDir dir_;
    Session session_;
    Captioner::Engine speech_;
    std::vector<std::string> stages_;
};

TEST_F(AIEditPipelineTest, ThePathFollowsTheModelSwitchTheSignInAndTheSound) {
    cacheWords({{"hello", 0.1, 0.5}, {"there", 0.6, 0.9}});
    struct Row {
        bool useModel, signedIn, hasAudio, cloud;
    };
    // The first row has the switch on, a sign-in and sound, and goes to the cloud. Each other row
    // takes away one of the three, which is enough to stay local.
    for (const auto& r : {Row{true, true, true, true}, Row{false, true, true, false}, Row{true, false, true, false},
                          Row{true, true, false, false}}) {
        SCOPED_TRACE(std::to_string(r.useModel) + std::to_string(r.signedIn) + std::to_string(r.hasAudio));
        FakeCloud cloud;
        cloud.isSignedIn = r.signedIn;
        session_.meta.hasAudio = r.hasAudio;
        AIEditOptions o;
        o.useModel = r.useModel;
        const auto p = plan(&cloud, o);
        EXPECT_EQ(p.usedModel, r.cloud);
        // An empty step list proves that the local path did not even start a job.
        EXPECT_EQ(!cloud.steps.empty(), r.cloud);
        EXPECT_EQ(stages_.front(), "Measuring the recording…");
        const bool askedForWords = std::find(stages_.begin(), stages_.end(), "Getting word timings…") != stages_.end();
        // Word timings depend on the sound alone: the local path asks for them too, and a silent
        // recording skips the stage.
        EXPECT_EQ(askedForWords, r.hasAudio);
        if (!r.hasAudio) EXPECT_EQ(p.wordCount, 0);
    }
    // No cloud at all: on this computer.
    session_.meta.hasAudio = true;
    EXPECT_FALSE(plan(nullptr).usedModel);
}

TEST_F(AIEditPipelineTest, TheCloudPathSendsTheGoldenBodyAndCarriesTheCredits) {
    cacheWords({{"hello", 0.1, 0.5}, {"there", 0.6, 0.9}});
    FakeCloud cloud;
    cloud.answer.tokens = {{"hello", 0.1, 0.5}, {"there", 0.6, 0.9}};
    cloud.answer.title = "A title";
    cloud.answer.review = {"check the start"};
    AIEditOptions o;
    o.mode = EditMode::maxTrim;
    o.notes = "keep it short";
    o.chapters = false;
    const auto p = plan(&cloud, o);

    EXPECT_EQ(cloud.steps, (std::vector<std::string>{"start", "listen", "watch", "plan"}));
    // The third message is the one the fake sends from listen, so this also proves that service
    // progress reaches the caller in its place between the planner's own stages.
    EXPECT_EQ(stages_, (std::vector<std::string>{"Measuring the recording…", "Getting word timings…",
                                                 "Uploading audio…", "Planning the cut and checking it…"}));
    std::string golden;
    ASSERT_TRUE(readWholeFile(std::filesystem::path(VANTREL_TEST_FIXTURES) / "ai" / "plan-request.json", golden));
    // Compared as parsed JSON, so the layout of the fixture file does not matter. On a mismatch
    // the dump shows the body that was sent.
    EXPECT_EQ(cloud.body, Json::parse(golden)) << cloud.body.dump(2);

    EXPECT_TRUE(p.usedModel);
    EXPECT_EQ(p.modeUsed, EditMode::maxTrim);
    EXPECT_EQ(p.creditsUsed, 3);
    EXPECT_EQ(p.creditsLeft, 42);
    EXPECT_EQ(p.title, "A title");
    EXPECT_EQ(p.reviewNotes, cloud.answer.review);
    EXPECT_EQ(p.wordCount, 2);
}

TEST_F(AIEditPipelineTest, AutoModeFollowsHowMuchIsHeardAndHowTheScreenMoves) {
    // Longer than the real 2 s video: the cached motion below supplies the 60 values, so nothing
    // is measured.
    session_.meta.duration = 60;
    cacheWords({{"hello", 0.1, 0.5}});
    // Each heard word counts as 0.32 s of speech: 56 words in 60 s are
    // 17.92 s, below 30 %; 57 words are 18.24 s, above.
    auto heard = [](int count) {
        std::string text;
        // Every seventh word gets two extra spaces in front, so a count of spaces instead of words
        // would come out too high.
        for (int i = 0; i < count; ++i) text += (i % 7 == 0 ? "  word " : "word ");
        return text;
    };
    struct Row {
        int words;
        int moving;  // seconds of 10 above 1.2
        const char* mode;
    };
    // Gameplay needs both little speech and much motion. 40 words are 12.8 s, about 21 %, yet with
    // 5 of 10 seconds moving the mode is still balanced; 120 words are 38.4 s, 64 %, and even
    // constant motion does not outweigh them.
    const Row rows[] = {
        {40, 6, "gameplay"}, {40, 5, "balanced"}, {56, 6, "gameplay"}, {57, 6, "balanced"}, {120, 10, "balanced"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.words << " words, " << r.moving << " s of 10 moving");
        ScreenMotion m;
        // Repeats the pattern every ten seconds: with 6 moving, 36 of the 60 values are 4 and the
        // rest 0.
        for (int i = 0; i < 60; ++i) m.perSecond.push_back(i % 10 < r.moving ? 4.f : 0.f);
        cacheMotion(m);
        FakeCloud cloud;
        cloud.heard = {{1, heard(r.words), std::nullopt}};
        const auto p = plan(&cloud);
        // The service is sent the mode already decided, not "auto", and the plan reports the same
        // one.
        EXPECT_EQ(cloud.body.at("mode"), r.mode);
        EXPECT_EQ(rawValue(p.modeUsed), r.mode);
    }
}

TEST_F(AIEditPipelineTest, AnUnreadableMotionCacheIsMeasuredAgainAndRewritten) {
    cacheWords({{"hello", 0.1, 0.5}});
    cacheMotion(ScreenMotion{{9, 9}});
    // Cut off in the middle of the array while the stamp still matches the video, so it is the
    // parsing that has to reject it.
    std::ofstream(dir_ / "screen-motion.json") << "{\"perSecond\": [1, ";
    plan(nullptr);
    std::string text;
    ASSERT_TRUE(readWholeFile(dir_ / "screen-motion.json", text));
    const auto m = Json::parse(text).get<ScreenMotion>();
    // One value for each second of the 2 s video.
    EXPECT_EQ(m.perSecond.size(), 2u);
    // A cache made from another video is not trusted either.
    std::ofstream(dir_ / "screen-motion.json") << Json(ScreenMotion{{7, 7, 7}}).dump();
    // Now the JSON is sound and the stamp is not. The false cache holds three values, so finding
    // two below means that the video was measured again.
    ASSERT_TRUE((CacheStamp{"other.mp4", 1, 0}).save(CacheStamp::pathFor(dir_ / "screen-motion.json")));
    plan(nullptr);
    ASSERT_TRUE(readWholeFile(dir_ / "screen-motion.json", text));
    EXPECT_EQ(Json::parse(text).get<ScreenMotion>().perSecond.size(), 2u);
}

TEST_F(AIEditPipelineTest, WhenRecognitionFailsTheScreenStillPlansLocally) {
    // No cached words and no recogniser: the local planner goes on from the screen.
    const auto p = plan(nullptr);
    EXPECT_EQ(p.wordCount, 0);
    EXPECT_FALSE(p.usedModel);

    // The cloud goes on without words too.
    FakeCloud cloud;
    plan(&cloud);
    // The key is still sent, with an empty list, when there are no words.
    EXPECT_EQ(cloud.body.at("anchors"), Json::array());

    // Without a screen to measure, the recogniser's error reaches the user.
    std::filesystem::remove(dir_ / "screen-motion.json");
    // The earlier plans left a motion cache that would let the planner go on, hence its removal.
    // With no duration there is nothing to measure anew.
    session_.meta.duration = 0;
    try {
        plan(nullptr);
        FAIL() << "planned without words or screen";
    } catch (const VantrelError& e) {
        EXPECT_EQ(e.code(), 70);
    }
}

TEST_F(AIEditPipelineTest, ServiceFailuresPassThroughUnchanged) {
    cacheWords({{"hello", 0.1, 0.5}});
    for (const char* step : {"start", "listen", "plan"}) {
        SCOPED_TRACE(step);
        FakeCloud cloud;
        cloud.failAt = step;
        try {
            plan(&cloud);
            FAIL() << "no failure";
        } catch (const std::runtime_error& e) {
            // The user sees the text of the service, so it must arrive word for word, without a
            // prefix or a replacement.
            EXPECT_STREQ(e.what(), "You're out of AI credits.");
        }
    }
}

TEST(AIEditPlanBodyTest, LevelsAreWholeDecibelsWithoutNegativeZero) {
    AudioLevels levels;
    levels.db = {-89.6f, -2.5f, -0.4f, 0.4f};
    const Json body = AIEditor::planRequestBody({"j", 1, std::nullopt}, {}, {}, {}, VantrelMeta{}, EditMode::balanced,
                                                AIEditOptions{}, levels);
    // Halves round away from zero, so -2.5 gives -3, and -0.4 gives a plain 0. The text is
    // compared because -0.0 and 0 are equal as numbers and only the dump tells them apart.
    EXPECT_EQ(body.at("levels").dump(), "[-90,-3,0,0]");
    // Without measured levels the key is left out, not sent as null.
    EXPECT_FALSE(AIEditor::planRequestBody({"j", 1, std::nullopt}, {}, {}, {}, VantrelMeta{}, EditMode::balanced,
                                           AIEditOptions{}, std::nullopt)
                     .contains("levels"));
}

}  // namespace
}  // namespace vantrel
