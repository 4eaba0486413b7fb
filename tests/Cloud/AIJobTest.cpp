// A cloud AI edit job against the fake web service: the steps run on a
// worker thread as the AI edit pipeline runs them, while this thread serves
// the account and the fake. Every upload is decoded by the fake.
#include "AI/AIEditor.h"
#include "Cloud/AudioChunks.h"
#include "Cloud/CloudAIEdit.h"
#include "Cloud/CloudTestSupport.h"
#include "Cloud/FakeAIJob.h"
#include "Cloud/FrameSampler.h"
#include "Model/Transcript.h"

#include "Support/RunCommand.h"

#include <QtCore/QDir>

#include <cmath>
#include <fstream>
#include <thread>

using namespace vantrel;
using namespace vantrel::test;
using Reply = FakeWebService::Reply;

namespace {

namespace fs = std::filesystem;

// Expected when an answer parses but lacks the member the step needs, or carries null or a bare
// number where the plan belongs.
const std::string nothingUsable = "The AI editor sent back nothing usable. Try again.";
// Expected when the member is there but its contents do not parse, such as a plan that has lost
// its tags.
const std::string unreadable =
    "The AI editor sent back something this version can't read. Update Vantrel and try again.";
// Shared by start and listen: both give this message for a missing file and for a file with no
// audio track. Listen also gives it for a truncated file and for a duration that is NaN, zero or
// negative.
const std::string audioUnreadable = "Couldn't read the recording's audio.";

// With -y an existing output is overwritten, and -nostdin keeps ffmpeg from waiting on the
// terminal. Callers put paths in single quotes, so a path must not hold one itself.
std::string ffmpeg(const std::string& args) { return "ffmpeg -nostdin -hide_banner -loglevel error -y " + args; }

// A tone burst of 0.5 s at 7 s past every 100 s: where a chunk's bursts lie
// shows where it was taken from.
void writeBeeps(const std::string& path, double seconds) {
    // The commas inside mod and between are escaped because a bare comma would end the filter in
    // ffmpeg's graph syntax. Bursts start at 7, 107, 207 s and so on: a 12 s file holds one and a
    // 1250 s file holds thirteen, the last at 1207 s.
    run(ffmpeg("-f lavfi -i \"aevalsrc=0.5*sin(2*PI*880*t)*between(mod(t\\,100)\\,7\\,7.5):s=16000\" -t " +
               std::to_string(seconds) + " -c:a aac -b:a 32k '" + path + "'"));
}

// Onsets of the bursts in decoded 16 kHz samples, in seconds.
std::vector<double> onsets(const std::vector<float>& samples) {
    // Works on the loudness of 10 ms windows, so an onset is known only to the window it falls in.
    // Sound that is already loud in the first window counts as an onset at 0.
    std::vector<double> out;
    const size_t window = 160;  // 10 ms
    bool loud = false;
    // A tail shorter than one window is left out, and input shorter than that gives an empty list.
    for (size_t at = 0; at + window <= samples.size(); at += window) {
        double sum = 0;
        for (size_t i = at; i < at + window; ++i) sum += double(samples[i]) * samples[i];
        // The root mean square of a sine with amplitude 0.5 is about 0.35, well above the 0.1
        // limit, while the gaps between bursts are near zero.
        const bool now = std::sqrt(sum / window) > 0.1;
        // Only the step from quiet to loud is recorded, so a burst of 0.5 s, which spans fifty
        // windows, gives one entry.
        if (now && !loud) out.push_back(double(at) / 16000);
        loud = now;
    }
    return out;
}

// Counts what chunking has left in the temporary folder. It looks at the top level only, so a
// chunk folder counts as one entry whatever it holds. Tests expect 0 once a step has ended,
// whether it succeeded or failed.
int listenFiles() {
    int n = 0;
    for (const auto& e : fs::directory_iterator(QDir::tempPath().toStdString()))
        if (e.path().filename().string().find(AudioChunks::filePrefix) != std::string::npos) ++n;
    return n;
}

// Each test calls SetUpAccount first, since job, onWorker and failureOf all use cloud_. The
// account and the fake are served by the test's own thread, so a step that waits for an answer
// gets one only while that thread turns its loop.
class AIJobTest : public CloudTest {
protected:
    AIJobTest() {
        // Chunk files go to a temporary folder of this test's own.
        tmp_ = dir_.filePath("tmp").toStdString();
        // The folder must exist before any test lists it, because directory_iterator throws on a
        // missing path.
        fs::create_directories(tmp_);
        ::setenv("TMPDIR", tmp_.c_str(), 1);
    }
    // The variable belongs to the whole process, so later tests would otherwise inherit a path of
    // this one.
    ~AIJobTest() override { ::unsetenv("TMPDIR"); }

    // Runs `f` on a worker thread, turning this thread's loop meanwhile.
    template <class F>
    auto onWorker(F f) -> decltype(f()) {
        // Optional so that the result type needs no default constructor. `f` must return a value,
        // as there is no optional of void; failureOf returns 0 for this reason.
        std::optional<decltype(f())> result;
        std::exception_ptr error;
        std::atomic<bool> done = false;
        std::thread worker([&] {
            try {
                result = f();
            } catch (...) {
                // An exception that leaves a thread's function ends the whole process, so it is
                // carried over and thrown again on the test's thread.
                error = std::current_exception();
            }
            // Set last, after the result or the error is in place, so the waiting side never sees
            // a finished step without its outcome.
            done = true;
        });
        // Joining straight away would block the loop that the step depends on, and neither side
        // would move. The limit is two minutes.
        const bool finished = waitUntil([&] { return done.load(); }, 120000);
        // A step that is still waiting has to be ended first, or the join below would wait for it
        // without limit.
        if (!finished) cloud_->cancel();
        worker.join();
        EXPECT_TRUE(finished);
        // Must come before the result is read: when `f` threw, the optional is empty.
        if (error) std::rethrow_exception(error);
        return std::move(*result);
    }

    // Turns a step's outcome into text that can be compared: the message of a CloudEditor::Error,
    // or "no failure". Any other exception type passes through and fails the test.
    std::string failureOf(const std::function<void()>& step) {
        try {
            onWorker([&] {
                step();
                return 0;
            });
        } catch (const CloudEditor::Error& e) {
            return e.what();
        }
        return "no failure";
    }

    // A recording folder: a 1280×720 screen video with sound of `seconds`.
    Session recording(double seconds, bool sound = true) {
        Session s;
        s.directory = dir_.path().toStdString();
        const std::string video = dir_.filePath("screen.mp4").toStdString();
        // The lavfi sources are endless, so -t is what ends the file. Two frames a second keep the
        // encoding short: 150 s of video is only 300 frames.
        run(ffmpeg("-f lavfi -i testsrc=size=1280x720:rate=2 " +
                   std::string(sound ? "-f lavfi -i \"sine=frequency=440:sample_rate=48000\" " : "") + "-t " +
                   std::to_string(seconds) + " -c:v libx264 -preset ultrafast -pix_fmt yuv420p " +
                   (sound ? "-c:a aac -shortest " : "") + "'" + video + "'"));
        s.meta.duration = seconds;
        s.meta.width = 1280;
        s.meta.height = 720;
        s.meta.hasAudio = true;
        return s;
    }

    // A voice of 12 s, made once per test.
    const fs::path& voice() {
        // The path is kept in voice_, so later calls in the same test skip the encoding. No lock
        // guards it, so only one thread at a time may call this.
        if (voice_.empty()) {
            voice_ = dir_.filePath("voice.m4a").toStdString();
            writeBeeps(voice_.string(), 12);
        }
        return voice_;
    }

    // Starts a job the way the pipeline does, from the worker. Each call sends a start request and
    // so adds an entry to the fake's startDurations.
    AIEditCloud::Job job() {
        return onWorker([&] { return cloud_->start(12, voice()); });
    }

    // Not the SetUp that GoogleTest runs by itself: a test has to call it before it uses account_
    // or cloud_.
    void SetUpAccount() {
        account_ = signedIn();
        cloud_ = std::make_unique<CloudAIEdit>(*account_);
    }

    std::string tmp_;
    fs::path voice_;
    FakeAIJob fake_{web_};
    std::unique_ptr<VantrelAccount> account_;
    // Declared after account_, from which it is built, so it is destroyed first.
    std::unique_ptr<CloudAIEdit> cloud_;
};

}  // namespace

TEST_F(AIJobTest, StartShowsTheBalanceAndRefusesLengthsNoRecordingHas) {
    SetUpAccount();
    const auto started = job();
    // The fields are the id, the credits the edit needs and the credits left. The 5 left is also
    // the total of the balance checked next, where 4 monthly credits and 1 bonus credit make 5.
    EXPECT_EQ(started, (AIEditCloud::Job{"job-1", 2, 5}));
    EXPECT_EQ(account_->credits(), (AICredits{10, 4, 1, 5}));
    EXPECT_EQ(fake_.startDurations(), (std::vector<double>{12}));

    // A job id alone: one credit, no balance; the shown balance stays.
    fake_.startReplies = {FakeAIJob::json({{"jobId", "job-1"}})};
    EXPECT_EQ(job(), (AIEditCloud::Job{"job-1", 1, std::nullopt}));
    EXPECT_EQ(account_->credits(), (AICredits{10, 4, 1, 5}));

    // An id that is a number instead of text counts as no job, even though the request itself
    // succeeded.
    fake_.startReplies = {FakeAIJob::json({{"jobId", 12}})};
    EXPECT_EQ(failureOf([&] { cloud_->start(12, voice()); }), "Couldn't start the edit. Try again.");
    // A 402 becomes the out-of-credits message, with the needed count from the answer put into the
    // text.
    fake_.startReplies = {FakeAIJob::json({{"needed", 4}}, 402)};
    EXPECT_EQ(failureOf([&] { cloud_->start(12, voice()); }),
              "You're out of AI credits (this edit needs 4). Get more to keep editing, or run the free quick clean.");

    // Not a length at all: refused before anything is charged.
    const size_t sent = fake_.startDurations().size();
    for (double bad : {std::nan(""), -4.0, 0.0, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(failureOf([&] { cloud_->start(bad, voice()); }), "Couldn't start the edit. Try again.");
    }
    // The fake notes a duration for each start it receives, so an unchanged count shows that none
    // of these calls reached it.
    EXPECT_EQ(fake_.startDurations().size(), sent);
    // Nor is a voice without sound: nothing to upload, nothing to charge for.
    const std::string silentVideo = dir_.filePath("silent.mp4").toStdString();
    run(ffmpeg("-f lavfi -i color=c=gray:s=64x64:r=5:d=3 -c:v libx264 -pix_fmt yuv420p '" + silentVideo + "'"));
    for (const fs::path& bad : {fs::path(silentVideo), fs::path(dir_.filePath("none.m4a").toStdString())}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(failureOf([&] { cloud_->start(12, bad); }), audioUnreadable);
    }
    EXPECT_EQ(fake_.startDurations().size(), sent);

    // Called on the account's own thread, the step turns its loop instead of blocking it.
    fake_.startReplies = {FakeAIJob::json({{"jobId", "job-1"}})};
    EXPECT_EQ(cloud_->start(3, voice()).id, "job-1");
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(fake_.problems().empty()) << fake_.problems().front();
}

TEST_F(AIJobTest, ListenUploadsEveryChunkAsSmallMonoAACFromItsOffset) {
    SetUpAccount();
    const std::string mic = dir_.filePath("mic.m4a").toStdString();
    writeBeeps(mic, 1250);
    const auto j = job();

    struct Row {
        const char* name;
        std::optional<AudioLevels> levels;
        std::vector<double> offsets;
    };
    // Without levels the chunks start at 0, 600 and 1200 s; with them each
    // ends at the first silent step of its last 20 s (580 s: the bursts are
    // the only sound).
    const auto measured = AudioLevels::measure(mic);
    // Measuring can fail and give no value; the second row would then silently repeat the first
    // one.
    ASSERT_TRUE(measured);
    // Without levels the chunks cover 0 to 600, 600 to 1200 and 1200 to 1250 s. With levels the
    // first may run to 600 but ends at 580. The second may then run to 1180 and ends at 1160,
    // which leaves 90 s for the third.
    for (const auto& r :
         {Row{"without levels", std::nullopt, {0, 600, 1200}}, Row{"with levels", measured, {0, 580, 1160}}}) {
        SCOPED_TRACE(r.name);
        // The fake keeps the chunks of both rows, so this row's begin at this index.
        const size_t before = fake_.chunks().size();
        // Both rows need the same three answers in order, so the replies go back to the first one.
        fake_.restartReplies();
        fake_.listenReplies = {
            FakeAIJob::json({{"lines", Json::array({{{"t", 1}, {"text", "one"}}})}}),
            FakeAIJob::json({{"lines", Json::array({{{"t", 700}, {"text", "two"}}})}}),
            FakeAIJob::json({{"lines", Json::array({{{"t", 1210}, {"text", "three"}, {"abandoned", true}}})}})};
        std::vector<std::string> stages;
        const auto lines = onWorker(
            [&] { return cloud_->listen(j, mic, 1250, r.levels, [&](const std::string& s) { stages.push_back(s); }); });
        // Lines keep the service's times and the chunks' order.
        EXPECT_EQ(lines, (std::vector<HeardLine>{
                             {1, "one", std::nullopt}, {700, "two", std::nullopt}, {1210, "three", true}}));
        EXPECT_EQ(stages,
                  (std::vector<std::string>{"Listening to every word (1 of 3)…", "Listening to every word (2 of 3)…",
                                            "Listening to every word (3 of 3)…"}));
        ASSERT_EQ(fake_.chunks().size(), before + 3);
        double covered = 0;
        for (size_t i = 0; i < 3; ++i) {
            const auto& c = fake_.chunks()[before + i];
            SCOPED_TRACE(i);
            EXPECT_NEAR(c.offset, r.offsets[i], 0.03);
            // The extra 0.05 s allows for a chunk whose encoded length is slightly over the 600 s
            // limit.
            EXPECT_LE(c.seconds, 600.05);
            // About 32 kbit/s: 4 kB a second.
            EXPECT_LT(double(c.bytes), c.seconds * 5000 + 4000);
            covered += c.seconds;
            // Each burst heard in the chunk lies where the recording has one.
            const auto heard = onsets(c.samples);
            // Without this the loop below would pass on a chunk that is silent by mistake.
            EXPECT_GE(heard.size(), 1u);
            for (double o : heard) {
                const double t = c.offset + o;
                // In the chunk taken from 580 s, the burst at 607 s is heard 27 s in. 580 + 27 is
                // 607, and the remainder by 100 is 7. A wrong offset moves the remainder away from
                // 7.
                EXPECT_NEAR(std::fmod(t, 100), 7, 0.06) << "burst at " << t;
            }
        }
        // The chunk lengths must add up to the recording: a gap makes the sum smaller and an
        // overlap makes it larger.
        EXPECT_NEAR(covered, 1250, 0.2);
    }
    EXPECT_EQ(listenFiles(), 0);
    EXPECT_TRUE(fake_.problems().empty()) << fake_.problems().front();

    // A short recording is one chunk, announced without numbers.
    const std::string shortMic = dir_.filePath("short.m4a").toStdString();
    writeBeeps(shortMic, 20);
    std::vector<std::string> stages;
    onWorker([&] {
        return cloud_->listen(j, shortMic, 20, std::nullopt, [&](const std::string& s) { stages.push_back(s); });
    });
    EXPECT_EQ(stages, (std::vector<std::string>{"Listening to every word…"}));
    EXPECT_NEAR(fake_.chunks().back().seconds, 20, 0.1);
    EXPECT_EQ(fake_.chunks().back().offset, 0);
}

TEST_F(AIJobTest, ListenFailsCleanlyOnBadRecordingsAndAnswers) {
    SetUpAccount();
    const std::string mic = dir_.filePath("mic.m4a").toStdString();
    writeBeeps(mic, 1250);
    const std::string silentVideo = dir_.filePath("silent.mp4").toStdString();
    run(ffmpeg("-f lavfi -i color=c=gray:s=64x64:r=5:d=20 -c:v libx264 -pix_fmt yuv420p '" + silentVideo + "'"));
    const std::string truncated = dir_.filePath("truncated.m4a").toStdString();
    {
        std::ifstream in(mic, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // By default ffmpeg writes the index of an MP4 file at its end, so the first half holds
        // sound data but nothing to find it by.
        std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    const auto j = job();

    struct Row {
        const char* name;
        std::string voice;
        double duration;
        std::string failure;
    };
    // The three duration rows use the good recording, so only the duration can be what makes them
    // fail.
    const std::vector<Row> rows = {
        {"no audio track", silentVideo, 20, audioUnreadable},
        {"truncated movie", truncated, 1250, audioUnreadable},
        {"missing file", dir_.filePath("none.m4a").toStdString(), 20, audioUnreadable},
        {"NaN duration", mic, std::nan(""), audioUnreadable},
        {"negative duration", mic, -1250, audioUnreadable},
        {"zero duration", mic, 0, audioUnreadable},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(failureOf([&] { cloud_->listen(j, r.voice, r.duration, std::nullopt, {}); }), r.failure);
    }
    // Each of these is refused before the first upload, so the listen path has seen no request.
    EXPECT_EQ(web_.count(FakeAIJob::listenPath), 0);

    // A microphone that stopped early (or a stated length no sound has): the
    // sound there is is uploaded, all of it.
    const std::string early = dir_.filePath("early.m4a").toStdString();
    writeBeeps(early, 30);
    // A stated 700 s would make two chunks by the 600 s limit, and 1e12 s more than a billion. One
    // upload of 30 s shows that the sound found in the file decides.
    for (double stated : {700.0, 1e12}) {
        SCOPED_TRACE(stated);
        const size_t before = fake_.chunks().size();
        fake_.restartReplies();
        fake_.listenReplies = {FakeAIJob::json({{"lines", Json::array()}})};
        EXPECT_EQ(failureOf([&] { cloud_->listen(j, early, stated, std::nullopt, {}); }), "no failure");
        ASSERT_EQ(fake_.chunks().size(), before + 1);
        EXPECT_NEAR(fake_.chunks().back().seconds, 30, 0.1);
    }
    const int uploads = web_.count(FakeAIJob::listenPath);

    // A failure in the middle of the uploads ends listen with it; the rest is not sent.
    fake_.listenReplies = {FakeAIJob::json({{"lines", Json::array()}}),
                           FakeAIJob::json({{"error", "The listener fell over."}}, 500)};
    fake_.restartReplies();
    // The recording makes three chunks. The first is answered and the second gets the 500, whose
    // own error text becomes the failure. That makes two more uploads, not three.
    EXPECT_EQ(failureOf([&] { cloud_->listen(j, mic, 1250, std::nullopt, {}); }), "The listener fell over.");
    EXPECT_EQ(web_.count(FakeAIJob::listenPath), uploads + 2);

    // Answers that do not read.
    for (const auto& [answer, failure] : std::vector<std::pair<Json, std::string>>{
             {Json::object(), nothingUsable}, {{{"lines", {{"text", "no time"}}}}, unreadable}}) {
        // The first chunk's answer already ends the step. One without lines is nothing usable,
        // while one whose lines do not parse is unreadable.
        fake_.listenReplies = {FakeAIJob::json(answer)};
        EXPECT_EQ(failureOf([&] { cloud_->listen(j, mic, 1250, std::nullopt, {}); }), failure);
    }
    EXPECT_EQ(listenFiles(), 0);
}

TEST_F(AIJobTest, ChunksWaitInAFolderOnlyThisUserOpens) {
    SetUpAccount();
    const auto j = job();
    // A held request stays unanswered until release, which keeps the step waiting while the test
    // looks at the folder.
    fake_.listenReplies = {Reply::withMode(Reply::Mode::hold)};
    std::atomic<bool> done = false;
    // onWorker would return only after the step had ended, and by then the folder is gone, so the
    // thread is handled here.
    std::thread worker([&] {
        try {
            cloud_->listen(j, voice(), 12, std::nullopt, {});
        } catch (const CloudEditor::Error&) {}
        done = true;
    });
    // One held request means that the first chunk has been written and its upload has reached the
    // fake.
    ASSERT_TRUE(waitUntil([&] { return web_.heldCount() == 1; }));
    std::vector<fs::path> entries;
    for (const auto& e : fs::directory_iterator(tmp_)) entries.push_back(e.path());
    // The folder holds one entry although a chunk exists, so the chunk must lie inside that entry
    // and not beside it.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(fs::is_directory(entries[0]));
    EXPECT_TRUE(entries[0].filename().string().starts_with(AudioChunks::filePrefix));
    // The mask keeps the nine ordinary permission bits. The owner has read, write and search, and
    // group and others have none.
    EXPECT_EQ(fs::status(entries[0]).permissions() & fs::perms::all, fs::perms::owner_all);
    web_.release(FakeAIJob::json({{"lines", Json::array()}}));
    EXPECT_TRUE(waitUntil([&] { return done.load(); }, 20000));
    worker.join();
    EXPECT_EQ(listenFiles(), 0) << "the folder goes with its chunks";
}

TEST_F(AIJobTest, AStartAnswerAfterASignOutShowsNoBalance) {
    SetUpAccount();
    // Copied before the replies are replaced, so that the late answer is a complete one that
    // carries a balance.
    const auto answer = fake_.startReplies.front();
    fake_.startReplies = {Reply::withMode(Reply::Mode::hold)};
    // Made before the worker starts, so the worker only has to send the request.
    const fs::path sound = voice();
    std::atomic<bool> done = false;
    std::thread worker([&] {
        try {
            cloud_->start(12, sound);
        } catch (const CloudEditor::Error&) {}
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return web_.heldCount() == 1; }));
    // The sign-out comes while the start request is still open, so its answer belongs to an
    // account that has already left.
    account_->signOut();
    web_.release(answer);
    EXPECT_TRUE(waitUntil([&] { return done.load(); }, 10000));
    worker.join();
    settle();
    // The released answer carries 5 credits, and they must not show up again for a signed-out
    // account.
    EXPECT_EQ(account_->credits(), std::nullopt);
}

TEST_F(AIJobTest, WatchSendsAtMostNinetyFramesInBatchesAndSkipsRefusedOnes) {
    SetUpAccount();
    Session s = recording(150, false);
    // Clicks every 1.3 s: more than 90 moments, spread down to 90.
    for (double t = 0.1; t < 149; t += 1.3) {
        s.meta.clickTimestamps.push_back(t);
        // Each click gets its own x, so a frame paired with another moment's click would show in
        // the comparison below.
        s.meta.clickPositions.push_back({t / 150, 0.5});
    }
    // Fewer than the moments: the last one has no click position.
    s.meta.clickPositions.pop_back();
    const auto j = job();
    // One reply for each of the five batches. The second is refused and the fourth has moments
    // that are no list.
    fake_.watchReplies = {FakeAIJob::json({{"moments", Json::array({1})}}), FakeAIJob::json({{"needed", 1}}, 402),
                          FakeAIJob::json({{"moments", Json::array({3, 4})}}),
                          FakeAIJob::json({{"moments", "not a list"}}),
                          FakeAIJob::json({{"moments", Json::array({5})}})};
    std::vector<std::string> stages;
    const auto moments =
        onWorker([&] { return cloud_->watch(j, s, std::nullopt, [&](const std::string& t) { stages.push_back(t); }); });
    // The refused and the unreadable batch add nothing and do not stop the later ones; the rest
    // keep their order.
    EXPECT_EQ(moments, (std::vector<Json>{1, 3, 4, 5}));
    ASSERT_EQ(fake_.batches().size(), 5u);
    std::vector<size_t> sizes;
    for (const auto& b : fake_.batches()) sizes.push_back(b.size());
    // Four full batches of 20 and a last one of 10 make the 90 frames.
    EXPECT_EQ(sizes, (std::vector<size_t>{20, 20, 20, 20, 10}));
    EXPECT_EQ(stages.front(), "Watching the screen (1 of 5)…");
    EXPECT_EQ(stages.back(), "Watching the screen (5 of 5)…");
    // The sampler gives the expected moments, so what is tested here is that they arrive complete,
    // in order and with the right clicks.
    const auto expected = FrameSampler::times(s.meta, std::nullopt);
    // Runs on across the batches: the first frame of the second batch is compared with moment 20.
    size_t i = 0;
    for (const auto& b : fake_.batches())
        for (const auto& f : b) {
            EXPECT_EQ(f.t, expected[i].t);
            // The 1280×720 video is scaled by 0.75, which keeps its shape.
            EXPECT_EQ(f.width, 960);
            EXPECT_EQ(f.height, 540);
            // Stops the test when only one side has a click, since the lines below read both.
            ASSERT_EQ(f.click.has_value(), expected[i].click.has_value());
            if (f.click) {
                EXPECT_DOUBLE_EQ(f.click->first, expected[i].click->x);
                EXPECT_DOUBLE_EQ(f.click->second, expected[i].click->y);
            }
            ++i;
        }
    EXPECT_TRUE(fake_.problems().empty()) << fake_.problems().front();

    // A stated length far from the video's sends nothing, and never fails.
    for (double bad : {1e12, std::nan(""), -60.0}) {
        s.meta.duration = bad;
        // onWorker throws a step's error again, so this also shows that watch returned normally.
        EXPECT_TRUE(onWorker([&] { return cloud_->watch(j, s, std::nullopt, {}); }).empty());
    }
    EXPECT_EQ(fake_.batches().size(), 5u);

    // Each answer is capped, and so are all of them together: past the cap
    // moments are dropped and no more frames are sent.
    s.meta.duration = 150;
    fake_.restartReplies();
    // Written as JSON with its two quotes, each moment takes 400,002 bytes.
    const std::string large(400'000, 'm');
    fake_.watchReplies = {FakeAIJob::json({{"moments", Json::array({large, large})}})};
    const auto capped = onWorker([&] { return cloud_->watch(j, s, std::nullopt, {}); });
    size_t bytes = 0;
    for (const auto& m : capped) bytes += m.dump().size();
    EXPECT_LE(bytes, CloudAIEdit::maxMomentBytes);
    EXPECT_EQ(capped.size(), 2u);
    // Two batches went out beyond the earlier five. Their answers offered four large moments, of
    // which two were kept, and the remaining three batches were not sent.
    EXPECT_EQ(fake_.batches().size(), 7u);
}

TEST_F(AIJobTest, PlanAnswersAndTheBodyWithAndWithoutLevels) {
    SetUpAccount();
    const auto j = job();
    VantrelMeta meta;
    meta.duration = 12;
    meta.clickTimestamps = {2};
    AudioLevels levels;
    // Levels are sent as whole numbers: -20.5 becomes -21 and -0.4 becomes 0, while -90 stays.
    levels.db = {-20.5f, -0.4f, -90};
    for (const bool withLevels : {false, true}) {
        SCOPED_TRACE(withLevels);
        const Json body =
            AIEditor::planRequestBody(j, {{1, "hi", false}}, {}, {Json{{"t", 1}}}, meta, EditMode::balanced,
                                      AIEditOptions{}, withLevels ? std::optional(levels) : std::nullopt);
        const auto plan = onWorker([&] { return cloud_->plan(j, body); });
        EXPECT_EQ(plan, FakeAIJob::samplePlan().get<ServerPlan>());
        const Json& sent = fake_.planBodies().back();
        // The plan step passes the body on unchanged; all shaping has been done by
        // planRequestBody.
        EXPECT_EQ(sent, body);
        EXPECT_EQ(sent.contains("levels"), withLevels);
        if (withLevels) EXPECT_EQ(sent["levels"], (Json{-21, 0, -90}));
        // A line that was not abandoned leaves the member out instead of sending false.
        EXPECT_FALSE(sent["lines"][0].contains("abandoned"));
    }

    Json noTags = FakeAIJob::samplePlan();
    noTags.erase("tags");
    Json extra = FakeAIJob::samplePlan();
    // A member that the plan type does not know, placed inside a cut, must not make the plan
    // unreadable.
    extra["cuts"][0]["confidence"] = 0.9;
    struct Row {
        const char* name;
        Json answer;
        std::string failure;
    };
    // An empty failure means that the answer must be accepted.
    const std::vector<Row> rows = {
        {"no plan", {{"other", 1}}, nothingUsable},
        {"null plan", {{"plan", nullptr}}, nothingUsable},
        {"a number", {{"plan", 5}}, nothingUsable},
        {"no tags", {{"plan", noTags}}, unreadable},
        {"extra members", {{"plan", extra}, {"creditsUsed", 99}}, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fake_.planReplies = {FakeAIJob::json(r.answer)};
        EXPECT_EQ(failureOf([&] { cloud_->plan(j, Json::object()); }), r.failure.empty() ? "no failure" : r.failure);
    }
}

TEST_F(AIJobTest, AWholeJobThroughThePipelineIsAppliedAndLeavesNoChunkFiles) {
    SetUpAccount();
    Session s = recording(12);
    s.meta.clickTimestamps = {2, 6};
    s.meta.clickPositions = {{0.25, 0.3}, {0.7, 0.6}};
    AIEditOptions options;
    options.useModel = true;
    Captioner::Engine noSpeech;
    // The factory returns null, so there is no local recognizer to supply words. The lines checked
    // in the plan body below are those of the fake service.
    noSpeech.recognizers = [] { return std::unique_ptr<SpeechRecognizer>(); };
    std::vector<std::string> stages;
    const AIEditPlan plan = onWorker([&] {
        return AIEditor::plan(s, EditorSettings{}, options, [&](const std::string& t) { stages.push_back(t); },
                              {cloud_.get(), noSpeech});
    });
    EXPECT_TRUE(plan.usedModel);
    // Both numbers come from the start answer, which needs 2 credits and leaves 5.
    EXPECT_EQ(plan.creditsUsed, 2);
    EXPECT_EQ(plan.creditsLeft, 5);
    EXPECT_EQ(account_->credits(), (AICredits{10, 4, 1, 5}));

    EXPECT_EQ(fake_.startDurations(), (std::vector<double>{12}));
    ASSERT_EQ(fake_.chunks().size(), 1u);
    EXPECT_NEAR(fake_.chunks()[0].seconds, 12, 0.1);
    ASSERT_EQ(fake_.batches().size(), 1u);
    EXPECT_EQ(fake_.batches()[0].size(), FrameSampler::times(s.meta, std::nullopt).size());
    ASSERT_EQ(fake_.planBodies().size(), 1u);
    const Json& body = fake_.planBodies()[0];
    // Here the steps meet: the moments from watch become the body's screen and the lines from
    // listen become its lines.
    EXPECT_EQ(body["screen"], (Json::array({{{"t", 1}, {"what", "a dialog"}}})));
    EXPECT_EQ(body["lines"], (Json::array({{{"t", 0.5}, {"text", "hello there"}}})));
    EXPECT_EQ(body["duration"], 12);
    EXPECT_TRUE(body.contains("levels"));
    EXPECT_EQ(stages.back(), "Planning the cut and checking it…");
    EXPECT_TRUE(fake_.problems().empty()) << fake_.problems().front();

    EditorSettings settings;
    // The plan is applied to settings whose trim covers the whole 12 s.
    settings.trimEnd = 12;
    const auto report = AIEditor::apply(plan, options, settings, std::nullopt, 12);
    EXPECT_TRUE(report.usedModel);
    EXPECT_EQ(report.title, "A title");
    ASSERT_FALSE(settings.removedRanges.empty());
    // The removed range may be wider than the span from 2 to 3 s, but it has to cover all of it.
    EXPECT_TRUE(std::any_of(settings.removedRanges.begin(), settings.removedRanges.end(),
                            [](const TimeRange& r) { return r.start <= 2.0 && r.end >= 3.0; }));
    EXPECT_EQ(listenFiles(), 0);
}

TEST_F(AIJobTest, CancelEndsAWaitingStepAtOnce) {
    SetUpAccount();
    // This request is never released, so only the cancel can end the step.
    fake_.startReplies = {Reply::withMode(Reply::Mode::hold)};
    std::atomic<bool> done = false;
    std::string failure;
    std::thread worker([&] {
        try {
            cloud_->start(12, voice());
        } catch (const CloudEditor::Error& e) {
            failure = e.what();
        }
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return web_.heldCount() == 1; }));
    // Called from this thread while the worker waits inside start, as a person's cancel would be.
    cloud_->cancel();
    EXPECT_TRUE(waitUntil([&] { return done.load(); }, 10000));
    worker.join();
    // A cancelled step ends with its own message, so it can be told from a failure of the service.
    EXPECT_EQ(failure, CloudAIEdit::stoppedMessage);
    EXPECT_THROW(cloud_->start(12, voice()), CloudEditor::Error);  // and every later step
}
