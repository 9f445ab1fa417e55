/*
 * Advances a world's animators and clip players once per Animate call, animators first. Both lists
 * hold plain pointers that the system does not own, so components must be taken out through Remove
 * or ComponentFreed before they die. During a pass a removal only blanks its slot, and Compact
 * closes the gaps afterwards.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"

namespace fps {

AnimationSystem::AnimationSystem(World& world) : models_(world.ContentRoot()) {}

AnimationSystem::~AnimationSystem() {
    // Components may outlive the system, so their back pointers are cleared.
    for (Animator* a : animators_)
        if (a) a->system_ = nullptr;
    for (ClipPlayer* p : players_)
        if (p) p->system_ = nullptr;
}

void AnimationSystem::Animate(float deltaTime) {
    inPass_ = true;
    // Advance may add or remove components, so the loop goes by index and rereads the size;
    // iterators could be invalidated by a push_back.
    for (std::size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i];
        if (a && a->IsLiveAndEnabled()) a->Advance(deltaTime);
    }
    for (std::size_t i = 0; i < players_.size(); ++i) {
        ClipPlayer* p = players_[i];
        if (p && p->IsLiveAndEnabled()) p->Advance(deltaTime);
    }
    inPass_ = false;
    if (dirty_) Compact();
}

void AnimationSystem::Compact() {
    std::erase(animators_, nullptr);
    std::erase(players_, nullptr);
    dirty_ = false;
}

void AnimationSystem::ComponentFreed(Component& c) {
    if (auto* a = dynamic_cast<Animator*>(&c)) Remove(*a);
    if (auto* p = dynamic_cast<ClipPlayer*>(&c)) Remove(*p);
}

template <class T>
static void AddOnce(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

template <class T>
static bool Drop(std::vector<T*>& list, T& item, bool inPass) {
    auto it = std::find(list.begin(), list.end(), &item);
    if (it == list.end()) return false;
    // Erasing mid-pass would shift later entries and make the loop skip one, so the slot is nulled
    // and true asks for a Compact.
    if (inPass) {
        *it = nullptr;
        return true;
    }
    list.erase(it);
    return false;
}

void AnimationSystem::Add(Animator& a) {
    AddOnce(animators_, a);
}
void AnimationSystem::Remove(Animator& a) {
    // Drop stands first because an already set dirty_ would otherwise short-circuit the removal.
    dirty_ = Drop(animators_, a, inPass_) || dirty_;
}
void AnimationSystem::Add(ClipPlayer& p) {
    AddOnce(players_, p);
}
void AnimationSystem::Remove(ClipPlayer& p) {
    dirty_ = Drop(players_, p, inPass_) || dirty_;
}

int AnimationSystem::AnimatorCount() const {
    // Skips the slots blanked during a pass, so the count is right even then.
    return static_cast<int>(std::count_if(animators_.begin(), animators_.end(),
                                          [](const Animator* a) { return a != nullptr; }));
}

}  // namespace fps
