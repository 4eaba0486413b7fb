#include "Recording/StopLatch.h"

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
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (auto& w : waiters)
        if (w) w(file);
}

}  // namespace vantrel
