/*
 * Plays named clips on the bones under one transform and blends them by weight. Play, CrossFade,
 * Stop and Rewind only edit fields of the states; Advance then moves time and weights, adds each
 * weighted pose to accum_, writes the blend to the bones and last sends the clip events. Bone
 * numbers tie the parts together: a state's binding comes from binding_.BindClip, and accum_ must
 * be resized to binding_.Count() after binding. The player joins the animation system when enabled
 * and leaves it when disabled.
 */
#include "engine/anim/ClipPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace fps {

void ClipPlayer::Reflect(TypeBuilder<ClipPlayer>& b) {
    b.Field("clip", &ClipPlayer::clip)
        .Field("clips", &ClipPlayer::clips)
        .Field("playAutomatically", &ClipPlayer::playAutomatically)
        .Field("wrapMode", &ClipPlayer::wrapMode);
}

void ClipPlayer::OnCreate() {
    if (!binding_.Root()) binding_.Reset(&GetTransform());
    for (const ClipRef& c : clips)
        if (c) AddClip(c);
    // `clip` is added only when `clips` gave no state of that name, so an entry of the list wins.
    if (clip && !GetState(clip.Name())) AddClip(clip);
}

void ClipPlayer::OnEnabled() {
    system_ = &GetWorld().System<AnimationSystem>();
    system_->Add(*this);
}

void ClipPlayer::OnDisabled() {
    if (system_) system_->Remove(*this);
}

void ClipPlayer::OnStart() {
    // Bones built by other components' creation (a model instance) exist by now.
    binding_.Reset(&GetTransform());
    // The stored bone numbers came from the binding before the reset, so every state is bound anew
    // before accum_ is resized.
    for (State& s : states_)
        s.binding = binding_.BindClip(*s.clip.Get());
    Rebind();
    if (playAutomatically && clip) Play(clip.Name());
}

// Advance walks bones up to binding_.Count() and asks accum_ about each, so the two sizes must
// agree.
void ClipPlayer::Rebind() {
    accum_.Resize(binding_.Count());
}

// Replacing the clip of an existing state keeps its time, weight and enabled flag, so a playing
// state goes on from the same time. The returned pointer points into states_ and is invalid once a
// later AddClip makes the vector grow.
ClipPlayer::State* ClipPlayer::AddClip(const ClipRef& c) {
    if (!c) return nullptr;
    if (!binding_.Root()) binding_.Reset(&GetTransform());
    State* s = GetState(c.Name());
    if (!s) {
        states_.emplace_back();
        s = &states_.back();
        s->name = c.Name();
    }
    s->clip = c;
    s->binding = binding_.BindClip(*c.Get());
    // Advance clears pending_ but keeps its capacity, so a frame with up to 16 events does not
    // allocate.
    pending_.reserve(16);
    Rebind();
    return s;
}

ClipPlayer::State* ClipPlayer::GetState(std::string_view name) {
    for (State& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

// The state's own mode comes first, then the player's, then Once; Default does not leave this
// method.
WrapMode ClipPlayer::ModeOf(const State& s) const {
    WrapMode m = s.wrapMode == WrapMode::Default ? wrapMode : s.wrapMode;
    return m == WrapMode::Default ? WrapMode::Once : m;
}

// Time is left alone: a running clip goes on instead of restarting, and a state switched off here
// resumes where it was cut when played again. Call Rewind first for a fresh start.
bool ClipPlayer::Play(std::string_view name) {
    State* target = GetState(name);
    if (!target) {
        // A missing name is logged once per player, so a call in each frame does not flood the
        // log.
        if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
            warned_.emplace_back(name);
            Log::Warning("ClipPlayer on " + Owner().Name() + ": no clip '" + std::string(name) +
                         "'");
        }
        return false;
    }
    for (State& s : states_)
        if (&s != target) {
            s.enabled = false;
            s.weight = s.targetWeight = 0;
        }
    target->enabled = true;
    target->weight = target->targetWeight = 1;
    target->fadeRate = 0;
    return true;
}

bool ClipPlayer::Play() {
    return clip ? Play(clip.Name()) : false;
}

// Sets only targets and rates; Advance moves the weights. The rate is meant for a full change of
// 1: with a length of 0.5 the rate is 2, and a state at weight 0.5 is gone after 0.25 seconds. A
// missing name or a length of 0 or less goes to Play, which warns or switches at once.
bool ClipPlayer::CrossFade(std::string_view name, float fadeLength) {
    State* target = GetState(name);
    if (!target) return Play(name);
    if (fadeLength <= 0) return Play(name);
    float rate = 1.0f / fadeLength;
    for (State& s : states_) {
        if (&s == target) continue;
        s.targetWeight = 0;
        s.fadeRate = rate;
    }
    // A target that is still fading out keeps its weight, so turning a fade round makes no jump.
    if (!target->enabled) target->weight = 0;
    target->enabled = true;
    target->targetWeight = 1;
    target->fadeRate = rate;
    return true;
}

// A stopped state stays stopped. Back at time 0, an event at 0 can fire again.
void ClipPlayer::Rewind(std::string_view name) {
    if (State* s = GetState(name)) s->time = 0;
}

void ClipPlayer::Rewind() {
    for (State& s : states_)
        s.time = 0;
}

void ClipPlayer::Stop(std::string_view name) {
    if (State* s = GetState(name)) {
        s->enabled = false;
        s->time = 0;
        s->weight = s->targetWeight = 0;
    }
}

// The bones keep the pose last written, because Advance skips states that are not enabled.
void ClipPlayer::Stop() {
    for (State& s : states_) {
        s.enabled = false;
        s.time = 0;
        s.weight = s.targetWeight = 0;
    }
}

bool ClipPlayer::IsPlaying(std::string_view name) const {
    for (const State& s : states_)
        if (s.name == name) return s.enabled;
    return false;
}

// A state that is fading out still counts as playing until Advance brings its weight to 0.
bool ClipPlayer::IsPlaying() const {
    for (const State& s : states_)
        if (s.enabled) return true;
    return false;
}

void ClipPlayer::SetSpeed(std::string_view name, float speed) {
    if (State* s = GetState(name)) s->speed = speed;
}

void ClipPlayer::SetWrapMode(std::string_view name, WrapMode mode) {
    if (State* s = GetState(name)) s->wrapMode = mode;
}

// Events are gathered during the walk and sent at the end, because a handler may call Play or Stop
// and so change the states being walked. By then the bones hold this frame's pose.
void ClipPlayer::Advance(float deltaTime) {
    pending_.clear();
    accum_.Clear();
    float total = 0;
    for (State& s : states_) {
        if (!s.enabled) continue;
        const AnimationClip& c = *s.clip.Get();
        const float len = c.length;
        const WrapMode mode = ModeOf(s);
        const float from = s.time;
        s.time += deltaTime * s.speed;
        if (s.fadeRate > 0) {
            float step = s.fadeRate * deltaTime;
            // The step is clamped at the target, so 0.95 plus 0.1 gives 1 and the equality test
            // below can end the fade.
            s.weight = s.weight < s.targetWeight ? std::min(s.targetWeight, s.weight + step)
                                                 : std::max(s.targetWeight, s.weight - step);
            if (s.weight == s.targetWeight) s.fadeRate = 0;
        }
        // Events of the stretch just played, each at most once.
        for (const ClipEvent& e : c.events) {
            bool due;
            // A step of a whole length or more passes every event of the loop.
            if ((mode == WrapMode::Loop) && len > 0 && s.time - from >= len)
                due = true;
            else if (mode == WrapMode::Loop && len > 0) {
                // pa is the place in the loop before the step, pb the place after it, not wrapped.
                // With length 2 and a step from 3.8 to 4.1, pa is 1.8 and pb 2.1: events after 1.8
                // are due, and so are those up to 0.1 of the next round.
                float pa = from - std::floor(from / len) * len, pb = pa + (s.time - from);
                due = (e.time > pa && e.time <= pb) || (pb > len && e.time <= pb - len);
            } else {
                // The start is left out and the end included, so an event at 0.5 fires in the step
                // from 0.4 to 0.5 and not again in the next one.
                due = e.time > from && e.time <= std::min(s.time, len);
            }
            // Leaving out the start would lose an event at time 0, so the first step tests for it
            // separately.
            if (due || (from == 0 && e.time == 0 && s.time > 0)) pending_.push_back({&e});
        }
        float t = s.time;
        bool ended = false;
        switch (mode) {
            case WrapMode::Loop:
                // floor also wraps times below 0, as a negative speed gives: with length 2, time 5
                // gives 1 and time -0.5 gives 1.5.
                t = len > 0 ? s.time - std::floor(s.time / len) * len : 0;
                break;
            case WrapMode::PingPong: {
                if (len <= 0) {
                    t = 0;
                    break;
                }
                // One round there and back lasts twice the length: with length 2, time 3 is on the
                // way back and gives 1.
                float m = std::fmod(s.time, 2 * len);
                t = m <= len ? m : 2 * len - m;
                break;
            }
            case WrapMode::ClampForever:
                t = std::min(s.time, len);
                break;
            default:
                t = std::min(s.time, len);
                ended = s.time >= len;
                break;
        }
        if (s.weight > 0) {
            accum_.Add(c, s.binding, t, s.weight, nullptr);
            total += s.weight;
        }
        // The reset comes after the pose was added, so the frame that ends the clip still shows
        // its last pose.
        if (ended) {
            s.enabled = false;
            s.time = 0;
            s.weight = s.targetWeight = 0;
        }
        // This is where a state faded out by CrossFade stops and rewinds. One that is just fading
        // in has weight 0 too, but its target of 1 keeps it enabled.
        if (s.enabled && s.weight <= 0 && s.targetWeight <= 0) {
            s.enabled = false;
            s.time = 0;
        }
    }
    if (total > 0) {
        for (int b = 0; b < binding_.Count(); ++b)
            if (accum_.Touched(b))
                if (Transform* t = binding_.Bone(b)) {
                    // Weights below 1 in total keep the bone's current pose for the rest.
                    BonePose now{t->LocalPosition(), t->LocalRotation(), t->LocalScale()};
                    WritePose(*t, accum_.Resolve(b, now));
                }
    }
    // A handler may destroy the object, so owner is tested before each send and the remaining
    // events are dropped.
    Ref<SceneObject> owner(&Owner());
    for (std::size_t i = 0; i < pending_.size() && owner; ++i) {
        const ClipEvent& e = *pending_[i].event;
        if (Owner().Send(e.operation, e.argument, SendMode::DontRequireReceiver) == 0 &&
            std::find(warned_.begin(), warned_.end(), e.operation) == warned_.end()) {
            warned_.push_back(e.operation);
            Log::Warning("ClipPlayer on " + Owner().Name() + ": clip event '" + e.operation +
                         "' has no receiver");
        }
    }
    pending_.clear();
}

}  // namespace fps
