#include "AI/AIEditor.h"
#include "AI/Captioner.h"
#include "AI/SpeechAnalysis.h"
#include "Platform/Base/Quitting.h"
#include "Platform/Base/VantrelError.h"
#include "Platform/Speech/PocketSphinxRecognizer.h"

#include "SpeechFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace vantrel {
namespace {

using test::run;
using test::TempDir;

const std::vector<std::string> kSentences = {"open the settings window and choose a theme",
                                             "then press the record button to start",
                                             "stop the recording when you are done"};

std::vector<std::string> wordsOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

class CaptionerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        spoken_ = test::makeSpoken(*dir_, "voice.wav", kSentences, {0.5, 1.5, 2.0, 0.7});
        // The same voice as the sound of a small movie, as recordings carry it.
        run("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=black:s=64x64:r=5 -i '" +
            spoken_.path + "' -shortest -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 96k '" +
            dir_->file("movie.mp4") + "'");
        run("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=black:s=64x64:r=5 -t 2 "
            "-c:v libx264 -preset ultrafast -pix_fmt yuv420p '" +
            dir_->file("silent-movie.mp4") + "'");
        std::ofstream(dir_->file("empty.m4a"));
    }
    static void TearDownTestSuite() { delete dir_; }

    static Captioner::Engine grammarEngine() {
        PocketSphinxRecognizer::Options options;
        options.grammar = spoken_.grammar();
        return {PocketSphinxRecognizer::factory(options), 2};
    }

    static TempDir* dir_;
    static test::SpokenFixture spoken_;
};
TempDir* CaptionerTest::dir_ = nullptr;
test::SpokenFixture CaptionerTest::spoken_;

TEST_F(CaptionerTest, GrammarGivesExactWordsAndGaps) {
    std::vector<std::string> stages;
    const auto words = Captioner::transcribeWords(
        dir_->file("movie.mp4"), [&](const std::string& s) { stages.push_back(s); }, grammarEngine());
    EXPECT_EQ(stages, (std::vector<std::string>{"Preparing audio…", "Listening…"}));

    // Read as sentences: each begins with a capital and ends with a full stop.
    std::vector<std::string> expected, heard;
    for (const auto& s : {"Open the settings window and choose a theme.", "Then press the record button to start.",
                          "Stop the recording when you are done."})
        for (auto& w : wordsOf(s)) expected.push_back(w);
    for (const auto& w : words) heard.push_back(w.text);
    ASSERT_EQ(heard, expected);

    // Every silence between sentences is a gap between words, within 0.15 s.
    const auto gaps = SpeechAnalysis::gaps(words, spoken_.duration);
    std::vector<std::pair<double, double>> silences{{0, spoken_.sentences[0].start}};
    for (size_t i = 0; i + 1 < spoken_.sentences.size(); ++i)
        silences.push_back({spoken_.sentences[i].end, spoken_.sentences[i + 1].start});
    silences.push_back({spoken_.sentences.back().end, spoken_.duration});
    for (auto [a, b] : silences) {
        SCOPED_TRACE(std::to_string(a) + " - " + std::to_string(b));
        const bool found = std::any_of(gaps.begin(), gaps.end(), [&](auto g) {
            return std::abs(g.first - a) <= 0.15 && std::abs(g.second - b) <= 0.15;
        });
        EXPECT_TRUE(found);
    }
    for (const auto& w : words) EXPECT_LT(w.start, w.end);

    // Grouped into caption lines of at most seven words.
    const auto lines = Captioner::transcribe(dir_->file("movie.mp4"), spoken_.duration, nullptr, grammarEngine());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "Open the settings window and choose a");
    EXPECT_EQ(lines[1].text, "theme.");
}

TEST(CaptionerReadable, AQuestionAndSpokenNumbersReadAsWrittenAndAnAmountMakesACounter) {
    TempDir dir;
    const auto spoken = test::makeSpoken(
        dir, "numbers.wav",
        {"what does it cost", "we saved fifty percent in one two three steps", "it took twenty five minutes"},
        {0.5, 1.0, 1.0, 0.5});
    PocketSphinxRecognizer::Options options;
    options.grammar = spoken.grammar();
    const auto words = Captioner::transcribeWords(spoken.path, nullptr, {PocketSphinxRecognizer::factory(options), 1});
    std::string text;
    for (const auto& w : words) text += (text.empty() ? "" : " ") + w.text;
    EXPECT_EQ(text, "What does it cost? We saved 50% in one two three steps. It took 25 minutes.");

    const auto lines = Captioner::group(words, spoken.duration);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].text, "What does it cost?");

    // The quick clean pops up a counter where the amount is said.
    VantrelMeta meta;
    meta.duration = spoken.duration;
    const auto plan = AIEditor::localPlan(words, std::nullopt, std::nullopt, meta, {}, AIEditOptions{});
    std::vector<const OverlayItem*> counters;
    for (const auto& o : plan.overlays)
        if (o.kind == OverlayKind::counter) counters.push_back(&o);
    ASSERT_EQ(counters.size(), 1u);
    EXPECT_EQ(counters[0]->value, "50%");
    EXPECT_EQ(counters[0]->title, "in one two");
    EXPECT_NEAR(counters[0]->startTime, spoken.sentences[1].start + 0.3, 0.6);
}

TEST_F(CaptionerTest, FreeRecognitionKeepsUtterancesAndTimings) {
    const auto words = Captioner::transcribeWords(spoken_.path, nullptr, {});
    ASSERT_FALSE(words.empty());
    // Words may differ, but each lies inside a sentence and every sentence is heard.
    for (const auto& w : words) {
        SCOPED_TRACE(w.text + " " + std::to_string(w.start));
        const bool inside = std::any_of(spoken_.sentences.begin(), spoken_.sentences.end(), [&](const auto& s) {
            return w.start >= s.start - 0.15 && w.end <= s.end + 0.15;
        });
        EXPECT_TRUE(inside);
        EXPECT_EQ(w.text.find_first_of("<[("), std::string::npos);
    }
    for (const auto& s : spoken_.sentences) {
        SCOPED_TRACE(s.text);
        double first = 1e9, last = -1;
        for (const auto& w : words)
            if (w.start >= s.start - 0.15 && w.end <= s.end + 0.15) first = std::min(first, w.start), last = w.end;
        // Without a grammar the recogniser may drop a short word at either edge of a sentence, or
        // its scores may tip the other way on another processor: a word's length of slack.
        EXPECT_NEAR(first, s.start, 0.3);
        EXPECT_NEAR(last, s.end, 0.3);
    }
}

TEST_F(CaptionerTest, AnUtteranceIsHeardTheSameWhateverTheRecogniserHeardBefore) {
    // Pieces go to whichever worker is free, so one recogniser hears them in an
    // order the scheduler picks: that must not change what it hears.
    const std::string raw = dir_->file("voice.raw");
    run("ffmpeg -nostdin -hide_banner -loglevel error -y -i '" + spoken_.path + "' -f s16le -ac 1 -ar " +
        std::to_string(SpeechRecognizer::sampleRate) + " '" + raw + "'");
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    auto heard = [&](SpeechRecognizer& r, const test::SpokenSentence& s) {
        const size_t from = size_t(std::max(0.0, s.start - 0.2) * SpeechRecognizer::sampleRate);
        const size_t to = std::min(samples.size(), size_t((s.end + 0.2) * SpeechRecognizer::sampleRate));
        std::string text;
        for (const auto& w : r.recognize(samples.data() + from, to - from))
            text += w.text + "@" + std::to_string(w.start) + "-" + std::to_string(w.end) + " ";
        return text;
    };
    PocketSphinxRecognizer fresh{PocketSphinxRecognizer::Options{}};
    const std::string alone = heard(fresh, spoken_.sentences[2]);
    EXPECT_FALSE(alone.empty());
    PocketSphinxRecognizer used{PocketSphinxRecognizer::Options{}};
    heard(used, spoken_.sentences[0]);
    heard(used, spoken_.sentences[1]);
    EXPECT_EQ(heard(used, spoken_.sentences[2]), alone);
    EXPECT_EQ(heard(fresh, spoken_.sentences[2]), alone);
}

TEST_F(CaptionerTest, TwoTranscriptionsAtOnceEachUseTheirOwnRecognisers) {
    std::vector<CaptionWord> a, b;
    std::jthread t1([&] { a = Captioner::transcribeWords(spoken_.path, nullptr, grammarEngine()); });
    std::jthread t2([&] { b = Captioner::transcribeWords(dir_->file("movie.mp4"), nullptr, grammarEngine()); });
    t1.join();
    t2.join();
    ASSERT_EQ(a.size(), 22u);
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].text, b[i].text);
}

TEST_F(CaptionerTest, FailuresAreCode70) {
    auto expectError = [](const std::string& path, const Captioner::Engine& engine, const char* message,
                          std::vector<std::string> stages) {
        SCOPED_TRACE(path);
        std::vector<std::string> seen;
        try {
            Captioner::transcribeWords(
                path, [&](const std::string& s) { seen.push_back(s); }, engine);
            ADD_FAILURE() << "no error";
        } catch (const VantrelError& e) {
            EXPECT_EQ(e.code(), 70);
            EXPECT_EQ(e.message(), message);
        }
        EXPECT_EQ(seen, stages);
    };
    PocketSphinxRecognizer::Options noModel;
    noModel.modelDir = dir_->path() / "no-model";
    // A missing model fails before any audio is read.
    expectError(spoken_.path, {PocketSphinxRecognizer::factory(noModel)}, Captioner::unavailableMessage, {});
    for (const char* name : {"silent-movie.mp4", "empty.m4a", "missing.wav"})
        expectError(dir_->file(name), grammarEngine(), Captioner::unreadableMessage, {"Preparing audio…"});
}

// Stands in for the engine to show how the sound is handed over: it answers
// one word per piece and notes each piece's length.
struct PieceLog {
    std::mutex m;
    std::vector<size_t> lengths;
    std::atomic<int> recognisers{0};
};

class LoggingRecognizer : public SpeechRecognizer {
public:
    explicit LoggingRecognizer(PieceLog& log) : log_(log) { ++log_.recognisers; }
    std::vector<RecognizedWord> recognize(const int16_t*, size_t count) override {
        std::lock_guard lock(log_.m);
        log_.lengths.push_back(count);
        return {{"piece", 0.25, 0.5}};
    }

private:
    PieceLog& log_;
};

TEST_F(CaptionerTest, LongRecordingsGoInBoundedPiecesAndSkipSilence) {
    // Four minutes: a minute of silence, the spoken sentences, two more
    // minutes of silence, 50 s of steady noise, and silence again.
    const std::string quiet = dir_->file("q60.wav"), noise = dir_->file("noise.wav"), tail = dir_->file("q.wav");
    run("sox -D -n -r 16000 -c 1 -b 16 '" + quiet + "' trim 0 60");
    run("sox -D -n -r 16000 -c 1 -b 16 '" + tail + "' trim 0 5");
    run("sox -D -n -r 16000 -c 1 -b 16 '" + noise + "' synth 50 pinknoise vol 0.3");
    const std::string longFile = dir_->file("long.wav");
    run("sox -D '" + quiet + "' '" + spoken_.path + "' '" + quiet + "' '" + quiet + "' '" + noise + "' '" + tail +
        "' '" + longFile + "'");

    PieceLog log;
    std::vector<double> listened;
    Captioner::Engine engine{[&] { return std::make_unique<LoggingRecognizer>(log); }, 3, 20};
    engine.listened = [&](double f) { listened.push_back(f); };
    const auto words = Captioner::transcribeWords(longFile, nullptr, engine);

    ASSERT_EQ(words.size(), log.lengths.size());
    EXPECT_EQ(log.recognisers, 3);
    size_t total = 0;
    for (size_t n : log.lengths) {
        EXPECT_LE(n, size_t(20 * 16000) + 1);
        total += n;
    }
    // The voice (about 9 s) and the noise (50 s, in pieces of at most 20 s)
    // with a little silence around them; the three minutes of silence are never
    // handed over.
    EXPECT_GE(log.lengths.size(), 5u);
    EXPECT_LT(total, size_t(75 * 16000));
    EXPECT_GT(total, size_t(55 * 16000));
    // Word times are placed on the file's time line, in order.
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_GT(words[i].start, 59.0);
        if (i) {
            EXPECT_GT(words[i].start, words[i - 1].start);
        }
    }
    EXPECT_NEAR(words.front().start, 60 + spoken_.sentences[0].start, 0.5);
    ASSERT_EQ(listened.size(), log.lengths.size());
    EXPECT_TRUE(std::is_sorted(listened.begin(), listened.end()));
    EXPECT_DOUBLE_EQ(listened.back(), 1.0);
}

TEST_F(CaptionerTest, AQuitStopsRecognitionBeforeTheNextPieceAndHandsNothingBack) {
    // Five minutes of noise: fifteen pieces of 20 s for the recognisers.
    const std::string noise = dir_->file("quit-noise.wav");
    run("sox -D -n -r 16000 -c 1 -b 16 '" + noise + "' synth 300 pinknoise vol 0.3");
    PieceLog log;
    Captioner::Engine engine{[&] { return std::make_unique<LoggingRecognizer>(log); }, 2, 20};
    // The quit comes once two pieces were heard.
    std::atomic<int> heard{0};
    engine.listened = [&](double) {
        if (++heard == 2) Quitting::request();
    };
    EXPECT_THROW(Captioner::transcribeWords(noise, nullptr, engine), Quitting::Abandoned);
    Quitting::resetForTests();
    // No piece is begun after the quit; one may have been under way at it.
    EXPECT_LE(log.lengths.size(), 3u);
    EXPECT_GE(log.lengths.size(), 2u);
}

TEST(Captioner, GroupsWordsIntoLines) {
    auto texts = [](const std::vector<CaptionSegment>& lines) {
        std::vector<std::string> out;
        for (const auto& l : lines) out.push_back(l.text);
        return out;
    };
    // Eight words within 3 s: seven, then one.
    std::vector<CaptionWord> eight;
    for (int i = 0; i < 8; ++i) eight.push_back({"w" + std::to_string(i), i * 0.35, i * 0.35 + 0.3});
    EXPECT_EQ(texts(Captioner::group(eight, 10)), (std::vector<std::string>{"w0 w1 w2 w3 w4 w5 w6", "w7"}));

    // A single short word near the end: the 0.6 s minimum is clipped.
    auto lines = Captioner::group({{"end", 10.0, 10.2}}, 10.3);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].startTime, 10.0);
    EXPECT_DOUBLE_EQ(lines[0].endTime, 10.3);
    EXPECT_EQ(lines[0].words, (std::vector<CaptionWord>{{"end", 10.0, 10.2}}));
    EXPECT_EQ(lines[0].id.size(), 36u);

    EXPECT_EQ(Captioner::group({{"a", 0, 0.2}, {"b", 1.0, 1.2}}, 5).size(), 2u);  // 0.8 s apart
    EXPECT_EQ(Captioner::group({{"a", 0, 0.2}, {"b", 0.7, 0.9}}, 5).size(), 1u);  // 0.5 s apart
    // The next word would make the line span 3.3 s.
    EXPECT_EQ(Captioner::group({{"a", 0, 1.5}, {"b", 1.6, 2.9}, {"c", 3.0, 3.3}}, 5).size(), 2u);
    EXPECT_TRUE(Captioner::group({}, 5).empty());
}

TEST(PocketSphinx, PlainWords) {
    const std::vector<std::pair<const char*, std::optional<std::string>>> rows = {
        {"<s>", std::nullopt},      {"</s>", std::nullopt},   {"<sil>", std::nullopt}, {"[NOISE]", std::nullopt},
        {"[SPEECH]", std::nullopt}, {"(NULL)", std::nullopt}, {"", std::nullopt},      {"the(2)", "the"},
        {"record(3)", "record"},    {"don't", "don't"},       {"theme", "theme"},
    };
    for (const auto& [in, out] : rows) EXPECT_EQ(PocketSphinxRecognizer::plainWord(in), out) << in;
}

}  // namespace
}  // namespace vantrel
