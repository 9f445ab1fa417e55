/*
 * Gives each object a table slot and recycles it on destruction; Kill advances the generation
 * before the slot is freed, so handles to the old object stop matching before a new one moves in.
 */
#include "engine/core/Object.h"

namespace fps {

Object::Object() : id_(ObjectTable::nextId_++) {
    auto& entries = ObjectTable::entries_;
    if (!ObjectTable::free_.empty()) {
        slot_ = ObjectTable::free_.back();
        ObjectTable::free_.pop_back();
    } else {
        slot_ = static_cast<std::uint32_t>(entries.size());
        entries.push_back({});
    }
    generation_ = entries[slot_].generation;
}

Object::~Object() {
    Kill();
    ObjectTable::free_.push_back(slot_);
}

void Object::Kill() {
    if (!(flags_ & kLiveFlag)) return;
    flags_ &= static_cast<std::uint8_t>(~kLiveFlag);
    auto& e = ObjectTable::entries_[slot_];
    ++e.generation;
}

}  // namespace fps
