#pragma once
// An editor store on the synthetic recording's description, in a folder of its
// own, on a virtual clock, with the AI editor service the snapshot checks use.
#include "Support/TempDir.h"

#include "Editor/Services/AIEditorService.h"
#include "Editor/Store/EditorStore.h"
#include "Platform/Core/Scheduler.h"
#include "Platform/Core/SettingsStore.h"
#include "Snapshot/SyntheticRecording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace vantrel::test {

struct StoreFixture {
    TempDir dir;
    VirtualScheduler clock;
    SettingsStore prefs{QString::fromStdString(dir.file("prefs.ini"))};
    std::filesystem::path folder = dir / "20261012-094100";

    // `removed`: ranges saved in the project beforehand, as an earlier edit left them.
    std::unique_ptr<EditorStore> open(std::vector<TimeRange> removed = {}) {
        std::filesystem::create_directories(folder);
        if (!removed.empty()) {
            EditorSettings s;
            s.trimEnd = 12;
            s.removedRanges = removed;
            EXPECT_TRUE(s.save(folder));
        }
        EditorServices services;
        services.scheduler = &clock;
        services.settingsStore = &prefs;
        services.aiEditor = std::make_shared<AIEditorService>();
        return std::make_unique<EditorStore>(Session{folder, SyntheticRecording::makeMeta(), {}}, services);
    }
};

}  // namespace vantrel::test
