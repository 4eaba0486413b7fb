/*
 * Keeps one process-wide atomic flag that any thread may read or set without a lock.
 */
#include "Platform/Base/Quitting.h"

#include <atomic>

namespace vantrel::Quitting {

namespace {
std::atomic<bool> flag{false};
}  // namespace

bool requested() { return flag.load(std::memory_order_relaxed); }

void request() { flag.store(true); }

void resetForTests() { flag.store(false); }

}  // namespace vantrel::Quitting
