/*
 * Works out world poses by walking up the parent chain and reports changes down to watched
 * transforms. Only the local position, rotation and scale are stored, so world getters recurse to
 * the root on each call and world setters first convert into the parent's space. MarkChanged
 * relies on watchedBelow_ to know where to descend, so watching and re-parenting must keep that
 * count right in all ancestors. A pending transform is not reported again until its flag is
 * cleared.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace fps {

void Transform::Reflect(TypeBuilder<Transform>&) {}

Vector3 Transform::Position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quaternion Transform::Rotation() const {
    return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

Vector3 Transform::LossyScale() const {
    return parent_ ? Vector3::Scale(parent_->LossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkChanged();
}

void Transform::SetRotation(Quaternion r) {
    r = r.Normalized();
    // World rotation is parent * local, so local is parent^-1 * world. Normalizing again keeps
    // rounding errors from building up.
    localRotation_ = parent_ ? (parent_->Rotation().Inverse() * r).Normalized() : r;
    MarkChanged();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion r) {
    SetPosition(p);
    SetRotation(r);
}

Matrix4x4 Transform::LocalToWorld() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->LocalToWorld() * local : local;
}

Matrix4x4 Transform::WorldToLocal() const {
    // Inverse of T*R*S, applied parent-last: S^-1 * R^-1 * T^-1 * parent^-1.
    Matrix4x4 inv;
    // An axis scaled to zero has no inverse; it gets 0 instead of a division by zero. Scale (2, 0,
    // 4) gives (0.5, 0, 0.25).
    Vector3 s{localScale_.x != 0 ? 1 / localScale_.x : 0,
              localScale_.y != 0 ? 1 / localScale_.y : 0,
              localScale_.z != 0 ? 1 / localScale_.z : 0};
    Quaternion ri = localRotation_.Inverse();
    Matrix4x4 sm = Matrix4x4::TRS({}, Quaternion::Identity(), s);
    Matrix4x4 rm = Matrix4x4::TRS({}, ri, Vector3::One());
    Matrix4x4 tm = Matrix4x4::TRS(-localPosition_, Quaternion::Identity(), Vector3::One());
    inv = sm * rm * tm;
    return parent_ ? inv * parent_->WorldToLocal() : inv;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    // Scale, then rotate, then move, and the parent does the same with the result. With scale 2,
    // no rotation and position (5, 0, 0), local (1, 0, 0) becomes (7, 0, 0).
    Vector3 p = localRotation_ * Vector3::Scale(local, localScale_) + localPosition_;
    return parent_ ? parent_->TransformPoint(p) : p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    // Undoes TransformPoint in reverse, so the outermost ancestor comes off first and this
    // transform's own scale last.
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    p = localRotation_.Inverse() * (p - localPosition_);
    return {localScale_.x != 0 ? p.x / localScale_.x : 0,
            localScale_.y != 0 ? p.y / localScale_.y : 0,
            localScale_.z != 0 ? p.z / localScale_.z : 0};
}

Vector3 Transform::TransformVector(Vector3 local) const {
    Vector3 v = localRotation_ * Vector3::Scale(local, localScale_);
    return parent_ ? parent_->TransformVector(v) : v;
}

Vector3 Transform::InverseTransformVector(Vector3 world) const {
    Vector3 v = parent_ ? parent_->InverseTransformVector(world) : world;
    v = localRotation_.Inverse() * v;
    return {localScale_.x != 0 ? v.x / localScale_.x : 0,
            localScale_.y != 0 ? v.y / localScale_.y : 0,
            localScale_.z != 0 ? v.z / localScale_.z : 0};
}

void Transform::Translate(Vector3 delta, bool worldSpace) {
    // A local delta is turned but not scaled, so its length is in world units whatever the scale
    // of the object or its parents.
    SetPosition(Position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(Vector3 e, bool worldSpace) {
    Quaternion q = Quaternion::Euler(e);
    if (worldSpace)
        SetRotation(q * Rotation());
    else {
        // Multiplying on the right turns about the object's own axes; the world case above
        // multiplies on the left.
        localRotation_ = (localRotation_ * q).Normalized();
        MarkChanged();
    }
}

void Transform::LookAt(Vector3 target, Vector3 up) {
    Vector3 d = target - Position();
    // A target closer than about 1e-6 units gives no usable direction, so the rotation stays as it
    // is.
    if (d.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, up));
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // Starts at this transform itself, so it counts as its own child; SetParent needs that to
    // refuse a transform as its own parent.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

bool Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return true;
    if (parent && parent->IsChildOf(*this)) return false;
    // The world pose has to be read before unlinking, while the old parent chain still contributes
    // to it.
    Vector3 p = Position();
    Quaternion r = Rotation();
    Vector3 s = LossyScale();
    DetachFromParent();
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        // The whole subtree's watches join the new ancestors' counts; DetachFromParent has already
        // taken them off the old ones.
        if (watchedBelow_ > 0) parent_->AddWatchedBelow(watchedBelow_);
    }
    MarkChanged();
    if (keepWorldPose) {
        SetPosition(p);
        SetRotation(r);
        Vector3 ps = parent_ ? parent_->LossyScale() : Vector3::One();
        // Divides out the new parent's world scale: a world scale of 6 under a parent of 3 becomes
        // 2 locally. A zero parent axis takes the world value unchanged.
        localScale_ = {ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y,
                       ps.z != 0 ? s.z / ps.z : s.z};
    }
    return true;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    // Must come before parent_ is cleared, since the walk up begins there.
    if (watchedBelow_ > 0) parent_->AddWatchedBelow(-watchedBelow_);
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    MarkChanged();
}

void Transform::Watch(TransformWatcher& watcher) {
    // Set before MarkSelfChanged, which calls the watcher at once unless a change is already
    // pending.
    watcher_ = &watcher;
    ++watchCount_;
    AddWatchedBelow(1);
    MarkSelfChanged();
}

void Transform::Unwatch() {
    if (watchCount_ <= 0) return;
    --watchCount_;
    AddWatchedBelow(-1);
    // With the last watch gone the pending flag goes too; left set, it would keep a later Watch
    // from reporting.
    if (watchCount_ == 0) {
        watcher_ = nullptr;
        changePending_ = false;
    }
}

void Transform::DropWatches() {
    if (watchCount_ == 0) return;
    // Takes off only the watches held on this transform; those on descendants remain in the count.
    AddWatchedBelow(-watchCount_);
    watchCount_ = 0;
    watcher_ = nullptr;
    changePending_ = false;
}

void Transform::AddWatchedBelow(int delta) {
    for (Transform* t = this; t; t = t->parent_)
        t->watchedBelow_ += delta;
}

void Transform::MarkSelfChanged() {
    if (watchCount_ == 0 || changePending_) return;
    changePending_ = true;
    watcher_->TransformChanged(*this);
}

void Transform::MarkChanged() {
    // A dying subtree is unlinked piece by piece; nobody looks at it again.
    if (watchedBelow_ == 0 || !IsLive()) return;
    if (watchCount_ > 0) {
        // Everything watched below was marked with it and is still pending.
        if (changePending_) return;
        // Raised before the call, so a watcher that causes another change here is not called again
        // for it.
        changePending_ = true;
        watcher_->TransformChanged(*this);
    }
    // An unwatched transform still passes the change on, because its children's world poses depend
    // on it.
    for (Transform* c : children_)
        c->MarkChanged();
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

Transform* Transform::Child(int index) const {
    return index >= 0 && index < ChildCount() ? children_[static_cast<std::size_t>(index)]
                                              : nullptr;
}

int Transform::SiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        // "Body/Head" yields "Body" now and leaves "Head" for the next turn. A single trailing
        // slash leaves nothing and is ignored.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->IsLive() && c->Owner().Name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    // An empty path never leaves this transform and gives null, not the transform itself.
    return at == this ? nullptr : const_cast<Transform*>(at);
}

}  // namespace fps
