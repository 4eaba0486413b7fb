// The pieces of a cloud AI edit job that need no service: where the voice is
// cut into chunks, which screen moments are shown, and how the service's
// answers are read.
#include "Cloud/AudioChunks.h"
#include "Cloud/CloudEditor.h"
#include "Cloud/FrameSampler.h"

#include "Support/RunCommand.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include <cmath>
#include <limits>

using namespace vantrel;

namespace {

// Plain pairs can be compared with the braced lists in the tables, and a failed check prints their
// numbers.
std::vector<std::pair<double, double>> spans(const std::vector<TimeRange>& r) {
    std::vector<std::pair<double, double>> out;
    for (const auto& x : r) out.emplace_back(x.start, x.end);
    return out;
}

std::vector<double> timesOf(const std::vector<FrameSampler::Moment>& moments) {
    std::vector<double> out;
    for (const auto& m : moments) out.push_back(m.t);
    return out;
}

// A level track of `seconds` at -20 dB with some frames set quieter.
AudioLevels levels(double seconds, std::vector<std::pair<double, float>> quiet = {}) {
    AudioLevels l;
    l.db.assign(size_t(std::llround(seconds / 0.02)), -20.0f);
    // The tests give times in the middle of a frame: 590.01 / 0.02 is 29500.5 and cuts to 29500. A
    // time on a frame's edge could round to the neighbour. The time must lie inside the track,
    // since the index is not checked.
    for (auto [t, db] : quiet) l.db[size_t(t / 0.02)] = db;
    return l;
}

// Returns the message so that a test can compare it whole. If nothing is thrown, the fixed text
// makes that comparison fail; other exceptions pass through and fail the test.
std::string failureText(const std::function<void()>& f) {
    try {
        f();
    } catch (const CloudEditor::Error& e) {
        return e.what();
    }
    return "no failure";
}

}  // namespace

// Without levels the cuts fall at multiples of 600 s. A recording of 600 s or less, even an empty
// or negative one, still gives one chunk, and exactly 600 s gives no empty second chunk.
TEST(AudioChunksTest, BoundariesWithoutLevels) {
    struct Row {
        double duration;
        std::vector<std::pair<double, double>> chunks;
    };
    for (const auto& r : std::vector<Row>{{30, {{0, 30}}},
                                          {600, {{0, 600}}},
                                          {0, {{0, 0}}},
                                          {-5, {{0, -5}}},
                                          {1000, {{0, 600}, {600, 1000}}},
                                          {1250, {{0, 600}, {600, 1200}, {1200, 1250}}},
                                          {1200.5, {{0, 600}, {600, 1200}, {1200, 1200.5}}}}) {
        SCOPED_TRACE(r.duration);
        EXPECT_EQ(spans(AudioChunks::boundaries(r.duration, std::nullopt)), r.chunks);
    }
}

TEST(AudioChunksTest, ChunksEndAtTheQuietestStepBeforeTheMark) {
    // The quietest frame of 580..600 s lies at 590 s.
    auto chunks = AudioChunks::boundaries(1000, levels(1000, {{590.01, -60}, {595.01, -50}}));
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_NEAR(chunks[0].end, 590, 0.021);
    EXPECT_EQ(chunks[1].start, chunks[0].end);
    EXPECT_EQ(chunks[1].end, 1000);

    // A track that ends at 585 s reads as silence beyond: the first step past
    // its end is the end, unless an earlier step is as quiet.
    chunks = AudioChunks::boundaries(1000, levels(585));
    EXPECT_NEAR(chunks[0].end, 585, 0.021);
    chunks = AudioChunks::boundaries(1000, levels(585, {{582.01, -90}}));
    EXPECT_NEAR(chunks[0].end, 582, 0.021);

    // Every chunk but the last lasts 580 to 600 s; the last at most 600 s.
    chunks = AudioChunks::boundaries(3000, levels(3000, {{585.01, -70}, {1170.01, -70}}));
    // The first cut falls near 585 s, so the second is sought between 1165 and 1185 s and finds
    // the quiet frame at 1170. Windows follow the previous cut, not multiples of 600.
    for (size_t i = 0; i < chunks.size(); ++i) {
        const double length = chunks[i].end - chunks[i].start;
        EXPECT_LE(length, 600.0001);
        if (i + 1 < chunks.size()) EXPECT_GE(length, 580 - 0.0001);
    }
    EXPECT_EQ(chunks.back().end, 3000);
}

TEST(AudioChunksTest, ChunksAreThisUsersAndAFailedExportLeavesNothing) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    const std::string mic = dir.file("mic.m4a");
    test::run(
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=16000 -t 5 "
        "-c:a aac '" +
        mic + "'");
    const fs::path folder = dir / "chunks";
    fs::create_directory(folder);
    const auto chunk = AudioChunks::exportChunk(mic, 1, 3, folder);
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->parent_path(), folder);
    // The mask leaves out special bits such as set-group-id; the rest must be exactly owner read
    // and write.
    EXPECT_EQ(fs::status(*chunk).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // Removed so that the emptiness check at the end speaks of the failed exports alone.
    fs::remove(*chunk);

    // Stopped after the writer began: no file, finished or not, stays.
    std::atomic<bool> stop = true;
    EXPECT_FALSE(AudioChunks::exportChunk(mic, 0, 3, folder, &stop));
    EXPECT_FALSE(AudioChunks::exportChunk(dir.file("none.m4a"), 0, 3, folder));
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST(FrameSamplerTest, RegularClickAndSceneMoments) {
    VantrelMeta meta;
    // Writes the length into the shared meta, so clicks set between calls stay in force until they
    // are replaced or cleared.
    auto times = [&](double d, std::optional<ScreenMotion> motion = std::nullopt) {
        meta.duration = d;
        return timesOf(FrameSampler::times(meta, motion));
    };
    // Moments start at 1 s and are 3 s apart here; 10 s itself, the end, is left out. A 1 s
    // recording shows its middle instead.
    EXPECT_EQ(times(10), (std::vector<double>{1, 4, 7}));
    EXPECT_EQ(times(1), (std::vector<double>{0.5}));
    const auto long600 = times(600);
    ASSERT_EQ(long600.size(), 40u);
    // At 600 s the spacing has grown to 15 s, which keeps the count at 40, with the last moment at
    // 586 s.
    for (size_t k = 0; k < long600.size(); ++k) EXPECT_DOUBLE_EQ(long600[k], 1 + 15.0 * double(k));
    for (double bad : {0.0, -3.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(times(bad).empty());

    // A click moment replaces a regular one next to it and keeps its position.
    meta.clickTimestamps = {3.9};
    meta.clickPositions = {{0.25, 0.75}};
    meta.duration = 10;
    auto moments = FrameSampler::times(meta, std::nullopt);
    // The click at 3.9 s is shown 0.25 s later, at 4.15, which puts it 0.15 s from the regular
    // moment at 4 and drops that one.
    EXPECT_EQ(timesOf(moments), (std::vector<double>{1, 4.15, 7}));
    EXPECT_EQ(moments[1].click, (ClickPoint{0.25, 0.75}));
    EXPECT_FALSE(moments[0].click);

    // Of two clicks 0.5 s apart only the first stays; a click without a
    // recorded position carries none.
    meta.clickTimestamps = {8.0, 8.5};
    meta.clickPositions = {{0.1, 0.2}};
    moments = FrameSampler::times(meta, std::nullopt);
    // The clicks would show at 8.25 and 8.75 s, and the second is too close to the first. The
    // regular moment at 7 is 1.25 s away and stays.
    EXPECT_EQ(timesOf(moments), (std::vector<double>{1, 4, 7, 8.25}));
    EXPECT_EQ(moments[3].click, (ClickPoint{0.1, 0.2}));

    // A regular moment less than 1 s after a kept click moment is dropped.
    meta.clickTimestamps = {0.2};
    meta.clickPositions = {{0.5, 0.5}};
    // The click shows at 0.45 s, 0.55 s before the regular moment at 1, which goes.
    EXPECT_EQ(times(10), (std::vector<double>{0.45, 4, 7}));

    // Scene changes above 9 show 0.3 s after their second.
    meta.clickTimestamps.clear();
    meta.clickPositions.clear();
    ScreenMotion motion;
    // Index 8 holds 20 and gives 8.3 s; index 9 holds exactly 9, which is not above the limit and
    // gives nothing.
    motion.perSecond = {0, 0, 0, 0, 0, 0, 0, 0, 20, 9};
    EXPECT_EQ(times(10, motion), (std::vector<double>{1, 4, 7, 8.3}));
}

TEST(FrameSamplerTest, AtMostNinetyMomentsSpreadOverTheRecording) {
    VantrelMeta meta;
    meta.duration = 600;
    for (double t = 0.5; t < 590; t += 2.5) meta.clickTimestamps.push_back(t);  // 236 clicks
    const auto moments = FrameSampler::times(meta, std::nullopt);
    ASSERT_EQ(moments.size(), FrameSampler::maxMoments);
    for (size_t i = 1; i < moments.size(); ++i) EXPECT_GT(moments[i].t, moments[i - 1].t);
    EXPECT_DOUBLE_EQ(moments.front().t, 0.75);
    // Keeping just the first 90 clicks would end at 223.25 s, so a last moment beyond 570 shows
    // that the thinning covers the whole length.
    EXPECT_GT(moments.back().t, 570);
}

TEST(CloudAnswersTest, StartAnswers) {
    const AICredits balance{10, 4, 1, 5};
    const Json balanceJson{{"monthlyLimit", 10}, {"monthlyLeft", 4}, {"bonus", 1}, {"total", 5}};
    struct Row {
        const char* name;
        Json answer;
        std::optional<CloudEditor::Job> job;  // none: refused
    };
    // The job id must be a text or the start is refused. The other members are forgiving: credits
    // that are not a whole number count as 1, and a balance with members absent is dropped as a
    // whole.
    const std::vector<Row> rows = {
        {"only a job id", {{"jobId", "j"}}, CloudEditor::Job{"j", 1, std::nullopt}},
        {"credits and balance",
         {{"jobId", "j"}, {"creditsUsed", 3}, {"balance", balanceJson}},
         CloudEditor::Job{"j", 3, balance}},
        {"credits as text", {{"jobId", "j"}, {"creditsUsed", "3"}}, CloudEditor::Job{"j", 1, std::nullopt}},
        {"fractional credits", {{"jobId", "j"}, {"creditsUsed", 2.5}}, CloudEditor::Job{"j", 1, std::nullopt}},
        {"unreadable balance", {{"jobId", "j"}, {"balance", {{"total", 5}}}}, CloudEditor::Job{"j", 1, std::nullopt}},
        {"numeric job id", {{"jobId", 7}}, std::nullopt},
        {"null job id", {{"jobId", nullptr}}, std::nullopt},
        {"no job id", Json::object(), std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.job) EXPECT_EQ(CloudEditor::startedJob(r.answer), *r.job);
        else EXPECT_EQ(failureText([&] { CloudEditor::startedJob(r.answer); }), "Couldn't start the edit. Try again.");
    }
}

TEST(CloudAnswersTest, ListenAnswers) {
    // A lines member that is absent, null or a text counts as nothing usable. An object, or a list
    // with even one malformed line, counts as unreadable, and no good lines are kept from it.
    const std::string nothing = "The AI editor sent back nothing usable. Try again.";
    const std::string unreadable =
        "The AI editor sent back something this version can't read. Update Vantrel and try again.";
    struct Row {
        const char* name;
        const char* answer;
        std::string failure;  // empty: reads as `lines`
        std::vector<HeardLine> lines;
    };
    // A null or absent abandoned reads as no value, which stays apart from false; unknown members
    // are ignored.
    const std::vector<Row> rows = {
        {"t and text", R"({"lines":[{"t":1,"text":"a"}]})", "", {{1, "a", std::nullopt}}},
        {"abandoned null", R"({"lines":[{"t":1.5,"text":"a","abandoned":null}]})", "", {{1.5, "a", std::nullopt}}},
        {"abandoned false", R"({"lines":[{"t":1,"text":"a","abandoned":false}]})", "", {{1, "a", false}}},
        {"abandoned true and extra members",
         R"({"x":1,"lines":[{"t":2,"text":"b","abandoned":true,"y":0}]})",
         "",
         {{2, "b", true}}},
        {"empty list", R"({"lines":[]})", "", {}},
        {"missing", R"({})", nothing, {}},
        {"null", R"({"lines":null})", nothing, {}},
        {"a text", R"({"lines":"hello"})", nothing, {}},
        {"an object", R"({"lines":{"t":1,"text":"a"}})", unreadable, {}},
        {"a line without t", R"({"lines":[{"t":1,"text":"a"},{"text":"b"}]})", unreadable, {}},
        {"t as text", R"({"lines":[{"t":"1","text":"a"}]})", unreadable, {}},
        {"abandoned as text", R"({"lines":[{"t":1,"text":"a","abandoned":"no"}]})", unreadable, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const Json answer = Json::parse(r.answer);
        // An empty failure text marks a row that must read, since an empty list of lines is also a
        // good answer.
        if (r.failure.empty()) EXPECT_EQ(CloudEditor::heardLines(answer), r.lines);
        else EXPECT_EQ(failureText([&] { CloudEditor::heardLines(answer); }), r.failure);
    }
}
