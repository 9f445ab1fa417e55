/*
 * Works out which colliders overlap trigger volumes and records the changes since the previous run
 * as enter and exit entries. DetectTriggers tests each trigger's object through TriggerCallback,
 * which filters the hits and writes id pairs to nextContacts. The sorted result is merged against
 * contacts, so both lists have to be in order. Ignored pairs are kept by id for these tests, and
 * RefreshIgnores carries them over to the Bullet objects for the simulation.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

namespace fps {

// Relies on the list being sorted and on pairs stored with the smaller id first, so asking for (9,
// 4) searches for (4, 9).
bool PhysicsWorld::Impl::Ignored(std::uint64_t a, std::uint64_t b) const {
    if (ignored.empty()) return false;
    return std::binary_search(
        ignored.begin(), ignored.end(),
        std::pair<std::uint64_t, std::uint64_t>(std::min(a, b), std::max(a, b)));
}

namespace {
btCollisionObject* BulletObjectOf(const ColliderProxy& p) {
    if (p.role == ProxyRole::BodyChild) return p.body ? p.body->body : nullptr;
    return p.object;
}
}  // namespace

// Clears everything and applies it anew. Several collider pairs can share one pair of Bullet
// objects, so lifting a single flag could undo an ignore that another pair still needs.
void PhysicsWorld::Impl::RefreshIgnores() {
    for (auto& [a, b] : appliedIgnores) {
        a->setIgnoreCollisionCheck(b, false);
        b->setIgnoreCollisionCheck(a, false);
    }
    appliedIgnores.clear();
    for (auto& [ia, ib] : ignored) {
        auto fa = byId.find(ia), fb = byId.find(ib);
        // Pairs with an unregistered collider are passed over but stay in the list, so a later
        // refresh can apply them.
        if (fa == byId.end() || fb == byId.end()) continue;
        btCollisionObject* a = BulletObjectOf(*fa->second);
        btCollisionObject* b = BulletObjectOf(*fb->second);
        // Two colliders of one body resolve to the same object, which has no pair to switch off.
        if (!a || !b || a == b) continue;
        // Object level: Bullet decides per pair of objects, so ignoring one
        // child of a compound ignores the whole body for the simulation.
        a->setIgnoreCollisionCheck(b, true);
        b->setIgnoreCollisionCheck(a, true);
        appliedIgnores.emplace_back(a, b);
        // A pair already in contact keeps its manifold until the pair goes.
        if (a->getBroadphaseHandle() && b->getBroadphaseHandle())
            broadphase.getOverlappingPairCache()->removeOverlappingPair(
                a->getBroadphaseHandle(), b->getBroadphaseHandle(), &dispatcher);
    }
}

void PhysicsWorld::Impl::DropContacts(std::uint64_t id) {
    // No exit is recorded for the dropped pairs. Erasing keeps the rest sorted, as the merge in
    // DetectTriggers requires.
    std::erase_if(contacts, [id](const Pair& p) { return p.trigger == id || p.other == id; });
}

namespace {

bool IsStaticRole(const ColliderProxy& p) {
    return p.role == ProxyRole::Static;
}

// Finds what overlaps one trigger volume.
struct TriggerCallback : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl& m;
    const ColliderProxy& trigger;
    std::uint32_t collides;
    std::vector<PhysicsWorld::Impl::Pair>& out;

    TriggerCallback(const PhysicsWorld::Impl& world, const ColliderProxy& t, std::uint32_t mask,
                    std::vector<PhysicsWorld::Impl::Pair>& pairs)
        : m(world), trigger(t), collides(mask), out(pairs) {}

    // Only the other side's group is tested, not its mask. Triggers carry a mask of 0, so a check
    // in both directions would hide them from each other.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == trigger.object) return false;
        if ((static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & collides) == 0) {
            // Bodies without solid children have no group; they never count.
            return false;
        }
        // Two static shapes never meet: one side has to move.
        if (IsStaticRole(trigger) && o->getUserIndex() == detail::kColliderObject &&
            IsStaticRole(*static_cast<const ColliderProxy*>(o->getUserPointer())))
            return false;
        return true;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        // Bullet also reports points that are near but still apart; a distance of exactly 0 counts
        // as touching.
        if (cp.getDistance() > 0) return 0;
        // The trigger can arrive on either side, so the other object and its child index are
        // picked together.
        bool firstIsTrigger = w0->getCollisionObject() == trigger.object;
        const btCollisionObject* o =
            firstIsTrigger ? w1->getCollisionObject() : w0->getCollisionObject();
        ColliderProxy* other = m.Resolve(o, firstIsTrigger ? index1 : index0);
        if (!other || other == &trigger || !other->collider->IsLive()) return 0;
        if (IsStaticRole(trigger) && IsStaticRole(*other)) return 0;
        if (&other->collider->Owner() == &trigger.collider->Owner()) return 0;
        if (other->body && other->body == trigger.body) return 0;
        // The earlier group test covers the whole object; this one checks the layer of the single
        // child that was hit.
        if ((collides & static_cast<std::uint32_t>(LayerBit(other->layer))) == 0) return 0;
        if (m.Ignored(trigger.id, other->id)) return 0;
        // Two triggers find each other twice, once from each side. Ordering the ids makes both
        // finds equal, so 7 and 3 give {3, 7} each time; otherwise the trigger's id comes first.
        PhysicsWorld::Impl::Pair pair =
            other->trigger ? PhysicsWorld::Impl::Pair{std::min(trigger.id, other->id),
                                                      std::max(trigger.id, other->id)}
                           : PhysicsWorld::Impl::Pair{trigger.id, other->id};
        // Several contact points of one overlap tend to arrive in a row, so this drops most
        // repeats cheaply and the unique pass removes the others.
        if (out.empty() || out.back() != pair) out.push_back(pair);
        return 0;
    }
};

}  // namespace

void PhysicsWorld::Impl::DetectTriggers() {
    nextContacts.clear();
    for (auto& pp : colliders) {
        ColliderProxy& p = *pp;
        if (!p.trigger || !p.object) continue;
        // The layer row is read directly because MaskOf returns 0 for a trigger.
        TriggerCallback cb(*this, p, layerCollision[p.layer & 31], nextContacts);
        dynamics.contactTest(p.object, cb);
    }
    std::sort(nextContacts.begin(), nextContacts.end());
    nextContacts.erase(std::unique(nextContacts.begin(), nextContacts.end()), nextContacts.end());
    // New pairs are entries, pairs that went away are exits; a pair that
    // went away may enter again later.
    auto record = [this](const Pair& pr, bool exit) {
        auto ft = byId.find(pr.trigger), fo = byId.find(pr.other);
        if (ft != byId.end() && fo != byId.end())
            entries.push_back(
                {Ref<Collider>(ft->second->collider), Ref<Collider>(fo->second->collider), exit});
    };
    std::size_t i = 0, j = 0;
    // With old pairs {1,2}, {1,5} and new pairs {1,5}, {2,3}, the merge records an exit for {1,2},
    // steps over {1,5} and records an entry for {2,3}.
    while (i < nextContacts.size() || j < contacts.size()) {
        if (i == nextContacts.size() || (j < contacts.size() && contacts[j] < nextContacts[i])) {
            record(contacts[j++], true);
        } else if (j < contacts.size() && contacts[j] == nextContacts[i]) {
            ++i;
            ++j;
        } else {
            record(nextContacts[i++], false);
        }
    }
    contacts.swap(nextContacts);
}

}  // namespace fps
