/*
 * Lets several stop requests share one finishing run. The first request starts the work on the
 * queue, later ones wait for it, and requests after the end get the stored result at once.
 */
#include "Recording/StopLatch.h"

#include "Platform/Base/SerialQueue.h"
#include "Platform/Core/MainThread.h"

namespace vantrel {

bool StopLatch::add(StopCompletion completion) {
    switch (state_) {
        case State::done:
            if (completion) completion(result_);
            return false;
        case State::stopping: waiters_.push_back(std::move(completion)); return false;
        case State::running: break;
    }
    waiters_ = {std::move(completion)};
    state_ = State::stopping;
    return true;
}

void StopLatch::finish(const std::optional<std::filesystem::path>& file) {
    state_ = State::done;
    result_ = file;
    // The list is emptied and the state set before the callbacks run, so one that calls add()
    // again cannot disturb this loop.
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (auto& w : waiters)
        if (w) w(file);
}

void StopLatch::stop(StopCompletion completion, SerialQueue& queue, std::weak_ptr<const void> owner,
                     std::function<std::optional<std::filesystem::path>()> finishTake) {
    if (!add(std::move(completion))) return;
    queue.async([this, owner, finishTake = std::move(finishTake)] {
        const auto file = finishTake();
        runOnMainThread([this, owner, file] {
            // Holding the owner keeps it alive during finish(); once it is gone, the waiters are
            // not called.
            if (auto alive = owner.lock()) finish(file);
        });
    });
}

}  // namespace vantrel
