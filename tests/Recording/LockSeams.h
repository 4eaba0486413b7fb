#pragma once
// File systems whose locks fail, for the take's lock: one that cannot lock at
// all (every call refused with the error the test sets) and one that locks
// only descriptors opened for writing, as NFS does for an exclusive lock.
#include "Recording/TakeLock.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace vantrel::test {

inline std::atomic<int> lockRefusal{ENOLCK};

inline int refusingLock(int, int) {
    errno = lockRefusal.load();
    return -1;
}

inline int nfsLock(int fd, int operation) {
    if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return -1;
    }
    return ::flock(fd, operation);
}

// Puts a lock function in place for as long as it lives.
class LockFunctionScope {
public:
    explicit LockFunctionScope(TakeLock::LockFunction lock) : before_(TakeLock::setLockFunction(lock)) {}
    ~LockFunctionScope() { TakeLock::setLockFunction(before_); }
    LockFunctionScope(const LockFunctionScope&) = delete;
    LockFunctionScope& operator=(const LockFunctionScope&) = delete;

private:
    TakeLock::LockFunction before_;
};

}  // namespace vantrel::test
