#pragma once
// What every step of snapshot mode shares: the output folder, the count of
// failed checks and the log. Snapshot mode prints one line per event to
// standard output, each beginning "[snapshots] "; a failed check is a line
// beginning "FAIL " and adds one to the count, which decides the exit status.
//
// Main thread only, except `log`, which any thread may call: each line is
// handed to the kernel in one write, so lines never interleave and none is
// lost when the process ends abruptly.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::SnapshotHarness {

// Where every picture and export of the run is written ("." until the run sets it).
const std::filesystem::path& outDir();
void setOutDir(std::filesystem::path dir);

// Failed checks so far; only grows.
int64_t failures();

// "[snapshots] " + message + a line feed, in one write to standard output.
void log(std::string_view message);
// One failed check: counts it, then logs "FAIL " + text.
void fail(std::string_view text);
// A step's list of failure texts: one count and one line each, in order.
void failAll(const std::vector<std::string>& texts);

// Runs the main thread's event loop in 0.05 s slices until `condition` holds or
// `seconds` have passed; returns the condition's last answer. Work queued for
// the main thread (results of background jobs, timers, deferred deletions)
// runs meanwhile.
bool waitUntil(const std::function<bool()>& condition, double seconds);
// The same for a fixed time.
void hold(double seconds);

// This process's resident memory in MiB; 0 when it cannot be read.
double residentMB();

}  // namespace vantrel::SnapshotHarness
