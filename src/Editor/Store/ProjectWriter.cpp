/*
 * Runs a single thread that saves the newest waiting edit. `pending_` is the one slot between
 * callers and that thread: enqueue fills it, loop empties it and raises `busy_` under the same
 * lock, and drain waits until both are clear.
 */
#include "Editor/Store/ProjectWriter.h"

#include "Platform/Base/AtomicFile.h"

namespace vantrel {

// `thread_` is declared last, so all that loop uses exists before it starts.
ProjectWriter::ProjectWriter(std::filesystem::path folder, Finished finished)
    : folder_(std::move(folder)), finished_(std::move(finished)), thread_([this] { loop(); }) {}

ProjectWriter::~ProjectWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

uint64_t ProjectWriter::enqueue(EditorSettings settings) {
    uint64_t ticket;
    {
        std::lock_guard lock(mutex_);
        ticket = nextTicket_++;
        pending_.emplace(ticket, std::move(settings));
    }
    wake_.notify_all();
    return ticket;
}

ProjectWriter::Outcome ProjectWriter::drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !pending_ && !busy_; });
    return lastOutcome_;
}

uint64_t ProjectWriter::writesDone() const {
    std::lock_guard lock(mutex_);
    return writesDone_;
}

void ProjectWriter::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_) return;  // stopping with nothing left to write
        auto [ticket, settings] = std::move(*pending_);
        pending_.reset();
        busy_ = true;
        // Encoding and disk work run unlocked, so enqueue need not wait for them.
        lock.unlock();

        std::string error;
        Outcome outcome;
        const auto text = encoder_.encode(std::move(settings), &error);
        if (!text || !tryWriteFileAtomically(folder_ / EditorSettings::fileName, *text, &error))
            outcome = error.empty() ? "the project could not be saved" : error;
        // Called while `busy_` is still set, so the callback must not call drain, which would wait
        // for ever.
        if (finished_) finished_(ticket, outcome);

        lock.lock();
        busy_ = false;
        ++writesDone_;
        lastOutcome_ = outcome;
        if (!pending_) idle_.notify_all();
    }
}

}  // namespace vantrel
