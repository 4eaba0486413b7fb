// The preview's sound reaches the test sound server: click sounds are heard
// only for clicks inside a playback step, found by recording the monitor of
// the default sink; and playback on a sink that the server suspended while
// idle, as a desktop's default configuration does, and that plays the sound
// late, moves its picture at once and ends in step with the sound.
#include "Editor/Playback/MixedPreviewAudio.h"
#include "Editor/Playback/MoviePlayer.h"
#include "Editor/Playback/PreviewMixer.h"
#include "Platform/Audio/PulseAudioOutput.h"
#include "Platform/Core/Scheduler.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include "PlaybackTestSupport.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

// The state the server gives a sink ("SUSPENDED", "IDLE", "RUNNING").
QString sinkState(const QString& name) {
    QProcess pactl;
    pactl.start("pactl", {"list", "short", "sinks"});
    if (!pactl.waitForFinished(5000)) return {};
    for (const auto& line : QString::fromUtf8(pactl.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const auto fields = line.split('\t');
        if (fields.value(1) == name) return fields.value(4).trimmed();
    }
    return {};
}

TEST(SoundServerOutput, PlayOnASinkSuspendedWhileIdleMovesAtOnceAndEndsInStep) {
    test::TempDir dir;
    const std::filesystem::path folder = dir / "take";
    std::filesystem::create_directories(folder);
    test::run(
        "ffmpeg -loglevel error -y -f lavfi -i color=size=64x32:rate=30:duration=8 -f lavfi -i "
        "sine=frequency=440:sample_rate=48000:duration=8 -shortest -c:v libx264 -c:a aac '" +
        (folder / "screen.mp4").string() + "'");
    // A sink as the default configuration makes one when there is no sound
    // card (a null sink at the server's default rate), made the default for
    // this test, and suspended after a second of silence (the default
    // configuration waits five). Such a sink takes a new stream's first
    // seconds in one block, suspended or idle: the sound is heard seconds
    // after Play, every time.
    auto load = [](const QStringList& args) {
        QProcess pactl;
        pactl.start("pactl", QStringList{"load-module"} + args);
        return pactl.waitForFinished(5000) ? QString::fromUtf8(pactl.readAllStandardOutput()).trimmed() : QString();
    };
    struct Unload {
        QStringList modules;
        ~Unload() {
            QProcess::execute("pactl", {"set-default-sink", "system"});
            for (const auto& m : modules) QProcess::execute("pactl", {"unload-module", m});
        }
    } unload;
    const QString sink = load({"module-null-sink", "sink_name=woken"});
    ASSERT_FALSE(sink.isEmpty());
    unload.modules << sink;
    const QString suspend = load({"module-suspend-on-idle", "timeout=1"});
    ASSERT_FALSE(suspend.isEmpty());
    unload.modules << suspend;
    ASSERT_EQ(QProcess::execute("pactl", {"set-default-sink", "woken"}), 0);
    for (int i = 0; i < 500 && sinkState("woken") != "SUSPENDED"; ++i) sleepFor(0.02);
    ASSERT_EQ(sinkState("woken"), "SUSPENDED");

    auto output = PulseAudioOutput::connect();
    ASSERT_TRUE(output) << "the test sound server does not answer";
    auto& scheduler = Scheduler::system();
    auto mixer = std::make_shared<PreviewMixer>(scheduler, std::move(output));
    auto meta = test::movieMeta(8, 64, 32);
    meta.hasAudio = true;
    MoviePlayer player(test::sessionIn(folder, meta), mixer);
    ASSERT_TRUE(player.screen());
    player.play(0, OutputClock::make({{0, 8}}, 1, {}));
    const double start = scheduler.now();
    // The picture runs on the host's clock from Play, heard or not.
    double last = 0, heardAt = -1, pictureWhenHeard = 0;
    int movedUnheard = 0;
    while (scheduler.now() - start < 6) {
        sleepFor(0.005);
        const double o = player.outputTime();
        EXPECT_GE(o, last);
        last = o;
        const auto sound = player.soundOutputTime();
        if (!sound && o > 0) ++movedUnheard;
        if (sound && heardAt < 0) {
            heardAt = scheduler.now() - start;
            pictureWhenHeard = o;
        }
        if (heardAt >= 0 && scheduler.now() - start > heardAt + 1) break;
    }
    ASSERT_GE(heardAt, 0) << "the sound was never heard";
    std::printf("sound heard %.0f ms after Play, the picture then at %.0f ms; it moved %d times before\n",
                heardAt * 1000, pictureWhenHeard * 1000, movedUnheard);
    // The sink woke late, as the player and the mixer report it: the picture
    // had moved on well before the sound was heard, and the sound skipped
    // ahead to it by about as much.
    EXPECT_GT(movedUnheard, 10);
    EXPECT_GE(pictureWhenHeard, 0.5);
    const auto skip = mixer->lastSkip();
    ASSERT_TRUE(skip) << "the sound never skipped ahead to its picture";
    EXPECT_NEAR(double(skip->frames) / AudioOutput::kSampleRate, pictureWhenHeard, 0.5);
    // Once heard a second, the clock is the sound's.
    const double o = player.outputTime();
    const auto sound = player.soundOutputTime();
    ASSERT_TRUE(sound);
    EXPECT_NEAR(o, *sound, 0.01);
    // The sound joined the picture, not the picture the sound.
    EXPECT_NEAR(o, scheduler.now() - start, 0.5);
    player.pause();
}

}  // namespace
}  // namespace vantrel
