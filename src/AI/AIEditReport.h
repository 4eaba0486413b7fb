#pragma once
// The record of the last AI edit applied to a project, kept beside the
// recording as "ai-edit.json": the cuts it proposed and which of them are in
// force, what it added to the settings (so that the next AI edit, or clearing
// this one, can take exactly that out again), and what it suggested for
// publishing the video.
#include "AI/AIEditOptions.h"
#include "AI/CutRange.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// One suggested chapter: where it starts on the source timeline, and its title.
struct AIChapter {
    double time{};
    std::string title;
    bool operator==(const AIChapter&) const = default;
};

struct AIEditReport {
    using Clock = std::chrono::system_clock;

    Clock::time_point date{Clock::now()};  // when the edit was applied
    bool usedModel{false};
    std::vector<CutRange> cuts;         // every cut, applied and suggested, sorted by start
    std::vector<std::string> restored;  // ids of the cuts not in force
    std::vector<double> cutPoints;      // cut points this edit added, in the order added
    std::vector<std::string> overlayIDs;
    std::vector<std::string> zoomIDs;
    std::optional<std::vector<std::string>> speedIDs;
    int64_t captionsAdded{0};
    std::vector<AIChapter> chapters;
    std::string title;
    std::string summary;
    std::string description;
    std::vector<std::string> tags;
    int64_t creditsUsed{0};
    std::optional<int64_t> creditsLeft;
    std::optional<std::vector<std::string>> suggested;  // ids of cuts proposed without applying them
    std::optional<std::vector<std::string>> reviewNotes;
    std::optional<EditMode> modeUsed;
    AIEditOptions options;

    bool operator==(const AIEditReport&) const = default;

    static constexpr const char* fileName = "ai-edit.json";
    // Where an "ai-edit.json" that could not be read is kept.
    static constexpr const char* keptAsideName = "ai-edit.json.bak";

    // The cuts in force: those whose id is not restored, in list order.
    std::vector<CutRange> activeCuts() const;
    // Summed length of the cuts in force (overlaps count twice, nothing clamped).
    double secondsCut() const;

    // Writes "ai-edit.json" into the folder atomically: pretty-printed, keys
    // sorted, the date as ISO 8601 in UTC with whole seconds. Throws
    // FileWriteError when the file cannot be written and DecodeError when a
    // number is not finite; the earlier file then stays complete.
    void save(const std::filesystem::path& folder) const;

    // Reads the folder's "ai-edit.json": nothing when it is missing or does not
    // decode. A file that exists but does not decode is first copied to
    // "ai-edit.json.bak" (`keptAside` says whether that worked), so that the
    // next save does not lose it.
    static std::optional<AIEditReport> load(const std::filesystem::path& folder, bool* keptAside = nullptr);

    // Deletes the folder's "ai-edit.json"; true when none is left.
    static bool remove(const std::filesystem::path& folder);
};

// "time" and "title", both required.
void to_json(Json& j, const AIChapter& c);
void from_json(const Json& j, AIChapter& c);

// The fifteen non-optional keys are required and every present key must have
// its type; absent optional keys read as absent, unknown keys are ignored.
void to_json(Json& j, const AIEditReport& r);
void from_json(const Json& j, AIEditReport& r);

// A time as "2025-01-31T09:15:00Z" (whole seconds, UTC), and back; reading
// also accepts an offset "+hh:mm" or "-hh:mm" in place of "Z".
std::string iso8601(AIEditReport::Clock::time_point t);
std::optional<AIEditReport::Clock::time_point> parseIso8601(const std::string& text);

}  // namespace vantrel
