// The lock of a take's folder: one holder at a time, kept out by (and keeping
// out) the folder lock earlier versions take, and never a wait without end: a
// file system that cannot lock lets the work go on and the log says why, and
// a stop ends a wait for a lock another holds.
#include "LockSeams.h"
#include "RecordingTestSupport.h"

#include "Platform/Base/AtomicFile.h"
#include "Platform/Base/DiagnosticLog.h"
#include "Recording/TakeLock.h"

#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

// The diagnostic log's lines, while it lives.
class LogLines {
public:
    LogLines() : before_(DiagnosticLog::setSink([this](std::string_view line) { lines_.emplace_back(line); })) {}
    ~LogLines() { DiagnosticLog::setSink(before_); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    DiagnosticLog::Sink before_;
};

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// True when another process can take the lock of `file` (or `folder` itself).
bool othersCanLock(const fs::path& path) {
    return std::system(("flock -n -x '" + path.string() + "' true").c_str()) == 0;
}

TEST(TakeLock, HasOneHolderAndKeepsToTheFolderLockOfEarlierVersions) {
    TempDir dir;
    const fs::path lockFile = dir.path() / TakeLock::fileName;
    {
        auto lock = TakeLock::tryTake(dir.path());
        ASSERT_TRUE(lock);
        EXPECT_TRUE(lock->held());
        EXPECT_FALSE(TakeLock::tryTake(dir.path()));  // another descriptor of this process
        EXPECT_FALSE(othersCanLock(lockFile));        // another process
        EXPECT_FALSE(othersCanLock(dir.path()));      // an earlier version
    }
    // Let go, the lock leaves nothing in the folder.
    EXPECT_FALSE(fs::exists(lockFile));
    EXPECT_TRUE(fs::is_empty(dir.path()));

    // An earlier version at work on the take holds the folder only.
    const int earlier = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(earlier, LOCK_EX), 0);
    EXPECT_FALSE(TakeLock::tryTake(dir.path()));
    ::close(earlier);
    EXPECT_TRUE(TakeLock::tryTake(dir.path()));

    // A lock file a holder that died left behind is taken over, and goes.
    writeFileAtomically(lockFile, "");
    EXPECT_TRUE(TakeLock::tryTake(dir.path()));
    EXPECT_FALSE(fs::exists(lockFile));
    EXPECT_FALSE(TakeLock::tryTake(dir.path() / "gone"));
}

TEST(TakeLock, AWaitForAHeldLockEndsWhenItIsLetGoOrAtAStop) {
    TempDir dir;
    std::optional<TakeLock> held = TakeLock::tryTake(dir.path());
    ASSERT_TRUE(held);

    std::atomic<bool> stop{false};
    std::optional<TakeLock> got;
    std::thread stopped([&] { got = TakeLock::take(dir.path(), [&] { return stop.load(); }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
    stopped.join();
    EXPECT_FALSE(got);

    std::atomic<bool> waited{false};
    std::thread waiting([&] {
        got = TakeLock::take(dir.path());
        waited = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(waited);
    held.reset();
    waiting.join();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->held());
}

// A refusal says only that this host cannot lock: the lock file another host
// sharing the folder (NFS) holds stays as it was.
TEST(TakeLock, WhereTheFileSystemCannotLockTheWorkGoesOnAndTheLogSaysWhy) {
    TempDir dir;
    const fs::path lockFile = dir.path() / TakeLock::fileName;
    const std::string otherHost = "held by another host";
    writeFileAtomically(lockFile, otherHost);
    LockFunctionScope refusing(refusingLock);
    for (const int error : {ENOLCK, EINVAL, EBADF, EOPNOTSUPP}) {
        SCOPED_TRACE(std::strerror(error));
        lockRefusal = error;
        LogLines log;
        // Neither waits; neither holds anything.
        const auto taken = TakeLock::take(dir.path());
        ASSERT_TRUE(taken);
        EXPECT_FALSE(taken->held());
        EXPECT_TRUE(taken->descriptors().empty());
        const auto tried = TakeLock::tryTake(dir.path());
        ASSERT_TRUE(tried);
        EXPECT_FALSE(tried->held());
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_NE(log.lines()[0].find(dir.path().string()), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(std::strerror(error)), std::string::npos) << log.lines()[0];
    }
    EXPECT_EQ(contents(lockFile), otherHost);
}

// NFS locks a file opened for writing, never the folder: the lock file alone
// keeps a second holder out, and nothing is logged.
TEST(TakeLock, OnNfsTheLockFileAloneHoldsTheTake) {
    TempDir dir;
    LockFunctionScope nfs(nfsLock);
    LogLines log;
    const auto lock = TakeLock::take(dir.path());
    ASSERT_TRUE(lock);
    EXPECT_TRUE(lock->held());
    EXPECT_EQ(lock->descriptors().size(), 1u);
    EXPECT_FALSE(TakeLock::tryTake(dir.path()));
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
