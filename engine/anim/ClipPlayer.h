#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/ClipRef.h"
#include "engine/anim/Pose.h"
#include "engine/core/Component.h"

namespace fps {

class AnimationSystem;

enum class WrapMode : int {
    Default = 0,  // the player's own wrap mode (Once when that is Default too)
    Once = 1,     // stops at the end and rewinds
    Loop = 2,
    PingPong = 4,
    ClampForever = 8,  // holds the last frame and keeps playing
};

// Plays clips directly, without a controller: play, cross-fade, rewind,
// speed, wrap mode. States are named after their clips. The animation
// system advances it once per frame, with the animators.
class ClipPlayer : public Component {
    FPS_TYPE(ClipPlayer, Component)

public:
    struct State {
        ClipRef clip;
        std::string name;
        float time = 0;  // seconds
        float speed = 1;
        float weight = 0;
        float targetWeight = 0;
        float fadeRate = 0;  // weight per second toward the target
        bool enabled = false;
        WrapMode wrapMode = WrapMode::Default;
        std::vector<int> binding;
        float Length() const { return clip.Length(); }
    };

    ClipRef clip;  // played at start when `playAutomatically`
    std::vector<ClipRef> clips;
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Default;

    // Adds a clip under its own name (replacing a state of that name).
    State* AddClip(const ClipRef& c);
    State* GetState(std::string_view name);
    // Plays `name` at full weight and stops every other state. False when the
    // player has no such clip.
    bool Play(std::string_view name);
    bool Play();
    // Fades `name` in and every other state out over `fadeLength` seconds.
    bool CrossFade(std::string_view name, float fadeLength = 0.3f);
    void Rewind(std::string_view name);
    void Rewind();
    void Stop(std::string_view name);
    void Stop();
    bool IsPlaying(std::string_view name) const;
    bool IsPlaying() const;
    void SetSpeed(std::string_view name, float speed);
    void SetWrapMode(std::string_view name, WrapMode mode);

    // One pass; called by the animation system.
    void Advance(float deltaTime);

protected:
    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStart() override;

private:
    WrapMode ModeOf(const State& s) const;
    void Rebind();

    friend class AnimationSystem;
    AnimationSystem* system_ = nullptr;
    std::vector<State> states_;
    PoseBinding binding_;
    PoseAccumulator accum_;
    struct Pending {
        const ClipEvent* event;
    };
    std::vector<Pending> pending_;
    std::vector<std::string> warned_;
};

}  // namespace fps
