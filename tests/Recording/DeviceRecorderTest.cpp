// The camera and microphone recorders for real: the microphone from the
// private sound server's virtual microphone, fed with tone bursts at known
// host times; the camera from a generated test picture through the same
// camera source a V4L2 device uses (no camera exists on the test machines).
#include "RecordingTestSupport.h"
#include "ToneFeeder.h"

#include "CaptureEnvironment.h"
#include "Platform/Media/CameraSource.h"
#include "Recording/CameraRecorder.h"
#include "Recording/MicRecorder.h"

extern "C" {
#include <libavutil/error.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <sstream>

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

class DeviceRecorders : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CaptureEnvironment::get(); }
    TempDir dir;
};

std::vector<float> decodeMono(const fs::path& file) {
    const std::string raw = runCommand("ffmpeg -v error -i '" + file.string() + "' -f f32le -ac 1 -ar 48000 -").out;
    std::vector<float> samples(raw.size() / sizeof(float));
    std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
    return samples;
}

std::vector<double> packetTimes(const fs::path& file) {
    std::istringstream in(runCommand("ffprobe -v error -select_streams v -show_entries packet=pts_time -of csv=p=0 '" +
                                     file.string() + "'")
                              .out);
    std::vector<double> times;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) times.push_back(std::stod(line));
    std::sort(times.begin(), times.end());
    return times;
}

std::string text(const std::string& error) { return error; }
std::string text(const MicFailure& failure) { return failure.message(); }

template <class R>
std::optional<std::string> prepare(R& recorder, const std::optional<std::string>& id) {
    bool done = false;
    std::optional<std::string> error;
    recorder.prepare(id, [&](const auto& e) {
        if (e) error = text(*e);
        done = true;
    });
    EXPECT_TRUE(pumpUntil([&] { return done; }));
    return error;
}

template <class R>
std::optional<fs::path> stop(R& recorder) {
    bool done = false;
    std::optional<fs::path> file;
    recorder.stop([&](const std::optional<fs::path>& f) {
        file = f;
        done = true;
    });
    EXPECT_TRUE(pumpUntil([&] { return done; }));
    return file;
}

void waitUntilHost(double host) {
    pumpUntil([&] { return hostClockNow() >= host; }, 60);
}

CameraRecorder::Resolver testPicture(const std::string& graph) {
    return [graph](const std::optional<std::string>&) { return CameraSource::lavfi(graph); };
}

TEST_F(DeviceRecorders, MicrophoneFileStartsAtTheCaptureStartAndLeavesThePauseOut) {
    ToneFeeder feeder("micfeed");
    ASSERT_TRUE(feeder.ok());
    auto mic = std::make_shared<MicRecorder>();
    ASSERT_EQ(prepare(*mic, std::nullopt), std::nullopt);
    const double t0 = hostClockNow() + 0.6;
    // Before the start (dropped), recorded, during the pause (dropped), after the resume.
    for (double at : {-0.3, 0.5, 1.4, 2.4}) feeder.clapAt(t0 + at);
    mic->start(dir / "mic.m4a", t0);
    waitUntilHost(t0 + 1.0);
    const double pausedAt = hostClockNow();
    mic->setPaused(true);
    waitUntilHost(t0 + 1.8);
    const double resumedAt = hostClockNow();
    mic->setPaused(false);
    waitUntilHost(t0 + 3.0);
    const auto file = stop(*mic);
    ASSERT_EQ(file, dir / "mic.m4a");

    const auto played = feeder.played();
    ASSERT_EQ(played.size(), 4u);
    // A busy machine may pause or resume later than planned: what was heard is
    // judged against the moments the pause really began and ended.
    const double paused = resumedAt - pausedAt;
    for (double p : played)
        for (double edge : {t0, pausedAt, resumedAt})
            if (std::abs(p - edge) < 0.15) GTEST_SKIP() << "a clap came too close to a start or pause edge to judge";
    std::vector<double> expected;
    for (double p : played) {
        if (p < t0 || (p >= pausedAt && p < resumedAt)) continue;
        expected.push_back(p < pausedAt ? p - t0 : p - t0 - paused);
    }
    const auto onsets = burstOnsets(decodeMono(*file), 48000);
    ASSERT_EQ(onsets.size(), expected.size()) << "only the bursts while recording";
    for (size_t i = 0; i < onsets.size(); ++i)
        EXPECT_NEAR(onsets[i], expected[i], 0.05) << "time 0 is the capture's start, and the pause is cut out";
    const ProbeInfo info = probeMovie(file->string());
    EXPECT_EQ(info.codecs, std::vector<std::string>{"aac"});
    EXPECT_NEAR(info.duration, 3.0 - paused, 0.1);
    EXPECT_EQ(
        runCommand("ffprobe -v error -show_entries stream=sample_rate,channels -of csv=p=0 '" + file->string() + "'")
            .out,
        "48000,1\n");
}

TEST_F(DeviceRecorders, SoundIsPlacedByItsHostTimeAroundTheStartAndPauses) {
    // 48 samples a millisecond; chunks of 10 ms starting at host 10.
    using Pause = MicRecorder::Pause;
    using Run = MicRecorder::Run;
    struct Case {
        const char* name;
        double hostStart;
        std::vector<Pause> pauses;
        std::vector<Run> runs;
    };
    const Case cases[] = {
        {"before the start", 9.98, {}, {}},
        {"across the start", 9.995, {}, {{240, 240, 0}}},
        {"plain", 10.5, {}, {{0, 480, 24000}}},
        {"into a pause", 11.0, {{11.005, std::nullopt}}, {{0, 240, 48000}}},
        {"out of a pause", 12.0, {{11.005, 12.005}}, {{240, 240, 48240}}},
        {"after two pauses", 13.0, {{10.5, 11.0}, {11.5, 12.0}}, {{0, 480, 96000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MicRecorder::place(c.hostStart, 480, 10.0, c.pauses), c.runs);
    }
}

TEST_F(DeviceRecorders, WebcamKeepsItsFrameTimesAndClosesAPauseToOneFrame) {
    // Each picture's brightness tells its number in the camera's stream.
    auto camera = std::make_shared<CameraRecorder>(
        testPicture("color=c=black:s=320x240:r=30,geq=lum='16+3*min(N,70)':cb=128:cr=128,realtime"));
    ASSERT_EQ(prepare(*camera, std::nullopt), std::nullopt);
    // The screen's first picture was a moment ago, and the camera has run
    // since: the file starts with the frames taken from that moment on.
    pumpFor(0.8);
    const double startedAt = hostClockNow() - 0.3;
    camera->start(dir / "webcam.mov", startedAt);
    pumpFor(0.7);
    camera->setPaused(true);
    pumpFor(1.0);
    camera->setPaused(false);
    pumpFor(1.0);
    const auto file = stop(*camera);
    ASSERT_EQ(file, dir / "webcam.mov");

    ASSERT_TRUE(camera->firstHostTime());
    EXPECT_GE(*camera->firstHostTime(), startedAt);
    EXPECT_LT(*camera->firstHostTime(), startedAt + 0.1) << "the frames held back before the start are lost";
    const ProbeInfo info = probeMovie(file->string());
    EXPECT_EQ(info.codecs, std::vector<std::string>{"h264"});
    EXPECT_EQ(info.width, 320);
    const auto times = packetTimes(*file);
    ASSERT_GT(times.size(), 40u);
    EXPECT_NEAR(times.front(), 0, 1e-3) << "the file starts at its first frame";
    // Every step is a camera frame's (1/30 s, give or take a busy machine),
    // none as long as the pause.
    for (size_t i = 1; i < times.size(); ++i) {
        const double step = times[i] - times[i - 1];
        EXPECT_GT(step, 0);
        EXPECT_LT(step, 0.5) << "a gap at " << times[i];
    }
    // The first picture after the pause (the camera's count jumps there)
    // follows the last one before it by exactly 1/30 s.
    const std::string levels =
        runCommand("ffmpeg -v error -i '" + file->string() +
                   "' -vsync passthrough -vf 'crop=32:32:0:0,scale=1:1:flags=area,format=gray' -f rawvideo -")
            .out;
    ASSERT_EQ(levels.size(), times.size());
    auto number = [&](size_t i) { return std::lround((uint8_t(levels[i]) * 219.0 / 255.0) / 3.0); };
    std::vector<size_t> jumps;
    for (size_t i = 1; i < levels.size(); ++i)
        if (number(i) - number(i - 1) > 10) jumps.push_back(i);
    ASSERT_EQ(jumps.size(), 1u) << "the pause is not where the pictures skip";
    EXPECT_NEAR(times[jumps[0]] - times[jumps[0] - 1], 1.0 / 30, 2e-4);
    EXPECT_NEAR(times.back(), 2.0, 0.3) << "three seconds minus the one paused";
    EXPECT_FALSE(fs::exists(dir / ".webcam.mov.partial")) << "the file it was recorded into is gone";
}

TEST_F(DeviceRecorders, MissingOrUnusableDevicesGiveTheirErrors) {
    // No camera at all.
    auto none = std::make_shared<CameraRecorder>([](const std::optional<std::string>&) { return std::nullopt; });
    EXPECT_EQ(prepare(*none, "/dev/video7"), "No camera found");
    EXPECT_EQ(none->lastErrorCode(), CameraRecorder::kNoCamera);
    // A device node that is gone, and one that is no camera: the system's own words.
    auto gone = std::make_shared<CameraRecorder>(
        [](const std::optional<std::string>&) { return CameraSource::v4l2("/dev/video-vantrel-none"); });
    EXPECT_EQ(prepare(*gone, std::nullopt), "No camera found");
    auto notCamera = std::make_shared<CameraRecorder>(
        [](const std::optional<std::string>&) { return CameraSource::v4l2("/dev/null"); });
    const auto error = prepare(*notCamera, std::nullopt);
    ASSERT_TRUE(error);
    EXPECT_NE(*error, "No camera found");
    EXPECT_EQ(notCamera->lastErrorCode(), 0);
    // What a device's answer means: gone, busy, or something else.
    EXPECT_EQ(CameraSource::classify(AVERROR(ENOENT)), CameraSource::Failure::Kind::notFound);
    EXPECT_EQ(CameraSource::classify(AVERROR(ENODEV)), CameraSource::Failure::Kind::notFound);
    EXPECT_EQ(CameraSource::classify(AVERROR(EBUSY)), CameraSource::Failure::Kind::busy);
    EXPECT_EQ(CameraSource::classify(AVERROR(EACCES)), CameraSource::Failure::Kind::other);
    // Stopping a recorder that never started: no file.
    EXPECT_EQ(stop(*none), std::nullopt);

    // A microphone that was chosen but is gone: the default one is recorded.
    auto fallback = std::make_shared<MicRecorder>();
    EXPECT_EQ(prepare(*fallback, "no-such-source"), std::nullopt);
    EXPECT_EQ(stop(*fallback), std::nullopt) << "prepared, never started";
    // No sound server at all: no microphone, and the failure says why.
    const std::string server = std::getenv("PULSE_SERVER") ? std::getenv("PULSE_SERVER") : "";
    ::setenv("PULSE_SERVER", "unix:/nonexistent/vantrel", 1);
    auto noServer = std::make_shared<MicRecorder>();
    EXPECT_EQ(prepare(*noServer, std::nullopt), "No sound server answered (Connection refused)");
    EXPECT_EQ(prepare(*noServer, "mic"), "No sound server answered (Connection refused)") << "chosen or not";
    EXPECT_EQ(noServer->lastErrorCode(), MicRecorder::kNoMicrophone);
    if (server.empty()) ::unsetenv("PULSE_SERVER");
    else ::setenv("PULSE_SERVER", server.c_str(), 1);
}

TEST_F(DeviceRecorders, ADeviceLostMidTakeLeavesAPlayableFileAndSaysSo) {
    // A camera that gives out after a second.
    auto camera = std::make_shared<CameraRecorder>(testPicture("testsrc2=s=320x240:r=30:d=1,realtime"));
    std::vector<std::string> cameraLost;
    camera->onDeviceLost = [&](const std::string& m) { cameraLost.push_back(m); };
    ASSERT_EQ(prepare(*camera, std::nullopt), std::nullopt);
    camera->start(dir / "webcam.mov", hostClockNow());
    ASSERT_TRUE(pumpUntil([&] { return !cameraLost.empty(); }, 20));
    const auto webcam = stop(*camera);
    ASSERT_TRUE(webcam);
    EXPECT_NEAR(probeMovie(webcam->string()).duration, 1.0, 0.25);

    // A microphone whose source is unloaded during the take.
    const auto sink = runCommand("pactl load-module module-null-sink sink_name=lostfeed norewinds=1");
    const auto source = runCommand("pactl load-module module-remap-source source_name=lostmic master=lostfeed.monitor");
    ASSERT_EQ(source.status, 0);
    auto mic = std::make_shared<MicRecorder>();
    std::vector<std::string> micLost;
    mic->onDeviceLost = [&](const std::string& m) { micLost.push_back(m); };
    ASSERT_EQ(prepare(*mic, "lostmic"), std::nullopt);
    mic->start(dir / "mic.m4a", hostClockNow());
    pumpFor(0.6);
    runCommand("pactl unload-module " + source.out);
    runCommand("pactl unload-module " + sink.out);
    ASSERT_TRUE(pumpUntil([&] { return !micLost.empty(); }, 20));
    EXPECT_NE(micLost.front().find("microphone"), std::string::npos);
    const auto micFile = stop(*mic);
    ASSERT_TRUE(micFile);
    EXPECT_NEAR(probeMovie(micFile->string()).duration, 0.6, 0.25);
}

TEST_F(DeviceRecorders, PreviewAndRecorderShareOneCamera) {
    const auto input = CameraSource::lavfi("testsrc2=s=320x240:r=30,realtime");
    auto preview = CameraSource::acquire(input);
    ASSERT_TRUE(preview);
    EXPECT_EQ(CameraSource::acquire(input), preview);
    std::atomic<int> frames{0};
    const int sink = preview->addSink([&](const CameraFrame& f, double) {
        if (!f.toImage(QSize(64, 64)).isNull()) ++frames;
    });
    pumpUntil([&] { return frames > 3; }, 10);
    preview->removeSink(sink);
    EXPECT_GT(frames.load(), 3);
}

}  // namespace
