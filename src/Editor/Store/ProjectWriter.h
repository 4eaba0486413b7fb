#pragma once
// Writes a recording's "project.json" off the main thread, one write at a
// time and in the order asked: a later edit can never be overwritten by an
// earlier one that happened to finish last. A write that has not started yet
// is replaced by a newer one (each holds the whole edit), so a burst of edits
// costs one write.
#include "Editor/Store/ProjectEncoder.h"
#include "Model/EditorSettings.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vantrel {

class ProjectWriter {
public:
    // The outcome of one write: nothing when it worked, else the reason.
    using Outcome = std::optional<std::string>;
    // Called on the writer's thread after each write, with the write's ticket.
    using Finished = std::function<void(uint64_t ticket, const Outcome& outcome)>;

    explicit ProjectWriter(std::filesystem::path folder, Finished finished = {});
    // Finishes every queued write before it returns.
    ~ProjectWriter();
    ProjectWriter(const ProjectWriter&) = delete;
    ProjectWriter& operator=(const ProjectWriter&) = delete;

    // Queues a write of `settings`; returns its ticket (increasing).
    uint64_t enqueue(EditorSettings settings);
    // Waits until every queued write, and the one in flight, has finished;
    // returns the outcome of the last of them (nothing when none ever ran).
    Outcome drain();
    // How many writes have run so far.
    uint64_t writesDone() const;

private:
    void loop();

    const std::filesystem::path folder_;
    const Finished finished_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::optional<std::pair<uint64_t, EditorSettings>> pending_;
    bool busy_ = false, stopping_ = false;
    uint64_t nextTicket_ = 1, writesDone_ = 0;
    Outcome lastOutcome_;
    ProjectEncoder encoder_;  // used on the writer's thread only
    std::thread thread_;
};

}  // namespace vantrel
