/*
 * Keeps the kit components that want ticks on four lists and runs each list from an engine
 * callback; the slow list shares the frame callback but runs at an interval. AddItemToArray files
 * a component by its tick mask, and the component itself stores its slot on each list and the
 * manager that listed it, which is what removal goes by. Ticks may add or remove components while
 * a list is being walked, so Walk, Remove, Clear and CompactIfSparse work together through a chain
 * of cursors. The callbacks run no pass until OnStart has set Initializate.
 */
#include "fpskit/core/kx_UpdateManager.h"

#include "engine/core/Assert.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneInstance.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "fpskit/core/kx_Behaviour.h"

// The stored slot is not proof enough: it may belong to the same kind of list on another manager,
// so the entry found there must be this very component.
bool kx_TickList::Contains(const kx_Behaviour* behaviour) const {
    const std::int32_t slot = behaviour->m_listSlot[which_];
    return slot >= 0 && static_cast<std::size_t>(slot) < slots_.size() &&
           slots_[static_cast<std::size_t>(slot)] == behaviour;
}

std::vector<kx_Behaviour*> kx_TickList::Entries() const {
    std::vector<kx_Behaviour*> out;
    out.reserve(static_cast<std::size_t>(count_));
    for (kx_Behaviour* b : slots_)
        if (b) out.push_back(b);
    return out;
}

void kx_TickList::Append(kx_Behaviour* behaviour) {
    // A second entry would lose the first one's position, and with it the
    // way to take it off again.
    if (Contains(behaviour)) return;
    behaviour->m_listSlot[which_] = static_cast<std::int32_t>(slots_.size());
    slots_.push_back(behaviour);
    ++count_;
}

void kx_TickList::Remove(kx_Behaviour* behaviour) {
    if (!Contains(behaviour)) return;
    const auto slot = static_cast<std::size_t>(behaviour->m_listSlot[which_]);
    slots_[slot] = nullptr;
    behaviour->m_listSlot[which_] = -1;
    --count_;
    // Tells every walk in progress, nested ones included, that an entry at or before its position
    // has gone. With A, B, C, D and B removing itself in its tick, slot 1 <= at 1 raises skip to
    // 1, so C is passed over and D is ticked. Removing D instead would leave skip alone.
    for (Cursor* c = walking_; c; c = c->outer)
        if (slot <= c->at) ++c->skip;
    CompactIfSparse();
}

// Leaves m_listedBy untouched; DropLists resets that first, while the entries can still be listed.
void kx_TickList::Clear() {
    for (kx_Behaviour* b : slots_)
        if (b) b->m_listSlot[which_] = -1;
    slots_.clear();
    count_ = 0;
    // A walk in progress finds nothing more to visit.
    for (Cursor* c = walking_; c; c = c->outer)
        c->at = 0;
}

void kx_TickList::CompactIfSparse() {
    const std::size_t holes = slots_.size() - static_cast<std::size_t>(count_);
    // Slots must not move under a cursor, so a list being walked keeps its holes until the
    // outermost Walk ends. With 2 entries left, 4 slots (2 holes) stay as they are, while 5 slots
    // (3 holes) are packed.
    if (walking_ || holes <= static_cast<std::size_t>(count_)) return;
    std::size_t out = 0;
    for (kx_Behaviour* b : slots_) {
        if (!b) continue;
        b->m_listSlot[which_] = static_cast<std::int32_t>(out);
        slots_[out++] = b;
    }
    slots_.resize(out);
}

template <class Tick>
void kx_TickList::Walk(Tick tick) {
    Cursor cursor;
    // The cursor lives on the stack and is linked in front of any outer walk of this list, so that
    // Remove and Clear called from a tick can reach all of them.
    cursor.outer = walking_;
    walking_ = &cursor;
    // Goes by index and reads the size again at each step, because a tick may append and make the
    // vector reallocate.
    for (; cursor.at < slots_.size(); ++cursor.at) {
        kx_Behaviour* b = slots_[cursor.at];
        if (!b) continue;
        // Checked after the hole test, so a hole never uses up a skip; only a listed entry does,
        // even a disabled one.
        if (cursor.skip > 0) {
            --cursor.skip;
            continue;
        }
        if (b->IsLiveAndEnabled()) tick(b);
    }
    // Unlinked before compacting, as CompactIfSparse refuses while any cursor is linked.
    walking_ = cursor.outer;
    CompactIfSparse();
}

void kx_UpdateManager::Reflect(fps::TypeBuilder<kx_UpdateManager>& b) {
    b.Field("SlowUpdateTime", &kx_UpdateManager::SlowUpdateTime);
}

kx_UpdateManager::~kx_UpdateManager() {
    DropLists();
}

kx_UpdateManager* kx_UpdateManager::instance() {
    return fps::SceneInstance<kx_UpdateManager>::Get();
}

void kx_UpdateManager::AddItem(kx_Behaviour* behaviour) {
    if (kx_UpdateManager* m = instance()) m->AddItemToArray(behaviour);
}

void kx_UpdateManager::RemoveSpecificItem(kx_Behaviour* behaviour) {
    // Only the manager that listed it can hold it: no lookup, so this costs
    // the same whether or not a manager is still around.
    if (kx_UpdateManager* m = behaviour->m_listedBy) m->RemoveSpecificItemFromArray(behaviour);
}

// Taken off the lists first, so no list points at the component once it is destroyed. The caller
// must not use the pointer afterwards.
void kx_UpdateManager::RemoveSpecificItemAndDestroyIt(kx_Behaviour* behaviour) {
    kx_UpdateManager* manager = instance();
    FPS_ASSERT(manager,
               "RemoveSpecificItemAndDestroyIt needs a kx_UpdateManager in the loaded scenes");
    manager->RemoveSpecificItemFromArray(behaviour);
    behaviour->GetWorld().DestroyImmediate(behaviour->Owner());
}

void kx_UpdateManager::AddItemToArray(kx_Behaviour* behaviour) {
    // On another manager's lists (a second manager in the scene): it moves.
    if (behaviour->m_listedBy && behaviour->m_listedBy != this)
        behaviour->m_listedBy->RemoveSpecificItemFromArray(behaviour);
    const std::uint32_t mask = behaviour->TickMask();
    if (mask & kx_Behaviour::kFrameTick)
        ExtendAndAddItemToArray(regularArray, regularUpdateArrayCount, behaviour);
    if (mask & kx_Behaviour::kPhysicsTick)
        ExtendAndAddItemToArray(fixedArray, fixedUpdateArrayCount, behaviour);
    if (mask & kx_Behaviour::kSlowTick)
        ExtendAndAddItemToArray(slowArray, slowUpdateArrayCount, behaviour);
    if (mask & kx_Behaviour::kLateTick)
        ExtendAndAddItemToArray(lateArray, lateUpdateArrayCount, behaviour);
    // A component with no tick bit joins no list and gets no owner, which makes a later removal do
    // nothing.
    if (mask & (kx_Behaviour::kFrameTick | kx_Behaviour::kPhysicsTick | kx_Behaviour::kSlowTick |
                kx_Behaviour::kLateTick))
        behaviour->m_listedBy = this;
}

// Asks each list instead of the current TickMask, so a component whose mask has changed since it
// was added still comes off everywhere.
void kx_UpdateManager::RemoveSpecificItemFromArray(kx_Behaviour* behaviour) {
    if (behaviour->m_listedBy != this) return;
    if (CheckIfArrayContainsItem(regularArray, behaviour))
        ShrinkAndRemoveItemToArray(regularArray, regularUpdateArrayCount, behaviour);
    if (CheckIfArrayContainsItem(fixedArray, behaviour))
        ShrinkAndRemoveItemToArray(fixedArray, fixedUpdateArrayCount, behaviour);
    if (CheckIfArrayContainsItem(slowArray, behaviour))
        ShrinkAndRemoveItemToArray(slowArray, slowUpdateArrayCount, behaviour);
    if (CheckIfArrayContainsItem(lateArray, behaviour))
        ShrinkAndRemoveItemToArray(lateArray, lateUpdateArrayCount, behaviour);
    behaviour->m_listedBy = nullptr;
}

bool kx_UpdateManager::CheckIfArrayContainsItem(const kx_TickList& array,
                                                const kx_Behaviour* behaviour) {
    return array.Contains(behaviour);
}

// The public counts mirror Count() and SlowPass tests one of them, so lists are changed through
// these two helpers, not directly.
void kx_UpdateManager::ExtendAndAddItemToArray(kx_TickList& array, int& count,
                                               kx_Behaviour* behaviour) {
    array.Append(behaviour);
    count = array.Count();
}

void kx_UpdateManager::ShrinkAndRemoveItemToArray(kx_TickList& array, int& count,
                                                  kx_Behaviour* behaviour) {
    array.Remove(behaviour);
    count = array.Count();
}

void kx_UpdateManager::OnStart() {
    Initializate = true;
}

void kx_UpdateManager::SlowPass() {
    // An empty list leaves lastSlowCall alone, so a component added after a long gap can tick on
    // the next frame.
    if (slowUpdateArrayCount == 0) return;
    const float now = static_cast<float>(GetWorld().Clock().Time());
    // With an interval of 0.5 and a last call at 10.0, a frame at 10.3 is too early and one at
    // 10.52 runs the pass. The next is then due from 11.02, not 11.0.
    if (now - lastSlowCall < SlowUpdateTime) return;
    lastSlowCall = now;
    slowArray.Walk([](kx_Behaviour* b) { b->OnSlowTick(); });
}

// Slow ticks go first, so what they add, remove or disable already counts in this frame's regular
// pass.
void kx_UpdateManager::OnFrame() {
    if (!Initializate) return;
    SlowPass();
    FramePass();
}

void kx_UpdateManager::FramePass() {
    regularArray.Walk([](kx_Behaviour* b) { b->OnFrameTick(); });
}

void kx_UpdateManager::OnPhysicsStep() {
    if (Initializate) PhysicsPass();
}

void kx_UpdateManager::PhysicsPass() {
    fixedArray.Walk([](kx_Behaviour* b) { b->OnPhysicsTick(); });
}

void kx_UpdateManager::OnAfterFrame() {
    if (Initializate) LatePass();
}

void kx_UpdateManager::LatePass() {
    lateArray.Walk([](kx_Behaviour* b) { b->OnLateTick(); });
}

void kx_UpdateManager::Forget(kx_Behaviour* behaviour) {
    if (kx_UpdateManager* m = behaviour->m_listedBy) m->RemoveSpecificItemFromArray(behaviour);
}

// Components can outlive the manager, so their back pointers are cleared before the lists;
// otherwise Forget would follow a pointer to a freed manager. Running it again from the destructor
// finds empty lists.
void kx_UpdateManager::DropLists() {
    for (kx_TickList* list : {&regularArray, &fixedArray, &slowArray, &lateArray})
        for (kx_Behaviour* b : list->Entries())
            b->m_listedBy = nullptr;
    regularArray.Clear();
    fixedArray.Clear();
    lateArray.Clear();
    slowArray.Clear();
    regularUpdateArrayCount = fixedUpdateArrayCount = lateUpdateArrayCount = slowUpdateArrayCount =
        0;
}

void kx_UpdateManager::OnDestroyed() {
    DropLists();
}
