#pragma once
// A keyed cache with a fixed entry limit. A new key arriving at a full cache
// evicts the oldest keys (by first insertion; reads do not refresh) until half
// the limit remains, the new key being the newest of them. Besides the entry
// limit each cache has a byte ceiling, so that a few huge canvases cannot pin
// gigabytes: when the stored values outgrow it, the oldest go first.
// Not thread-safe; owners guard each instance with their own lock.
#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace vantrel {

template <typename Value>
class BoundedCache {
public:
    using CostFunction = std::function<std::size_t(const Value&)>;

    explicit BoundedCache(int limit, std::size_t byteLimit = 0, CostFunction cost = {})
        : limit_(limit), byteLimit_(byteLimit), cost_(std::move(cost)) {}

    int limit() const { return limit_; }
    std::size_t byteLimit() const { return byteLimit_; }
    std::size_t count() const { return entries_.size(); }
    std::size_t bytes() const { return bytes_; }
    // Keys, oldest insertion first.
    const std::deque<std::string>& order() const { return order_; }

    const Value* find(const std::string& key) const {
        auto it = entries_.find(key);
        return it == entries_.end() ? nullptr : &it->second.value;
    }

    std::optional<Value> get(const std::string& key) const {
        if (const Value* v = find(key)) return *v;
        return std::nullopt;
    }

    // Stores, replaces or (with nothing) removes. A value larger than the whole
    // byte ceiling is not kept; the caller still has it for this one use.
    void set(const std::string& key, std::optional<Value> value) {
        if (!value) {
            remove(key);
            return;
        }
        const std::size_t cost = costOf(*value);
        if (byteLimit_ > 0 && cost > byteLimit_) {
            remove(key);
            return;
        }
        auto it = entries_.find(key);
        if (it != entries_.end()) {
            bytes_ = bytes_ - it->second.cost + cost;
            it->second = {std::move(*value), cost};
            trimBytes(key);
            return;
        }
        const bool full = static_cast<long long>(order_.size()) >= limit_;
        entries_.emplace(key, Entry{std::move(*value), cost});
        order_.push_back(key);
        bytes_ += cost;
        if (full) {
            const std::size_t keep = static_cast<std::size_t>(std::max(limit_ / 2, 0));
            while (order_.size() > keep && !order_.empty()) dropOldest();
        }
        trimBytes(key);
    }

    void remove(const std::string& key) {
        auto it = entries_.find(key);
        if (it == entries_.end()) return;
        bytes_ -= it->second.cost;
        entries_.erase(it);
        std::erase(order_, key);
    }

    void clear() {
        entries_.clear();
        order_.clear();
        bytes_ = 0;
    }

private:
    struct Entry {
        Value value;
        std::size_t cost{};
    };

    std::size_t costOf(const Value& v) const { return cost_ ? cost_(v) : 0; }

    void dropOldest() {
        auto it = entries_.find(order_.front());
        if (it != entries_.end()) {
            bytes_ -= it->second.cost;
            entries_.erase(it);
        }
        order_.pop_front();
    }

    // Evicts the oldest entries other than `keep` until the ceiling holds.
    void trimBytes(const std::string& keep) {
        if (byteLimit_ == 0) return;
        while (bytes_ > byteLimit_ && order_.size() > 1) {
            auto victim = order_.front() == keep ? order_.begin() + 1 : order_.begin();
            auto it = entries_.find(*victim);
            if (it != entries_.end()) {
                bytes_ -= it->second.cost;
                entries_.erase(it);
            }
            order_.erase(victim);
        }
    }

    int limit_;
    std::size_t byteLimit_;
    CostFunction cost_;
    std::unordered_map<std::string, Entry> entries_;
    std::deque<std::string> order_;
    std::size_t bytes_{};
};

}  // namespace vantrel
