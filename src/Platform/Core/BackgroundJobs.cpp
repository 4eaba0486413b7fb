#include "Platform/Core/BackgroundJobs.h"

#include "Platform/Base/Quitting.h"

#include <QtCore/QCoreApplication>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vantrel {

namespace {

struct Running {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;
};

// Made once and never destroyed: a process that ends without tearing its
// application down must not run the destructor of a thread still joinable.
struct Registry {
    std::mutex mutex;
    std::vector<Running> jobs;
    std::atomic<bool> stopping{false};
    std::condition_variable jobEnded;      // told each time a job ends
    int waiting = 0;                       // stopAll calls under way: no job starts meanwhile
    QCoreApplication* hookedTo = nullptr;  // the application whose teardown waits for the jobs
};

Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

void stopAtTeardown() { BackgroundJobs::stopAll(); }

// Joins the jobs that have ended; the caller holds the mutex.
void reapEnded(Registry& r) {
    for (auto it = r.jobs.begin(); it != r.jobs.end();) {
        if (it->ended->load()) {
            it->thread.join();
            it = r.jobs.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

bool BackgroundJobs::start(Job job) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !job || Quitting::requested()) return false;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.waiting > 0) return false;
    reapEnded(r);
    if (r.hookedTo != app) {
        // Called at the start of the application's destructor, while it is
        // still whole: the jobs' last answers are posted to a live object.
        qAddPostRoutine(&stopAtTeardown);
        r.hookedTo = app;
        r.stopping = false;
    }
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([job = std::move(job), ended, &r]() mutable {
        job([&r] { return r.stopping.load() || Quitting::requested(); });
        job = nullptr;  // what it holds goes before the job counts as ended
        std::lock_guard lock(r.mutex);
        *ended = true;
        r.jobEnded.notify_all();
    });
    r.jobs.push_back({std::move(thread), std::move(ended)});
    return true;
}

int BackgroundJobs::running() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    reapEnded(r);
    return int(r.jobs.size());
}

void BackgroundJobs::stopAll() {
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    r.stopping = true;
    r.hookedTo = nullptr;
    ++r.waiting;
    while (!r.jobs.empty()) {
        std::vector<Running> jobs;
        jobs.swap(r.jobs);
        // Joined outside the lock: a job may ask how many run on its way out.
        lock.unlock();
        for (Running& j : jobs) j.thread.join();
        lock.lock();
    }
    --r.waiting;
}

bool BackgroundJobs::stopAll(std::chrono::milliseconds limit) {
    Registry& r = registry();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(r.mutex);
    r.stopping = true;
    r.hookedTo = nullptr;  // as after stopAll(): a later job starts afresh
    const bool allEnded = r.jobEnded.wait_until(lock, deadline, [&r] {
        for (const Running& j : r.jobs)
            if (!j.ended->load()) return false;
        return true;
    });
    // The ended ones are joined; one that still runs keeps its place.
    reapEnded(r);
    return allEnded;
}

}  // namespace vantrel
