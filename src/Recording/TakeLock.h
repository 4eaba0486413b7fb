#pragma once
// Who may work on a take's files right now. Joining a paused take's parts,
// finishing its webcam and microphone files and writing its document from the
// journal are done by one process at a time: whoever holds the lock of the
// take's folder. The lock is the kernel's (flock), so a process that dies
// releases it; a joiner that the holder starts is handed the lock and keeps it
// for as long as it runs, even when the process that started it has gone.
//
// It is taken on a hidden file in the folder (".vantrel.lock") opened for
// writing, as network file systems want for an exclusive lock, and on the
// folder itself, which is where earlier versions of Vantrel took it: one of
// them still running keeps out of a take this one works on, and the other way
// round. The file goes when the lock is let go.
//
// A file system that cannot lock at all (any refusal other than "another
// holds it") does not hold the work up: it goes on without the lock, and the
// diagnostic log says why; a lock refused removes nothing, since another
// host may hold the file it could not lock. No wait is without a way out.
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

class TakeLock {
public:
    static constexpr const char* fileName = ".vantrel.lock";

    // True when the wait should be given up (Vantrel is quitting, or the user
    // asked to stop).
    using Stop = std::function<bool()>;
    // The call that locks: flock's signature, 0 or -1 with errno set. Tests
    // put one in that fails as a network file system does.
    using LockFunction = int (*)(int fd, int operation);

    // The lock of `folder` when nobody holds it (or nothing can: see above),
    // else nothing.
    static std::optional<TakeLock> tryTake(const std::filesystem::path& folder);
    // Waits for the lock of `folder`, looking again every tenth of a second;
    // nothing when `stopped` said so first or the folder cannot be opened.
    static std::optional<TakeLock> take(const std::filesystem::path& folder, const Stop& stopped = {});

    // Puts `lock` in the place of flock for every later lock; returns the
    // one in place before.
    static LockFunction setLockFunction(LockFunction lock);

    TakeLock(TakeLock&& other) noexcept;
    TakeLock& operator=(TakeLock&& other) noexcept;
    TakeLock(const TakeLock&) = delete;
    TakeLock& operator=(const TakeLock&) = delete;
    ~TakeLock();

    // False when the work goes on without a lock, the file system refusing one.
    bool held() const { return held_; }
    // The descriptors that hold the lock. A child process that inherits them
    // holds the lock with them: it is released when both have closed them.
    std::vector<int> descriptors() const;

private:
    friend struct TakeLockAttempt;
    TakeLock() = default;
    void release();

    std::filesystem::path file_;
    int fileFd_ = -1;    // the lock file, locked
    int folderFd_ = -1;  // the folder, locked as earlier versions lock it
    bool held_ = false;
};

}  // namespace vantrel
