#pragma once

#include <cstdint>
#include <deque>
#include <functional>

namespace fps {

using CallbackToken = std::uint64_t;

// An ordered list of subscribers owned by the notifier. A raise calls the
// subscribers present when it began: one added during a raise waits for the
// next raise, and one removed during a raise is still called by it (removal
// takes effect from the next raise). Raising allocates nothing.
template <class... Args>
class CallbackList {
public:
    using Fn = std::function<void(Args...)>;

    CallbackToken Subscribe(Fn fn) {
        // A deque keeps running subscribers in place when others are added.
        entries_.push_back({++lastToken_, std::move(fn), raiseEpoch_, kNever});
        return lastToken_;
    }
    // Removes one subscriber; unknown tokens are ignored.
    void Unsubscribe(CallbackToken token) {
        for (auto& e : entries_)
            if (e.token == token && e.removedAt == kNever) {
                e.removedAt = raiseEpoch_;
                ++removed_;
            }
        Compact();
    }
    void Clear() {
        for (auto& e : entries_)
            if (e.removedAt == kNever) {
                e.removedAt = raiseEpoch_;
                ++removed_;
            }
        Compact();
    }
    std::size_t Count() const { return entries_.size() - removed_; }
    bool Empty() const { return Count() == 0; }

    void Raise(Args... args) {
        const std::uint64_t epoch = ++raiseEpoch_;
        ++raising_;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            // Present when this raise began: subscribed before it, and not
            // removed before it (removals during it carry its epoch).
            if (e.addedAt >= epoch || e.removedAt < epoch) continue;
            e.fn(args...);
        }
        --raising_;
        Compact();
    }

private:
    static constexpr std::uint64_t kNever = ~std::uint64_t{0};
    struct Entry {
        CallbackToken token;
        Fn fn;
        std::uint64_t addedAt;
        std::uint64_t removedAt;
    };
    void Compact() {
        if (raising_ || removed_ == 0) return;
        std::erase_if(entries_, [](const Entry& e) { return e.removedAt != kNever; });
        removed_ = 0;
    }
    std::deque<Entry> entries_;
    CallbackToken lastToken_ = 0;
    std::uint64_t raiseEpoch_ = 0;
    std::uint32_t raising_ = 0;
    std::size_t removed_ = 0;
};

}  // namespace fps
