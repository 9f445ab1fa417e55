/*
 * Implements the object that owns components: attaching them, working out its active state through
 * its parents, and passing named messages to them. The hierarchy lives in the Transform, so Parent
 * and Find ask it and map the result back to its owner. Components enter through AttachComponent,
 * which sets their owner, type and hooks before telling the world.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace fps {

SceneObject::SceneObject(World& world, Scene* scene, std::string name)
    : world_(&world), scene_(scene), name_(std::move(name)) {
    SetType(&Register<SceneObject>());
    auto t = std::make_unique<Transform>();
    // Stored before the transform is attached, so the object already has it when the world is
    // notified. The address survives the move, as only ownership changes hands.
    transform_ = t.get();
    AttachComponent(std::move(t), &Register<Transform>());
}

SceneObject::~SceneObject() {
    // Children are owned by the scene too; only unlink here.
    transform_->DetachFromParent();
    // The body runs before components_ is destroyed, so transform_ is still valid here.
    for (Transform* c : transform_->children_)
        c->parent_ = nullptr;
    transform_->children_.clear();
}

// One inactive ancestor is enough to make the object inactive, whatever its own flag says.
bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->Parent())
        if (!o->activeSelf_) return false;
    return true;
}

// Staging counts as dormant too, as does having no scene.
bool SceneObject::Dormant() const {
    return !scene_ || scene_->State() != SceneState::Loaded;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Taken before the flag changes, so the world can compare old and new state. Under an inactive
    // parent both are false.
    bool was = ActiveInHierarchy();
    activeSelf_ = active;
    if (IsLive()) world_->ObjectActiveChanged(*this, was);
}

SceneObject* SceneObject::Parent() const {
    Transform* p = transform_->Parent();
    return p ? &p->Owner() : nullptr;
}

SceneObject* SceneObject::Find(std::string_view path) const {
    Transform* t = transform_->Find(path);
    return t ? &t->Owner() : nullptr;
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
    if (!type.addComponent) return nullptr;
    return type.addComponent(*this);
}

Component* SceneObject::AdoptComponent(std::unique_ptr<Component> c, const TypeInfo* type) {
    Component* raw = c.get();
    return AttachComponent(std::move(c), type) ? raw : nullptr;
}

// Accepts a scene object or a component, which stands for its owner; null or another kind of
// object gives null.
Component* detail::FirstComponentWhere(Object* o, bool (*pred)(const Component*)) {
    SceneObject* so = dynamic_cast<SceneObject*>(o);
    if (!so)
        if (auto* c = dynamic_cast<Component*>(o)) so = &c->Owner();
    if (!so) return nullptr;
    for (const auto& c : so->Components())
        if (c->IsLive() && pred(c.get())) return c.get();
    return nullptr;
}

Component* detail::AttachNewComponent(SceneObject& owner, Component* c, const TypeInfo* type) {
    return owner.AdoptComponent(std::unique_ptr<Component>(c), type);
}

bool SceneObject::AttachComponent(std::unique_ptr<Component> c, const TypeInfo* type) {
    if (!IsLive()) {
        Log::Error("cannot add " + (type ? type->name : std::string("a component")) + " to '" +
                   name_ + "': the object is being destroyed");
        return false;
    }
    Component* raw = c.get();
    raw->owner_ = this;
    raw->SetType(type);
    // A component without type information gets all eight low hook bits, since there is no mask to
    // narrow them.
    raw->hooks_ = type ? type->hookMask : 0xFF;
    components_.push_back(std::move(c));
    world_->ComponentAttached(*raw);
    return true;
}

int SceneObject::SendHere(std::string_view operation, const Value& arg) {
    int receivers = 0;
    // By index: a receiver may add components.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        // The component itself stays put when the vector grows, so this pointer outlasts additions
        // made by the receiver.
        Component* c = components_[i].get();
        if (!c->IsLive() || !c->Type()) continue;
        const OperationInfo* op = c->Type()->FindOperation(operation);
        if (!op) continue;
        // The operation may be declared on a base type, so the pointer is converted to that type
        // first. A wrong argument kind is logged and not counted as a receiver.
        if (!op->invoke(op->declaringType->fromObject(c), arg)) {
            Log::Error(
                "message '" + std::string(operation) + "' to " + name_ + ": " + c->Type()->name +
                " takes " +
                (op->argKind == ValueKind::None ? "no argument" : ValueKindName(op->argKind)) +
                ", not " + ValueKindName(KindOf(arg)));
            continue;
        }
        ++receivers;
    }
    return receivers;
}

int SceneObject::Send(std::string_view operation, const Value& arg, SendMode mode) {
    // An inactive object receives nothing, which RequireReceiver then reports as having no
    // receiver.
    int n = IsLive() && ActiveInHierarchy() ? SendHere(operation, arg) : 0;
    if (n == 0 && mode == SendMode::RequireReceiver)
        Log::Error("message '" + std::string(operation) + "' has no receiver on " + name_);
    return n;
}

int SceneObject::SendUpwards(std::string_view operation, const Value& arg, SendMode mode) {
    int n = 0;
    // An inactive object is skipped without ending the walk, so its active parent still gets the
    // message.
    for (SceneObject* o = this; o; o = o->Parent())
        if (o->IsLive() && o->ActiveInHierarchy()) n += o->SendHere(operation, arg);
    if (n == 0 && mode == SendMode::RequireReceiver)
        Log::Error("message '" + std::string(operation) + "' has no receiver on " + name_ +
                   " or its parents");
    return n;
}

}  // namespace fps
