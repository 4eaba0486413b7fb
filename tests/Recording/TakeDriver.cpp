// A take of the application's own recording store in a process of its own,
// for tests that end that process abruptly. It starts a take at once (no
// countdown, screen and system audio only) and writes one JSON line when the
// capture program has started,
//   {"t":"recording","dir":FOLDER,"recorder":PID}
// or {"t":"failed","msg":TEXT} when the take fails; then it records until it
// is ended. Argument: the settings file to use.
#include "Platform/Core/SettingsStore.h"
#include "Recording/RecorderStore.h"

#include <QtCore/QCoreApplication>

#include <nlohmann/json.hpp>

#include <cstdio>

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
    RecorderStore::Services services;
    services.settings = &settings;
    RecorderStore store(services);
    store.setCountdown(false);
    store.setFps(30);
    store.setCamera(false);
    store.setMic(false);
    store.setSystemAudio(true);
    QObject::connect(&store, &RecorderStore::phaseChanged, [&store] {
        using Kind = RecorderStore::Phase::Kind;
        if (store.phase().is(Kind::recording) && store.recorder() && store.outDir()) {
            say({{"t", "recording"}, {"dir", store.outDir()->string()}, {"recorder", store.recorder()->processId()}});
        } else if (store.phase().is(Kind::failed)) {
            say({{"t", "failed"}, {"msg", store.phase().failure.message}});
            QCoreApplication::exit(1);
        }
    });
    store.start(false);
    return QCoreApplication::exec();
}
