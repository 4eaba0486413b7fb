// The preview's sound reaches the test sound server: click sounds are heard
// only for clicks inside a playback step, found by recording the monitor of
// the default sink.
#include "Editor/Playback/MixedPreviewAudio.h"
#include "Editor/Playback/PreviewMixer.h"
#include "Platform/Audio/PulseAudioOutput.h"
#include "Platform/Core/Scheduler.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace vantrel {
namespace {

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Starts of the stretches louder than `threshold`, in seconds, a stretch
// ending after 0.1 s below it.
std::vector<double> burstsIn(const std::vector<float>& mono, double rate, float threshold) {
    std::vector<double> starts;
    int64_t lastLoud = -1000000;
    for (size_t i = 0; i < mono.size(); ++i) {
        if (std::fabs(mono[i]) < threshold) continue;
        if (int64_t(i) - lastLoud > int64_t(0.1 * rate)) starts.push_back(double(i) / rate);
        lastLoud = int64_t(i);
    }
    return starts;
}

TEST(SoundServerOutput, ClickSoundsAreHeardOnlyInsideTheirStep) {
    auto output = PulseAudioOutput::connect();
    ASSERT_TRUE(output) << "the test sound server does not answer";
    // Into a file: a pipe nobody reads while the test sleeps would stall the recorder.
    QTemporaryDir dir;
    const QString file = dir.filePath("monitor.raw");
    QProcess recorder;
    recorder.setStandardOutputFile(file);
    recorder.start("parec", {"--device=system.monitor", "--format=float32le", "--rate=48000", "--channels=1", "--raw",
                             "--latency-msec=20"});
    ASSERT_TRUE(recorder.waitForStarted(5000));
    // The recording has begun once the monitor's sound arrives.
    for (int i = 0; i < 500 && QFileInfo(file).size() < 48000 / 10 * 4; ++i) sleepFor(0.01);
    ASSERT_GE(QFileInfo(file).size(), 48000 / 10 * 4) << "the monitor gives no sound";

    auto& scheduler = Scheduler::system();
    auto mixer = std::make_shared<PreviewMixer>(scheduler, std::move(output));
    MixedPreviewAudio audio(mixer);
    EditorSettings settings;
    settings.clickSoundsEnabled = true;
    audio.start(settings, OutputClock::make({{0, 5}}, 1, {}), 0, {0.05, 0.7, 1.25}, std::nullopt);
    // The stream runs once the server has played some of it.
    for (int i = 0; i < 500 && mixer->output().playedFrames() < 48000 / 5; ++i) sleepFor(0.01);
    ASSERT_GE(mixer->output().playedFrames(), uint64_t(48000 / 5));
    audio.tick(0, 0.1);  // sounds the click at 0.05
    sleepFor(0.6);
    audio.tick(0.5, 0.6);  // none inside
    sleepFor(0.6);
    audio.tick(1.2, 1.3);  // sounds the click at 1.25
    sleepFor(0.6);
    audio.stop();
    recorder.terminate();
    ASSERT_TRUE(recorder.waitForFinished(5000));

    QFile recorded(file);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    const QByteArray raw = recorded.readAll();
    std::vector<float> mono(size_t(raw.size()) / sizeof(float));
    std::memcpy(mono.data(), raw.constData(), mono.size() * sizeof(float));
    ASSERT_GT(mono.size(), size_t(48000));
    const auto bursts = burstsIn(mono, 48000, 0.02f);
    ASSERT_EQ(bursts.size(), 2u);
    // The two ticks that sounded were 1.2 s apart on the wall clock.
    EXPECT_GT(bursts[1] - bursts[0], 0.8);
    EXPECT_LT(bursts[1] - bursts[0], 3.0);
    EXPECT_EQ(audio.clicksSounded(), 2);
}

}  // namespace
}  // namespace vantrel
