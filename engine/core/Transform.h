#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace fps {

class Transform;

// Keeps copies of world poses (the physics world does) and hears when one of
// the transforms it watches changes: its world pose, its parent or its
// object's layer. Told once per transform until the watcher takes the
// change, so a cache refreshes only what changed since it last looked (a
// process-wide change counter made it refresh everything once anything moved).
class TransformWatcher {
public:
    virtual void TransformChanged(Transform& t) = 0;

protected:
    ~TransformWatcher() = default;
};

// Position, rotation and scale of a scene object relative to its parent.
// Every scene object has exactly one, created with it.
class Transform : public Component {
    FPS_TYPE(Transform, Component)

public:
    Vector3 LocalPosition() const { return localPosition_; }
    Quaternion LocalRotation() const { return localRotation_; }
    Vector3 LocalScale() const { return localScale_; }
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalPosition(Vector3 p) {
        localPosition_ = p;
        MarkChanged();
    }
    void SetLocalRotation(Quaternion r) {
        localRotation_ = r.Normalized();
        MarkChanged();
    }
    void SetLocalScale(Vector3 s) {
        localScale_ = s;
        MarkChanged();
    }
    void SetLocalEulerAngles(Vector3 e) {
        localRotation_ = Quaternion::Euler(e);
        MarkChanged();
    }
    // Watching is counted: each Watch needs its Unwatch. A transform has one
    // watcher at a time (its world's physics). A new watch starts out changed,
    // so the watcher takes a first look.
    void Watch(TransformWatcher& watcher);
    void Unwatch();
    bool Watched() const { return watchCount_ > 0; }
    // Whether a change was reported that the watcher has not taken yet.
    bool ChangePending() const { return changePending_; }
    // The watcher takes every pending change it was told of, all at once:
    // a change reported on a transform stands for its whole watched subtree.
    void TakeChange() { changePending_ = false; }
    // Ends every watch at once: the transform is being freed, and those
    // above it stop counting its watches.
    void DropWatches();
    // Watches on this transform and all below it.
    int WatchesBelow() const { return watchedBelow_; }

    Vector3 Position() const;
    Quaternion Rotation() const;
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    // World scale ignoring any shear from rotated non-uniform parents.
    Vector3 LossyScale() const;
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion r);
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion r);

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }

    Matrix4x4 LocalToWorld() const;
    Matrix4x4 WorldToLocal() const;
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    // Directions are rotated only; vectors are rotated and scaled.
    Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return Rotation().Inverse() * world; }
    Vector3 TransformVector(Vector3 local) const;
    Vector3 InverseTransformVector(Vector3 world) const;

    void Translate(Vector3 delta, bool worldSpace = false);
    void Rotate(Vector3 eulerDegrees, bool worldSpace = false);
    // Turns so that the forward axis points at `target`.
    void LookAt(Vector3 target, Vector3 up = Vector3::Up());

    Transform* Parent() const { return parent_; }
    // Re-parents; keeps the world pose when `keepWorldPose` is true. Refuses
    // (returns false) a parent inside this transform's own subtree.
    bool SetParent(Transform* parent, bool keepWorldPose = true);
    Transform& Root();
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* Child(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    int SiblingIndex() const;
    // A direct child by name, or a descendant by a slash-separated path of
    // names ("Body/Head/Eyes"); null when nothing matches.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;

private:
    friend class SceneObject;
    friend class Scene;
    friend class World;
    void DetachFromParent();
    // Reports this transform and the watched ones below it as changed.
    void MarkChanged();
    // Only this one (a layer is not inherited).
    void MarkSelfChanged();
    void AddWatchedBelow(int delta);

    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    TransformWatcher* watcher_ = nullptr;
    int watchCount_ = 0;
    // Watches on this transform and all below it; marking skips subtrees
    // nobody watches.
    int watchedBelow_ = 0;
    bool changePending_ = false;
};

}  // namespace fps
