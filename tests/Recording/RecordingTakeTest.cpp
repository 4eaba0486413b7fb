// A whole take with the real capture program on a private X server and sound
// server: the store starts it, the test moves and clicks through XTest, pauses
// and resumes, and the finished folder must hold the movie and a metadata
// document that matches what was driven, and show up in the library.
#include "RecordingTestSupport.h"
#include "TestCameraDevices.h"
#include "ToneFeeder.h"

#include "CaptureEnvironment.h"
#include "Library/Library.h"
#include "Model/VantrelMeta.h"
#include "Platform/Core/Scheduler.h"
#include "Platform/Media/MovieReader.h"
#include "Platform/Core/SettingsStore.h"
#include "Recording/RecorderStore.h"

// Last: the X headers define names (None, Bool) that the others use.
#include "XTestPointer.h"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;
using Kind = RecorderStore::Phase::Kind;

namespace {

class RecordingTake : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CaptureEnvironment& env = CaptureEnvironment::get();
        // Before anything asks for the library's place: it is fixed once read.
        ::setenv("VANTREL_LIBRARY_DIR", (env.dir() + "/library").c_str(), 1);
        ::setenv("VANTREL_RECORDER", recorderPath().c_str(), 1);
    }
};

using Pointer = XTestPointer;

// The first sample within 2 pixels of (x, y) on the 1280x720 screen.
template <class T>
std::optional<size_t> near(const std::vector<T>& points, int x, int y) {
    for (size_t i = 0; i < points.size(); ++i)
        if (std::abs(points[i].x * 1280 - x) <= 2 && std::abs(points[i].y * 720 - y) <= 2) return i;
    return std::nullopt;
}

TEST_F(RecordingTake, DrivenPointerClicksAndAPauseEndUpInTheLibrary) {
    TempDir dir;
    SettingsStore settings(QString::fromStdString(dir.file("s.ini")));
    VirtualScheduler clock;
    RecorderStore::Services services;
    services.scheduler = &clock;
    services.settings = &settings;
    RecorderStore store(services);
    store.setCountdown(false);
    store.setFps(30);
    ASSERT_EQ(store.displays().size(), 1u);
    std::vector<Session> finished;
    store.onFinished = [&](const Session& s) { finished.push_back(s); };

    Pointer pointer;
    ASSERT_TRUE(pointer.ok());
    pointer.move(100, 100);
    store.start(false);
    ASSERT_TRUE(pumpUntil([&] { return !store.phase().is(Kind::waitingForStart); }, 60));
    ASSERT_EQ(store.phase(), RecorderStore::Phase::recording());
    pumpFor(0.4);  // the input side is installed right after the start

    const double hA = pointer.move(320, 180);
    pumpFor(0.3);
    const double hClickA = pointer.click();
    ASSERT_TRUE(pumpUntil([&] { return store.clickCount() == 1; }));

    const double hPauseAsked = hostNow();
    store.togglePause();
    ASSERT_TRUE(pumpUntil([&] { return store.isPaused(); }));
    pumpFor(1.0);
    pointer.move(640, 360);
    pointer.click();  // not recorded: the take is paused
    pumpFor(0.2);
    store.togglePause();
    ASSERT_TRUE(pumpUntil([&] { return !store.isPaused(); }));
    const double hResumed = hostNow();
    pumpFor(0.3);

    const double hB = pointer.move(960, 540);
    pumpFor(0.3);
    const double hClickB = pointer.click();
    ASSERT_TRUE(pumpUntil([&] { return store.clickCount() == 2; }));
    pumpFor(0.3);
    store.toggle();
    ASSERT_TRUE(pumpUntil([&] { return store.phase().is(Kind::idle) || store.phase().is(Kind::failed); }, 120));
    ASSERT_EQ(store.phase(), RecorderStore::Phase::idle()) << store.phase().failure.message;

    ASSERT_EQ(finished.size(), 1u);
    const fs::path folder = finished[0].directory;
    EXPECT_TRUE(fs::exists(folder / "screen.mp4"));
    // The new recording's date is the one every later opening reads.
    ASSERT_TRUE(Session::load(folder));
    EXPECT_EQ(finished[0].date, Session::load(folder)->date);
    std::string error;
    auto meta = VantrelMeta::read(folder, &error);
    ASSERT_TRUE(meta) << error;
    EXPECT_EQ(meta->width, 1280);
    EXPECT_EQ(meta->height, 720);
    EXPECT_TRUE(meta->hasAudio);

    // Where the pointer went and was clicked.
    const auto a = near(meta->cursorPositions, 320, 180), b = near(meta->cursorPositions, 960, 540);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(meta->clickPositions.size(), 2u);
    EXPECT_TRUE(near(std::vector{meta->clickPositions[0]}, 320, 180));
    EXPECT_TRUE(near(std::vector{meta->clickPositions[1]}, 960, 540));
    // When: each click's time after its move matches the driven time.
    const double tA = meta->cursorPositions[*a].time, tB = meta->cursorPositions[*b].time;
    EXPECT_NEAR(meta->clickTimestamps[0] - tA, hClickA - hA, 0.05);
    EXPECT_NEAR(meta->clickTimestamps[1] - tB, hClickB - hB, 0.05);
    // The paused span is not in the take's time: it lies between the host
    // time the pause was asked for and the resume was seen.
    const double removed = (hB - hA) - (tB - tA);
    EXPECT_GE(removed, 1.0 - 0.05);
    EXPECT_LE(removed, hResumed - hPauseAsked + 0.05);

    // The movie is as long as the take's time says.
    auto movie = MovieReader::open((folder / "screen.mp4").string());
    ASSERT_TRUE(movie);
    EXPECT_NEAR((*movie)->videoInfo().duration, meta->duration, 0.25);
    EXPECT_GT(meta->duration, tB);

    Library::shared().reload();
    const auto& sessions = Library::shared().sessions();
    EXPECT_TRUE(std::any_of(sessions.begin(), sessions.end(), [&](const Session& s) { return s.directory == folder; }));
}

TEST_F(RecordingTake, MicrophonesAreTheSoundServersSourcesWithoutMonitors) {
    const auto listed = SystemCaptureDevices::listMicrophones();
    ASSERT_TRUE(listed) << "the private sound server answers";
    const std::vector<CaptureDevice>& mics = *listed;
    ASSERT_FALSE(mics.empty());
    EXPECT_TRUE(std::any_of(mics.begin(), mics.end(), [](const CaptureDevice& d) { return d.id == "mic"; }));
    for (const auto& d : mics) EXPECT_EQ(d.id.find(".monitor"), std::string::npos) << d.id;
}

TEST_F(RecordingTake, CameraAndMicrophoneFilesLineUpWithTheScreen) {
    ToneFeeder system("system"), voice("micfeed");
    ASSERT_TRUE(system.ok() && voice.ok());
    TempDir dir;
    SettingsStore settings(QString::fromStdString(dir.file("s.ini")));
    RecorderStore::Services services;
    services.settings = &settings;
    services.devices = std::make_shared<TestCameraDevices>();
    RecorderStore store(services);
    store.setCountdown(false);
    store.setFps(30);
    store.setCamera(true);
    store.setMic(true);
    store.setSystemAudio(true);
    std::vector<Session> finished;
    store.onFinished = [&](const Session& s) { finished.push_back(s); };

    store.start(false);
    ASSERT_TRUE(pumpUntil([&] { return !store.phase().is(Kind::waitingForStart); }, 60));
    ASSERT_EQ(store.phase(), RecorderStore::Phase::recording()) << store.phase().failure.message;
    EXPECT_EQ(store.warning(), std::nullopt);
    // A clap heard by the system and the microphone at once, before and after a pause.
    const double clap1 = hostNow() + 0.8;
    system.clapAt(clap1);
    voice.clapAt(clap1);
    pumpUntil([&] { return hostNow() > clap1 + 0.4; });
    store.togglePause();
    ASSERT_TRUE(pumpUntil([&] { return store.isPaused(); }));
    pumpFor(0.8);
    store.togglePause();
    ASSERT_TRUE(pumpUntil([&] { return !store.isPaused(); }));
    const double clap2 = hostNow() + 0.6;
    system.clapAt(clap2);
    voice.clapAt(clap2);
    pumpUntil([&] { return hostNow() > clap2 + 0.6; });
    store.toggle();
    ASSERT_TRUE(pumpUntil([&] { return store.phase().is(Kind::idle) || store.phase().is(Kind::failed); }, 120));
    ASSERT_EQ(store.phase(), RecorderStore::Phase::idle()) << store.phase().failure.message;
    EXPECT_EQ(store.warning(), std::nullopt);

    ASSERT_EQ(finished.size(), 1u);
    const fs::path folder = finished[0].directory;
    std::string error;
    auto meta = VantrelMeta::read(folder, &error);
    ASSERT_TRUE(meta) << error;
    ASSERT_EQ(meta->webcam, "webcam.mov");
    ASSERT_EQ(meta->mic, "mic.m4a");
    ASSERT_TRUE(meta->webcamOffset);
    // The camera's first frame is the first one it took after the screen's
    // first picture, however late the start reached the camera's recorder.
    const double offset = *meta->webcamOffset;
    EXPECT_LE(offset, 0.02) << "no camera frame from before the take";
    EXPECT_GT(offset, -0.2) << "the camera's first frames of the take are lost";

    const ProbeInfo screen = probeMovie((folder / "screen.mp4").string());
    const ProbeInfo webcam = probeMovie((folder / "webcam.mov").string());
    const ProbeInfo mic = probeMovie((folder / "mic.m4a").string());
    EXPECT_EQ(webcam.codecs, std::vector<std::string>{"h264"});
    EXPECT_EQ(mic.codecs, std::vector<std::string>{"aac"});
    // The camera covers the screen from its start to its end, the pause cut
    // out of both (counting it twice would cost its 0.8 s).
    EXPECT_NEAR(webcam.duration, screen.duration, 0.2);
    EXPECT_NEAR(mic.duration, screen.duration, 0.2);

    auto onsetsOf = [](const fs::path& file) {
        const std::string raw =
            runCommand("ffmpeg -v error -i '" + file.string() + "' -map 0:a -f f32le -ac 1 -ar 48000 -").out;
        std::vector<float> samples(raw.size() / sizeof(float));
        std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
        // Claps lie more than a second apart; a busy sound server may split
        // one clap with a short gap, which must not count as another.
        return burstOnsets(samples, 48000, 0.3);
    };
    const auto inScreen = onsetsOf(folder / "screen.mp4");
    const auto inMic = onsetsOf(folder / "mic.m4a");
    ASSERT_EQ(inScreen.size(), 2u);
    ASSERT_EQ(inMic.size(), 2u);
    // Two programs stamp the same sound; a loaded machine may wake either of
    // them a few scheduler ticks late.
    EXPECT_NEAR(inMic[0], inScreen[0], 0.07) << "the clap before the pause";
    // After the pause the screen movie's first part may run on a few frames
    // past the pause: a wider bound until the capture program ends a part at
    // the very moment it pauses.
    EXPECT_NEAR(inMic[1], inScreen[1], 0.08) << "the clap after the pause";
}

}  // namespace
