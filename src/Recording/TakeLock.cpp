#include "Recording/TakeLock.h"

#include "Platform/Base/DiagnosticLog.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// How often a wait looks again: joins take seconds to minutes.
constexpr auto kPollInterval = std::chrono::milliseconds(100);

std::atomic<TakeLock::LockFunction> lockFunction{&::flock};

enum class Try {
    taken,     // the lock is held through the descriptor
    held,      // another holds it
    refused,   // this file system cannot lock (the reason is given)
    noFolder,  // the folder cannot be opened
};

Try lockNow(int fd, std::string& why) {
    for (;;) {
        if (lockFunction.load()(fd, LOCK_EX | LOCK_NB) == 0) return Try::taken;
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return Try::held;
        why = std::strerror(errno);
        return Try::refused;
    }
}

void closeAndForget(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

bool sameFile(int fd, const fs::path& file) {
    struct stat opened {
    }, named{};
    return ::fstat(fd, &opened) == 0 && ::stat(file.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

}  // namespace

// One look at the lock of `folder`: both locks, or neither.
struct TakeLockAttempt {
    static Try once(TakeLock& lock, const fs::path& folder, std::string& why) {
        lock.folderFd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (lock.folderFd_ < 0) return Try::noFolder;
        // Where the folder cannot be locked, earlier versions could not
        // lock it either: only the file counts there.
        std::string folderWhy;
        const Try onFolder = lockNow(lock.folderFd_, folderWhy);
        if (onFolder == Try::held) {
            closeAndForget(lock.folderFd_);
            return Try::held;
        }
        if (onFolder == Try::refused) closeAndForget(lock.folderFd_);

        lock.file_ = folder / TakeLock::fileName;
        for (;;) {
            lock.fileFd_ = ::open(lock.file_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (lock.fileFd_ < 0) {
                if (errno == ENOENT) {
                    closeAndForget(lock.folderFd_);
                    return Try::noFolder;  // gone since
                }
                why = "cannot open " + lock.file_.string() + ": " + std::strerror(errno);
                lock.held_ = lock.folderFd_ >= 0;
                return Try::refused;
            }
            const Try onFile = lockNow(lock.fileFd_, why);
            if (onFile == Try::taken && !sameFile(lock.fileFd_, lock.file_)) {
                // Its holder let it go and removed it between our open and
                // our lock: the lock is on a file nobody else will look at.
                closeAndForget(lock.fileFd_);
                continue;
            }
            if (onFile == Try::held) {
                closeAndForget(lock.fileFd_);
                closeAndForget(lock.folderFd_);
                return Try::held;
            }
            if (onFile == Try::refused) {
                why = "cannot lock " + lock.file_.string() + ": " + why;
                // The file stays: a refusal says only that this host cannot
                // lock it, while another host sharing the folder may hold it.
                closeAndForget(lock.fileFd_);
                lock.held_ = lock.folderFd_ >= 0;
                return Try::refused;
            }
            lock.held_ = true;
            return Try::taken;
        }
    }
};

namespace {

// The lock, or nothing when `tried` says another holds it or there is no folder.
std::optional<TakeLock> outcome(Try tried, TakeLock&& lock, const fs::path& folder, const std::string& why) {
    if (tried == Try::taken) return std::move(lock);
    if (tried != Try::refused) return std::nullopt;
    if (!lock.held())
        DiagnosticLog::write("working on " + folder.string() + " without its lock: " + why +
                             " (the file system cannot lock)");
    return std::move(lock);
}

}  // namespace

std::optional<TakeLock> TakeLock::tryTake(const fs::path& folder) {
    TakeLock lock;
    std::string why;
    const Try tried = TakeLockAttempt::once(lock, folder, why);
    return outcome(tried, std::move(lock), folder, why);
}

std::optional<TakeLock> TakeLock::take(const fs::path& folder, const Stop& stopped) {
    // Polled rather than blocked on, so that a quit or a stop is never held
    // up by a join that another process runs.
    for (;;) {
        TakeLock lock;
        std::string why;
        const Try tried = TakeLockAttempt::once(lock, folder, why);
        if (tried != Try::held) return outcome(tried, std::move(lock), folder, why);
        if (stopped && stopped()) return std::nullopt;
        std::this_thread::sleep_for(kPollInterval);
    }
}

TakeLock::LockFunction TakeLock::setLockFunction(LockFunction lock) {
    return lockFunction.exchange(lock ? lock : &::flock);
}

std::vector<int> TakeLock::descriptors() const {
    std::vector<int> fds;
    if (fileFd_ >= 0) fds.push_back(fileFd_);
    if (folderFd_ >= 0) fds.push_back(folderFd_);
    return fds;
}

TakeLock::TakeLock(TakeLock&& other) noexcept
    : file_(std::move(other.file_)), fileFd_(other.fileFd_), folderFd_(other.folderFd_), held_(other.held_) {
    other.fileFd_ = other.folderFd_ = -1;
    other.held_ = false;
}

TakeLock& TakeLock::operator=(TakeLock&& other) noexcept {
    if (this != &other) {
        release();
        file_ = std::move(other.file_);
        fileFd_ = other.fileFd_;
        folderFd_ = other.folderFd_;
        held_ = other.held_;
        other.fileFd_ = other.folderFd_ = -1;
        other.held_ = false;
    }
    return *this;
}

TakeLock::~TakeLock() { release(); }

void TakeLock::release() {
    // The file goes while it is still locked, so that whoever opens it next
    // finds it gone and makes another. Closed, never unlocked: an unlock would
    // also release a joiner that inherited the descriptors and still runs.
    if (fileFd_ >= 0) ::unlink(file_.c_str());
    closeAndForget(fileFd_);
    closeAndForget(folderFd_);
    held_ = false;
}

}  // namespace vantrel
