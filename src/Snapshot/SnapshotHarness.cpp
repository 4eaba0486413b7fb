/*
 * Holds the output folder and failure count for the whole process, and gives the steps their
 * logging and waiting. fail counts before it logs, and hold is waitUntil with a condition that is
 * never met. Waiting runs Qt's event loop, so queued handlers can run, and change state, inside a
 * wait.
 */
#include "Snapshot/SnapshotHarness.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace vantrel::SnapshotHarness {

namespace {

std::filesystem::path& dirValue() {
    static std::filesystem::path dir(".");
    return dir;
}

std::atomic<int64_t> failureCount{0};

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

const std::filesystem::path& outDir() { return dirValue(); }
void setOutDir(std::filesystem::path dir) { dirValue() = std::move(dir); }

int64_t failures() { return failureCount.load(); }

void log(std::string_view message) {
    std::string line;
    // 13 is the 12 characters of the prefix plus the line feed.
    line.reserve(message.size() + 13);
    line.append("[snapshots] ").append(message).push_back('\n');
    const char* p = line.data();
    size_t left = line.size();
    // One write for the whole line; only a signal or a full pipe splits it.
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        // Other errors drop the rest of the line; trying again could loop for ever.
        if (n <= 0) return;
        p += n;
        left -= size_t(n);
    }
}

void fail(std::string_view text) {
    failureCount.fetch_add(1);
    std::string line = "FAIL ";
    line.append(text);
    log(line);
}

void failAll(const std::vector<std::string>& texts) {
    for (const auto& t : texts) fail(t);
}

bool waitUntil(const std::function<bool()>& condition, double seconds) {
    const double deadline = now() + seconds;
    while (!condition() && now() < deadline) {
        // A nested loop rather than processEvents(): objects let go with
        // deleteLater() are deleted in it, as in the application's own loop.
        QEventLoop slice;
        QTimer::singleShot(50, Qt::PreciseTimer, &slice, &QEventLoop::quit);
        slice.exec();
    }
    // Asked again because the last slice may have met it. The condition therefore runs at least
    // twice, even with zero seconds, and must bear repeating.
    return condition();
}

void hold(double seconds) {
    waitUntil([] { return false; }, seconds);
}

double residentMB() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long size = 0, resident = 0;
    const int read = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    if (read != 2) return 0;
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0) return 0;
    // statm counts in pages: 25600 resident pages of 4096 bytes give 100 MiB.
    return double(resident) * double(page) / 1048576.0;
}

}  // namespace vantrel::SnapshotHarness
