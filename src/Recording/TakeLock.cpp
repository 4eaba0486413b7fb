#include "Recording/TakeLock.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace vantrel {

namespace {

// How often a wait looks again: joins take seconds to minutes.
constexpr auto kPollInterval = std::chrono::milliseconds(100);

int openFolder(const std::filesystem::path& folder) {
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// True when the lock is now held through `fd`; false when another holds it.
bool lockNow(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

std::optional<TakeLock> TakeLock::tryTake(const std::filesystem::path& folder) {
    const int fd = openFolder(folder);
    if (fd < 0) return std::nullopt;
    if (!lockNow(fd)) {
        ::close(fd);
        return std::nullopt;
    }
    return TakeLock(fd);
}

std::optional<TakeLock> TakeLock::take(const std::filesystem::path& folder, const Stop& stopped) {
    const int fd = openFolder(folder);
    if (fd < 0) return std::nullopt;
    // Polled rather than blocked on, so that a quit is never held up by a
    // join that another process runs.
    while (!lockNow(fd)) {
        if (stopped && stopped()) {
            ::close(fd);
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return TakeLock(fd);
}

TakeLock::TakeLock(TakeLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

TakeLock& TakeLock::operator=(TakeLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

TakeLock::~TakeLock() {
    // Closed, never unlocked: an unlock would also release a joiner that
    // inherited the descriptor and still runs.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace vantrel
