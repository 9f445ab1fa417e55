#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"

class kx_Behaviour;

// One of the manager's tick lists: components in registration order. Taking
// one off leaves a hole, so removal costs the same at any list length; holes
// are closed all at once when they outnumber the entries and no pass is
// walking the list. Count() is always the number of entries.
class kx_TickList {
public:
    explicit kx_TickList(int which) : which_(which) {}
    kx_TickList(const kx_TickList&) = delete;
    kx_TickList& operator=(const kx_TickList&) = delete;

    int Count() const { return count_; }
    bool Contains(const kx_Behaviour* behaviour) const;
    // The entries in order (allocates; for inspection, not for passes).
    std::vector<kx_Behaviour*> Entries() const;

    void Append(kx_Behaviour* behaviour);
    // Nothing when the component is not on this list.
    void Remove(kx_Behaviour* behaviour);
    void Clear();

private:
    friend class kx_UpdateManager;

    // Calls `tick` for each entry that is live and enabled, by position, as
    // if over a plain array re-read at each step: an entry appended during the
    // walk is reached in it; each entry taken off at or before the current
    // position makes the next entry miss this walk, as the entries after it
    // would have moved down into a position already visited. Allocates
    // nothing. Defined beside the passes.
    template <class Tick>
    void Walk(Tick tick);

    struct Cursor {
        std::size_t at = 0;
        int skip = 0;
        Cursor* outer = nullptr;
    };
    void CompactIfSparse();

    int which_;
    int count_ = 0;
    std::vector<kx_Behaviour*> slots_;
    Cursor* walking_ = nullptr;
};

// The per-scene dispatcher of the kit's ticks. Each pass walks its list by
// position, so changes made by a tick take effect within the same pass. The
// passes allocate nothing. A kit component remembers which manager lists it
// and where, so taking it off needs neither a scan of the lists nor a search
// of the world (there is none while the manager is gone, as in an unload).
class kx_UpdateManager : public fps::Component {
    FPS_TYPE(kx_UpdateManager, fps::Component)

public:
    enum ListIndex { kRegular = 0, kFixed = 1, kSlow = 2, kLate = 3, kListCount = 4 };

    ~kx_UpdateManager() override;

    float SlowUpdateTime = 0.5f;

    kx_TickList regularArray{kRegular};
    kx_TickList fixedArray{kFixed};
    kx_TickList lateArray{kLate};
    kx_TickList slowArray{kSlow};
    int regularUpdateArrayCount = 0;
    int fixedUpdateArrayCount = 0;
    int lateUpdateArrayCount = 0;
    int slowUpdateArrayCount = 0;
    bool Initializate = false;
    float lastSlowCall = 0;

    // With no manager in the loaded scenes these do nothing.
    static void AddItem(kx_Behaviour* behaviour);
    static void RemoveSpecificItem(kx_Behaviour* behaviour);
    // Requires a manager; destroys the component's scene object at once.
    static void RemoveSpecificItemAndDestroyIt(kx_Behaviour* behaviour);
    // The cached manager, looked up again once the cached one is gone.
    static kx_UpdateManager* instance();

    void AddItemToArray(kx_Behaviour* behaviour);
    void RemoveSpecificItemFromArray(kx_Behaviour* behaviour);
    static bool CheckIfArrayContainsItem(const kx_TickList& array, const kx_Behaviour* behaviour);
    static void ExtendAndAddItemToArray(kx_TickList& array, int& count, kx_Behaviour* behaviour);
    static void ShrinkAndRemoveItemToArray(kx_TickList& array, int& count, kx_Behaviour* behaviour);

    // Called as a kit component is freed: it must not stay on any list.
    static void Forget(kx_Behaviour* behaviour);

    // The passes, as the frame runs them once the manager has started.
    void FramePass();
    void PhysicsPass();
    void LatePass();

protected:
    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnAfterFrame() override;
    void OnDestroyed() override;

private:
    void SlowPass();
    void DropLists();
};
