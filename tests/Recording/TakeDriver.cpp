// A take of the application's own recording store in a process of its own,
// for tests that end that process abruptly. It starts a take at once (no
// countdown, screen and system audio only) and writes one JSON line when the
// capture program has started,
//   {"t":"recording","dir":FOLDER,"recorder":PID}
// or {"t":"failed","msg":TEXT} when the take fails; then it records until it
// is ended. Arguments: the settings file to use, then any of "devices" (the
// test picture as camera and the default microphone as well) and "pause"
// (one pause of half a second after a second of recording, then
// {"t":"resumed"} once it records again).
#include "Platform/Core/SettingsStore.h"
#include "Recording/RecorderStore.h"
#include "TestCameraDevices.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace vantrel;

namespace {

void say(const nlohmann::json& line) {
    std::printf("%s\n", line.dump().c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    QCoreApplication app(argc, argv);
    SettingsStore settings(QString::fromLocal8Bit(argv[1]));
    const std::vector<std::string> extra(argv + 2, argv + argc);
    auto asked = [&](const char* what) { return std::find(extra.begin(), extra.end(), what) != extra.end(); };
    const bool devices = asked("devices"), pause = asked("pause");
    RecorderStore::Services services;
    services.settings = &settings;
    if (devices) services.devices = std::make_shared<test::TestCameraDevices>();
    RecorderStore store(services);
    store.setCountdown(false);
    store.setFps(30);
    store.setCamera(devices);
    store.setMic(devices);
    store.setSystemAudio(true);
    QObject::connect(&store, &RecorderStore::isPausedChanged, [&store] {
        if (store.isPaused()) QTimer::singleShot(500, &store, [&store] { store.togglePause(); });
        else say({{"t", "resumed"}});
    });
    QObject::connect(&store, &RecorderStore::phaseChanged, [&store, pause] {
        using Kind = RecorderStore::Phase::Kind;
        if (store.phase().is(Kind::recording) && store.recorder() && store.outDir()) {
            say({{"t", "recording"}, {"dir", store.outDir()->string()}, {"recorder", store.recorder()->processId()}});
            if (pause) QTimer::singleShot(1000, &store, [&store] { store.togglePause(); });
        } else if (store.phase().is(Kind::failed)) {
            say({{"t", "failed"}, {"msg", store.phase().failure.message}});
            QCoreApplication::exit(1);
        }
    });
    store.start(false);
    return QCoreApplication::exec();
}
