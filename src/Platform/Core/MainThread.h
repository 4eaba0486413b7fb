#pragma once
// Hands work from a worker thread (a device's queue, the sound server's
// thread) to the application's main thread, to run there in order.
#include <functional>

namespace vantrel {

void runOnMainThread(std::function<void()> work);

}  // namespace vantrel
