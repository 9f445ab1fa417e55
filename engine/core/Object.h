#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/core/Assert.h"

namespace fps {

class TypeInfo;

// Base of every engine object (scene objects, components, data assets).
// Each object owns a slot in a process-wide table; the slot's generation
// changes the moment the object is destroyed, so handles that captured the
// old generation read as empty from then on, even while the memory is still
// waiting for the end of the frame.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Stable identity, unique within the run, never reused.
    std::uint64_t InstanceId() const { return id_; }
    bool IsLive() const;
    // The registered type of the object; null for objects that were made
    // without going through the type registry.
    const TypeInfo* Type() const { return type_; }
    void SetType(const TypeInfo* type) { type_ = type; }

    std::uint32_t Slot() const { return slot_; }
    std::uint32_t Generation() const { return generation_; }

protected:
    friend class World;
    friend class AssetDatabase;
    // Ends the object's liveness at once. Idempotent.
    void Kill();

    // Liveness mirrors the table for code that holds the object itself; the
    // enabled and tick flags belong to components. One byte, so a hot loop can test
    // "live and enabled" with a single compare.
    static constexpr std::uint8_t kLiveFlag = 1;
    static constexpr std::uint8_t kEnabledFlag = 2;
    // A component that is active and enabled and has started: the frame's
    // handler loops test this one byte with liveness.
    static constexpr std::uint8_t kTickFlag = 4;
    std::uint8_t flags_ = kLiveFlag | kEnabledFlag;

private:
    const TypeInfo* type_ = nullptr;
    std::uint64_t id_;
    std::uint32_t slot_;
    std::uint32_t generation_;
};

// Process-wide liveness table. Not thread-safe: objects live on the main thread.
class ObjectTable {
public:
    struct Entry {
        std::uint32_t generation = 0;
    };
    // A slot's generation moves on the moment its object dies, so matching
    // generations mean a live object; slots never shrink away.
    static bool IsLive(std::uint32_t slot, std::uint32_t generation) {
        return entries_[slot].generation == generation;
    }

private:
    friend class Object;
    static inline std::vector<Entry> entries_;
    static inline std::vector<std::uint32_t> free_;
    static inline std::uint64_t nextId_ = 1;
};

inline bool Object::IsLive() const {
    return flags_ & kLiveFlag;
}

// Weak, liveness-checking handle. Works with incomplete T; constructing one
// from a pointer needs T complete.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) { Reset(static_cast<T*>(o.Get())); }

    void Reset(T* p = nullptr) {
        if (p && static_cast<const Object*>(p)->IsLive()) {
            ptr_ = p;
            slot_ = static_cast<const Object*>(p)->Slot();
            generation_ = static_cast<const Object*>(p)->Generation();
        } else {
            ptr_ = nullptr;
            slot_ = 0;
            generation_ = 0;
        }
    }
    T* Get() const { return ptr_ && ObjectTable::IsLive(slot_, generation_) ? ptr_ : nullptr; }
    bool IsLive() const { return ptr_ && ObjectTable::IsLive(slot_, generation_); }
    T* operator->() const {
        T* p = Get();
        FPS_ASSERT(p, "dereferencing an empty or destroyed Ref");
        return p;
    }
    T& operator*() const {
        T* p = Get();
        FPS_ASSERT(p, "dereferencing an empty or destroyed Ref");
        return *p;
    }
    explicit operator bool() const { return Get() != nullptr; }
    // The pointer captured at assignment, live or not; for identity only.
    T* Raw() const { return ptr_; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

private:
    T* ptr_ = nullptr;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace fps
