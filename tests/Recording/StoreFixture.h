#pragma once
// A recording store over private settings, a virtual clock, displays and
// devices the test sets, and the scripted capture program.
#include "RecordingTestSupport.h"

#include "Platform/Core/Scheduler.h"
#include "Platform/Core/SettingsStore.h"
#include "Recording/RecorderStore.h"

#include <nlohmann/json.hpp>

namespace vantrel::test {

inline DisplayInfo testDisplay(int index, uint32_t id = 0) {
    DisplayInfo d;
    d.index = index;
    // An id of 0 means derive one from the index: index 1 gets id 1001, x 1280 and the label
    // "Display 2".
    d.displayID = id ? id : 1000 + uint32_t(index);
    d.x = 1280.0 * index;
    d.width = 1280;
    d.height = 720;
    d.label = index == 0 ? "Main display" : "Display " + std::to_string(index + 1);
    return d;
}

// A capture program that starts at host time 50 and then answers commands.
inline std::string takeScript(const std::string& duration, const std::string& before = "") {
    // No line break is added after `before`, so a non-empty one must end with its own or it runs
    // into the serve line.
    return "out {\"t\":\"ready\"}\nout {\"t\":\"started\",\"t0\":50}\ntouch\n" + before + "serve " + duration + "\n";
}

class StoreTest : public ::testing::Test {
protected:
    using Phase = RecorderStore::Phase;
    using Failure = RecorderStore::RecordFailure;
    using Kind = Phase::Kind;

    TempDir dir;
    FakeCaptureProgram fake;
    VirtualScheduler clock{100};
    std::unique_ptr<SettingsStore> settings =
        std::make_unique<SettingsStore>(QString::fromStdString(dir.file("s.ini")));
    std::vector<DisplayInfo> displays = {testDisplay(0)};
    std::shared_ptr<FakeDevices> devices = std::make_shared<FakeDevices>();
    std::function<std::filesystem::path()> newDirectory;
    int folders = 0;
    // Declared after the clock and settings it points to, so it is destroyed before them.
    std::unique_ptr<RecorderStore> store;
    std::vector<Phase> phases;
    std::vector<Session> finished;
    std::vector<Kind> phaseAtFinish;

    std::filesystem::path library() const { return dir / "library"; }

    RecorderStore& make() {
        RecorderStore::Services s;
        s.scheduler = &clock;
        s.settings = settings.get();
        s.listDisplays = [this] { return displays; };
        // Copied here, so a test's own newDirectory must be set before make(). The default counts
        // on across stores: take-1, then take-2.
        s.newDirectory = newDirectory ? newDirectory : [this] {
            auto folder = library() / ("take-" + std::to_string(++folders));
            std::filesystem::create_directories(folder);
            return folder;
        };
        s.hostClock = [this] { return clock.now(); };
        s.devices = devices;
        store = std::make_unique<RecorderStore>(s);
        store->onPhaseChange = [this](const Phase& p) { phases.push_back(p); };
        store->onFinished = [this](const Session& session) {
            finished.push_back(session);
            phaseAtFinish.push_back(store->phase().kind);
        };
        return *store;
    }

    // A store without countdown, started, and recording (or ended).
    RecorderStore& recording(const std::string& script, bool test = false) {
        make();
        store->setCountdown(false);
        fake.script(script);
        store->start(test);
        // A take that fails at once also ends this wait, so callers check the phase they expect.
        EXPECT_TRUE(pumpUntil([&] { return !store->phase().is(Kind::waitingForStart); }));
        return *store;
    }

    bool waitFor(Kind kind) {
        return pumpUntil([&] { return store->phase().is(kind); });
    }

    // Stops the take and waits until it is saved or failed.
    void stopAndWait() {
        store->toggle();
        EXPECT_TRUE(pumpUntil([&] { return store->phase().is(Kind::idle) || store->phase().is(Kind::failed); }));
    }

    std::filesystem::path takeDir() const { return store->outDir().value_or(std::filesystem::path()); }
    bool hasMeta() const { return std::filesystem::exists(takeDir() / "vantrel.meta.json"); }
    nlohmann::json metaJson() const {
        std::ifstream in(takeDir() / "vantrel.meta.json");
        // With exceptions off, a missing or malformed file gives a discarded value instead of
        // throwing.
        return nlohmann::json::parse(in, nullptr, false);
    }
};

}  // namespace vantrel::test
