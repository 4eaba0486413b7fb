#pragma once
// Who may work on a take's files right now. Joining a paused take's parts,
// finishing its webcam and microphone files and writing its document from the
// journal are done by one process at a time: whoever holds the lock on the
// take's folder. The lock is the kernel's (flock on the folder itself), so no
// file is made for it and a process that dies releases it; a joiner that the
// holder starts is handed the lock and keeps it for as long as it runs, even
// when the process that started it has gone.
#include <filesystem>
#include <functional>
#include <optional>

namespace vantrel {

class TakeLock {
public:
    // True when the wait should be given up (Vantrel is quitting).
    using Stop = std::function<bool()>;

    // The lock on `folder` when nobody holds it, else nothing.
    static std::optional<TakeLock> tryTake(const std::filesystem::path& folder);
    // Waits, as long as it takes, for the lock on `folder`; nothing when
    // `stopped` said so first or the folder cannot be opened.
    static std::optional<TakeLock> take(const std::filesystem::path& folder, const Stop& stopped = {});

    TakeLock(TakeLock&& other) noexcept;
    TakeLock& operator=(TakeLock&& other) noexcept;
    TakeLock(const TakeLock&) = delete;
    TakeLock& operator=(const TakeLock&) = delete;
    ~TakeLock();

    // The descriptor that holds the lock. A child process that inherits it
    // holds the lock with it: it is released when both have closed it.
    int descriptor() const { return fd_; }

private:
    explicit TakeLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace vantrel
