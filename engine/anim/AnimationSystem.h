#pragma once

#include <vector>

#include "engine/anim/ModelLibrary.h"
#include "engine/core/World.h"

namespace fps {

class Animator;
class ClipPlayer;

// The animation pass of one world (frame step 6, after frame handlers and
// before after-frame handlers): every enabled animator, then every enabled
// clip player, in the order they were enabled. Also keeps the world's models.
// Nothing is allocated per pass once the players are bound.
class AnimationSystem : public WorldSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Animation;

    explicit AnimationSystem(World& world);
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    void Animate(float deltaTime) override;
    void ComponentFreed(Component& c) override;

    ModelLibrary& Models() { return models_; }

    void Add(Animator& a);
    void Remove(Animator& a);
    void Add(ClipPlayer& p);
    void Remove(ClipPlayer& p);
    int AnimatorCount() const;

private:
    void Compact();

    ModelLibrary models_;
    // Entries leave as null during a pass and are compacted after it.
    std::vector<Animator*> animators_;
    std::vector<ClipPlayer*> players_;
    bool inPass_ = false;
    bool dirty_ = false;
};

}  // namespace fps
