#pragma once
// A recording folder for the editor tests, written by the test itself: its
// metadata document (with pointer samples and clicks), no media unless asked,
// and a store opened on it in virtual time with a private settings file; or a
// recording with a real barcode screen movie for the player and the preview.
#include "Editor/Store/EditorStore.h"
#include "Editor/Services/PlaybackServices.h"
#include "Platform/Audio/NullAudioOutput.h"
#include "Platform/Base/AtomicFile.h"
#include "Platform/Core/Scheduler.h"
#include "Platform/Core/SettingsStore.h"
#include "Support/BarcodeMovie.h"
#include "Support/TempDir.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace vantrel::test {

inline VantrelMeta sampleMeta(double duration = 10) {
    VantrelMeta m;
    m.duration = duration;
    m.width = 1920;
    m.height = 1080;
    m.hasAudio = true;
    for (int i = 0; i <= int(duration * 10); ++i)
        m.cursorPositions.push_back(CursorSample{i * 0.1, 0.2 + 0.05 * (i % 10), 0.3, std::nullopt});
    m.clickTimestamps = {2.0, 6.0};
    m.clickPositions = {{0.25, 0.3}, {0.7, 0.6}};
    return m;
}

// Runs posted main-thread work until `done` holds or a wide time limit passes.
inline bool waitFor(const std::function<bool()>& done, double seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Lets every posted result arrive (cursor paths, saves).
inline void settle(EditorStore& store) {
    QThreadPool::globalInstance()->waitForDone();
    store.waitForSaves();
    QCoreApplication::processEvents();
}

struct Fixture {
    TempDir dir;
    VirtualScheduler clock;
    SettingsStore prefs{QString::fromStdString(dir.file("prefs.ini"))};
    fs::path folder = dir / "20240101-120000";
    VantrelMeta meta = sampleMeta();

    Fixture() { fs::create_directories(folder); }

    void writeProject(const std::string& text) { ASSERT_TRUE(tryWriteFileAtomically(folder / "project.json", text)); }

    EditorServices services(EditorServices s = {}) {
        s.scheduler = &clock;
        s.settingsStore = &prefs;
        return s;
    }

    std::unique_ptr<EditorStore> open(EditorServices s = {}) {
        return std::make_unique<EditorStore>(Session{folder, meta, {}}, services(std::move(s)));
    }
};

// A recording folder with a barcode screen movie of `frames` frames at 30 per second.
struct Recording {
    static constexpr int width = 320, height = 180;
    fs::path folder;
    VantrelMeta meta;

    Recording(const fs::path& where, int frames) : folder(where), meta(sampleMeta(frames / 30.0)) {
        fs::create_directories(folder);
        meta.video = "screen.mp4";
        meta.width = width;
        meta.height = height;
        meta.hasAudio = false;
        MovieWriterOptions o;
        o.width = width;
        o.height = height;
        writeBarcodeMovie((folder / "screen.mp4").string(), frames, o);
    }
    Session session() const { return Session{folder, meta, {}}; }
};

inline EditorServices playerServices(Scheduler& clock, SettingsStore& prefs) {
    EditorServices s;
    s.scheduler = &clock;
    s.settingsStore = &prefs;
    usePlayback(s, [](Scheduler& sc) { return std::make_unique<NullAudioOutput>(sc); });
    return s;
}

}  // namespace vantrel::test
