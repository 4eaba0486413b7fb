/*
 * Checks when AIEditor::words answers from the transcript.json it saved and when it listens to the
 * microphone file again. The fixture makes a recording with sox and plugs in a recogniser that
 * counts its calls, so the count and the reported stages show whether the cache answered. The
 * tests then spoil the transcript, its stamp or the recording between requests and look at the
 * count, the returned words and the bytes left on disk. The sox program must be installed.
 */
#include "AI/AIEditor.h"
#include "AI/CacheStamp.h"
#include "Model/Transcript.h"
#include "Platform/Base/VantrelError.h"
#include "Platform/Speech/PocketSphinxRecognizer.h"

#include "SpeechFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

namespace vantrel {
namespace {

using test::run;
using test::TempDir;

// Reads the exact bytes. A missing file gives an empty string, so comparing with the expected text
// also catches a cache that was deleted.
std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Answers "word" for every piece and counts how often it was asked.
class CountingRecognizer : public SpeechRecognizer {
public:
    // Refers to a counter owned by the fixture, because the engine's factory makes new recognisers
    // and the total has to outlive each of them.
    explicit CountingRecognizer(std::atomic<int>& calls) : calls_(calls) {}
    std::vector<RecognizedWord> recognize(const int16_t*, size_t) override {
        ++calls_;
        return {{"word", 0.25, 0.5}};
    }

private:
    std::atomic<int>& calls_;
};

// GoogleTest builds a new fixture object for each test, so each one starts with its own folder, no
// cache and a count of zero.
class TranscriptCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two short bursts of sound in a 4 s microphone file.
        run("sox -D -n -r 16000 -c 1 -b 16 '" + dir_.file("mic.wav") +
            "' synth 4 sine 300 vol 0.5 trim 0 4 remix - vol 1 gain -n -3");
        run("sox -D -n -r 16000 -c 1 -b 16 '" + dir_.file("q.wav") + "' trim 0 1");
        run("sox -D -n -r 16000 -c 1 -b 16 '" + dir_.file("tone.wav") + "' synth 0.8 sine 300 vol 0.5");
        // Overwrites the first mic.wav with silence, tone, silence, tone, silence. The tones lie
        // at 1.0-1.8 s and 2.8-3.6 s, far enough apart to be recognised as two pieces.
        run("sox -D '" + dir_.file("q.wav") + "' '" + dir_.file("tone.wav") + "' '" + dir_.file("q.wav") + "' '" +
            dir_.file("tone.wav") + "' '" + dir_.file("q.wav") + "' '" + dir_.file("mic.wav") + "'");
        session_.directory = dir_.path();
        session_.meta.video = "screen.mp4";
        session_.meta.mic = "mic.wav";
        // Each recogniser made here adds to the same calls_, so the count covers the whole engine.
        engine_.recognizers = [this] { return std::make_unique<CountingRecognizer>(calls_); };
        engine_.workers = 1;
    }

    // Collects the progress stages when a list is given; an empty list afterwards means that the
    // cache answered.
    std::vector<CaptionWord> words(std::vector<std::string>* stages = nullptr) {
        return AIEditor::words(
            session_,
            [stages](const std::string& s) {
                if (stages) stages->push_back(s);
            },
            engine_);
    }
    std::filesystem::path cache() const { return dir_ / "transcript.json"; }

    TempDir dir_;
    Session session_;
    Captioner::Engine engine_;
    std::atomic<int> calls_{0};
};

TEST_F(TranscriptCacheTest, RecognisesOnceThenAnswersFromTheCache) {
    std::vector<std::string> stages;
    const auto first = words(&stages);
    ASSERT_EQ(first.size(), 2u);
    // One call for each of the two tones.
    EXPECT_EQ(calls_, 2);
    EXPECT_EQ(stages.size(), 2u);
    EXPECT_EQ(Transcript::load(dir_.path()), first);
    EXPECT_TRUE(std::filesystem::exists(CacheStamp::pathFor(cache())));

    stages.clear();
    EXPECT_EQ(words(&stages), first);
    EXPECT_EQ(calls_, 2);
    EXPECT_TRUE(stages.empty());
}

TEST_F(TranscriptCacheTest, UntrustworthyCachesAreMadeAgain) {
    // Fills the cache, so that the first row has a good one to spoil.
    words();
    struct Row {
        const char* name;
        std::function<void()> spoil;
    };
    const std::vector<Row> rows = {
        {"an empty list", [&] { std::ofstream(cache()) << "[]"; }},
        {"a word without its end", [&] { std::ofstream(cache()) << R"([{"text":"a","start":0}])"; }},
        {"not JSON", [&] { std::ofstream(cache()) << "{{{"; }},
        {"no stamp", [&] { std::filesystem::remove(CacheStamp::pathFor(cache())); }},
        {"a broken stamp", [&] { std::ofstream(CacheStamp::pathFor(cache())) << "null"; }},
        // The microphone file was replaced by a longer take.
        {"another recording",
         [&] {
             run("sox -D '" + dir_.file("mic.wav") + "' '" + dir_.file("q.wav") + "' '" + dir_.file("mic2.wav") + "'");
             // The new take is put under the old name, so the session still points at it and the
             // transcript and stamp are intact; only the recording no longer agrees with them.
             std::filesystem::rename(dir_ / "mic2.wav", dir_ / "mic.wav");
         }},
    };
    // Each row relies on the one before, whose repeated request left a valid cache behind.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.spoil();
        const int before = calls_;
        const auto heard = words();
        // Asks for more calls, not a fixed number, since one row changes the recording itself.
        EXPECT_GT(calls_, before);
        EXPECT_EQ(Transcript::load(dir_.path()), heard);
        // And trusted again right after.
        const int after = calls_;
        words();
        EXPECT_EQ(calls_, after);
    }
}

TEST_F(TranscriptCacheTest, FailuresWriteNothing) {
    // A broken cache stays as it was when recognition fails.
    std::ofstream(cache()) << "{broken";
    // Truncating leaves a microphone file of zero bytes, which cannot be read as audio.
    std::ofstream(dir_ / "mic.wav", std::ios::trunc);
    try {
        words();
        // Reached only if words() returns; without it a missing error would pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const VantrelError& e) {
        EXPECT_EQ(e.code(), 70);
        EXPECT_EQ(e.message(), Captioner::unreadableMessage);
    }
    // The old bytes must survive, so nothing may be written before recognition has succeeded.
    EXPECT_EQ(readText(cache()), "{broken");

    PocketSphinxRecognizer::Options noModel;
    noModel.modelDir = dir_ / "nowhere";
    engine_.recognizers = PocketSphinxRecognizer::factory(noModel);
    EXPECT_THROW(words(), VantrelError);
    EXPECT_EQ(readText(cache()), "{broken");
}

TEST_F(TranscriptCacheTest, SilenceIsCachedAsNoWordsAndAskedAgain) {
    run("sox -D -n -r 16000 -c 1 -b 16 '" + dir_.file("mic.wav") + "' trim 0 3");
    std::vector<std::string> stages;
    EXPECT_TRUE(words(&stages).empty());
    // The empty result is still written to disk, although it is not accepted as an answer later.
    EXPECT_EQ(readText(cache()), "[]");
    EXPECT_EQ(calls_, 0);  // nothing but silence: no piece reaches the recogniser
    EXPECT_FALSE(stages.empty());

    // An empty list is no answer: the next request prepares and listens again
    // (the cache answers without a stage).
    stages.clear();
    // The count would stay 0 with or without the cache here, so the stages are what shows that the
    // work was done again.
    EXPECT_TRUE(words(&stages).empty());
    EXPECT_FALSE(stages.empty());
}

}  // namespace
}  // namespace vantrel
