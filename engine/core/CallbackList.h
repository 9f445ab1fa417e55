#pragma once

#include <cstdint>
#include <deque>
#include <functional>

namespace fps {

using CallbackToken = std::uint64_t;

// An ordered list of subscribers owned by the notifier. A raise calls the
// subscribers present when it began: one added during a raise waits for the
// next raise, one removed during a raise is not called if not reached yet.
// Raising allocates nothing.
template <class... Args>
class CallbackList {
public:
    using Fn = std::function<void(Args...)>;

    CallbackToken Subscribe(Fn fn) {
        // A deque keeps running subscribers in place when others are added.
        entries_.push_back({++lastToken_, std::move(fn), raiseEpoch_, true});
        return lastToken_;
    }
    // Removes one subscriber; unknown tokens are ignored.
    void Unsubscribe(CallbackToken token) {
        for (auto& e : entries_)
            if (e.token == token && e.alive) {
                e.alive = false;
                ++removed_;
            }
        Compact();
    }
    void Clear() {
        for (auto& e : entries_)
            if (e.alive) {
                e.alive = false;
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
            // Entries subscribed during this raise carry this raise's epoch.
            if (!e.alive || e.addedAt >= epoch) continue;
            e.fn(args...);
        }
        --raising_;
        Compact();
    }

private:
    struct Entry {
        CallbackToken token;
        Fn fn;
        std::uint64_t addedAt;
        bool alive;
    };
    void Compact() {
        if (raising_ || removed_ == 0) return;
        std::erase_if(entries_, [](const Entry& e) { return !e.alive; });
        removed_ = 0;
    }
    std::deque<Entry> entries_;
    CallbackToken lastToken_ = 0;
    std::uint64_t raiseEpoch_ = 0;
    std::uint32_t raising_ = 0;
    std::size_t removed_ = 0;
};

}  // namespace fps
