/*
 * Turns a shot's hit into a visible mark. InstantiateDecal passes the hit to the scene's manager,
 * which takes the next slot of its ring, picks the surface entry by the hit object's tag and lets
 * the mark dress, place and scale itself. The ring is built once by Init, at start or at the first
 * hit that finds it missing. Load-time validation keeps the indices and ranges that the lookups
 * later use unchecked.
 */
#include "fpskit/decals/kx_BulletDecalManager.h"

#include <algorithm>

#include "engine/core/LoadContext.h"
#include "engine/core/Random.h"
#include "engine/core/SceneInstance.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "fpskit/decals/kx_BulletDecalBase.h"
#include "fpskit/decals/kx_BulletDecalList.h"

using fps::Quaternion;
using fps::Vector3;

void kx_DecalMaterial::Reflect(fps::TypeBuilder<kx_DecalMaterial>& b) {
    b.Field("color", &kx_DecalMaterial::color).Field("texture", &kx_DecalMaterial::texture);
}

void kx_BulletDecalList::SurfaceDecal::Reflect(fps::TypeBuilder<SurfaceDecal>& b) {
    b.Field("SurfaceTag", &SurfaceDecal::SurfaceTag)
        .Field("DecalMaterials", &SurfaceDecal::DecalMaterials)
        .Field("SizeRange", &SurfaceDecal::SizeRange);
}

void kx_BulletDecalList::Reflect(fps::TypeBuilder<kx_BulletDecalList>& b) {
    b.Field("genericSurfaceId", &kx_BulletDecalList::genericSurfaceId)
        .Field("surfaceDecals", &kx_BulletDecalList::surfaceDecals)
        .Validate([](kx_BulletDecalList& l, fps::LoadContext& ctx) {
            // Also rejects an empty surface list, since index 0 is already >= size 0;
            // GetDecalForSurface relies on this for its fallback.
            if (l.genericSurfaceId < 0 ||
                l.genericSurfaceId >= static_cast<int>(l.surfaceDecals.size()))
                return ctx.FailAt("genericSurfaceId",
                                  "the generic surface is an index of surfaceDecals");
            // Written as !(x > 0) so that a NaN low bound fails too.
            for (const auto& s : l.surfaceDecals)
                if (!(s.SizeRange.x > 0) || s.SizeRange.y < s.SizeRange.x)
                    return ctx.FailAt(
                        "surfaceDecals",
                        "surface '" + s.SurfaceTag + "': a size range is low > 0, high >= low");
            return true;
        });
}

const kx_DecalMaterial* kx_BulletDecalList::SurfaceDecal::GetMaterial() const {
    if (DecalMaterials.empty()) return nullptr;
    int i = fps::Random::Range(0, static_cast<int>(DecalMaterials.size()));
    // Keeps the index valid whatever the draw does at its upper bound: with 3 materials, a 3 would
    // become 2.
    i = std::clamp(i, 0, static_cast<int>(DecalMaterials.size()) - 1);
    return &DecalMaterials[static_cast<std::size_t>(i)];
}

const kx_BulletDecalList::SurfaceDecal& kx_BulletDecalList::GetDecalForTag(
    const fps::Transform& trans) const {
    return GetDecalForSurface(trans.Owner().Tag());
}

const kx_BulletDecalList::SurfaceDecal& kx_BulletDecalList::GetDecalForSurface(
    std::string_view surfaceTag) const {
    // The first match wins, so a later entry with the same tag is never used.
    for (const auto& s : surfaceDecals)
        if (s.SurfaceTag == surfaceTag) return s;
    return surfaceDecals[static_cast<std::size_t>(genericSurfaceId)];
}

kx_BulletDecalManagerBase* kx_BulletDecalManagerBase::Instance() {
    return fps::SceneInstance<kx_BulletDecalManagerBase>::Get();
}

void kx_BulletDecalManagerBase::InstantiateDecal(const fps::RaycastHit& raycastHit) {
    if (auto* m = Instance()) m->InstanceDecal(raycastHit);
}

void kx_BulletDecalManagerBase::Reflect(fps::TypeBuilder<kx_BulletDecalManagerBase>&) {}

void kx_BulletDecalManager::Reflect(fps::TypeBuilder<kx_BulletDecalManager>& b) {
    b.Field("maxDecalInstances", &kx_BulletDecalManager::maxDecalInstances)
        .Field("decalTemplate", &kx_BulletDecalManager::decalTemplate)
        .Field("decalList", &kx_BulletDecalManager::decalList)
        .Field("showDecals", &kx_BulletDecalManager::showDecals)
        .Validate([](kx_BulletDecalManager& m, fps::LoadContext& ctx) {
            // The value is both the ring's size and the divisor that wraps currentPool, so zero
            // must not get through.
            if (m.maxDecalInstances <= 0)
                return ctx.FailAt("maxDecalInstances", "a ring holds 1 mark or more");
            return true;
        });
}

void kx_BulletDecalManager::OnStart() {
    Init();
}

// Returns a parked mark, inactive and parented to the manager, or null when there is no template
// or its copy has no mark component.
kx_BulletDecalBase* kx_BulletDecalManager::MakeMark() {
    fps::SceneObject* t = decalTemplate.Get();
    if (!t) return nullptr;
    fps::SceneObject& copy = GetWorld().Instantiate(*t);
    auto* mark = copy.GetComponent<kx_BulletDecalBase>();
    if (mark) mark->Init(&GetTransform());
    return mark;
}

void kx_BulletDecalManager::Init() {
    // Does nothing once the ring exists. InstanceDecal calls it too, because marks may have been
    // switched off at start and on later.
    if (m_ringMade || !showDecals || maxDecalInstances <= 0) return;
    // Taken from the template so that each placement scales from the same base and a reused mark
    // does not grow or shrink over time.
    if (fps::SceneObject* t = decalTemplate.Get()) decalBaseScale = t->GetTransform().LocalScale();
    decalPool.assign(static_cast<std::size_t>(maxDecalInstances), {});
    for (auto& slot : decalPool)
        slot.Reset(MakeMark());
    m_ringMade = true;
}

void kx_BulletDecalManager::InstanceDecal(const fps::RaycastHit& hit) {
    if (!hit.transform || !showDecals) return;
    Init();
    if (!m_ringMade || !decalList || decalList->surfaceDecals.empty()) return;
    // Starts at -1, so the first mark uses slot 0; with 100 slots, 99 wraps to 0 and replaces the
    // oldest. maxDecalInstances must stay as it was when the ring was made, or the index may leave
    // the pool.
    currentPool = (currentPool + 1) % maxDecalInstances;
    auto& slot = decalPool[static_cast<std::size_t>(currentPool)];
    // A mark goes with the object it sat on.
    if (!slot) slot.Reset(MakeMark());
    kx_BulletDecalBase* mark = slot.Get();
    if (!mark) return;
    const auto& surface = decalList->GetDecalForTag(*hit.transform);
    // The order matters: SetToHit stores the pending parent and SetScaleVariation attaches the
    // mark to it.
    mark->SetDecalMaterial(surface.GetMaterial())
        .SetToHit(hit, true)
        .SetScaleVariation(decalBaseScale, surface.SizeRange);
}

void kx_BulletDecalBase::Reflect(fps::TypeBuilder<kx_BulletDecalBase>&) {}

void kx_BulletDecal::Reflect(fps::TypeBuilder<kx_BulletDecal>& b) {
    b.Field("meshRender", &kx_BulletDecal::meshRender)
        .Operation("BackToOrigin", &kx_BulletDecal::BackToOrigin);
}

kx_BulletDecalBase& kx_BulletDecal::Init(fps::Transform* parent) {
    defaultParent.Reset(parent);
    GetTransform().SetParent(parent, true);
    Owner().SetActive(false);
    return *this;
}

kx_BulletDecalBase& kx_BulletDecal::SetDecalMaterial(const kx_DecalMaterial* mat) {
    // Wakes a mark that is still parked from Init or BackToOrigin; a reused one is normally active
    // already.
    if (!Owner().ActiveSelf()) Owner().SetActive(true);
    if (!meshRender) meshRender.Reset(GetComponent<fps::MeshRenderer>());
    // With a null material the mark keeps the colour and texture it had.
    if (auto* r = meshRender.Get(); r && mat) {
        r->SetColor(mat->color);
        // Only a new texture path costs a copy; marks of one surface share it.
        if (r->Texture() != mat->texture) r->SetTexture(mat->texture);
    }
    return *this;
}

kx_BulletDecalBase& kx_BulletDecal::SetToHit(const fps::RaycastHit& hit, bool asPendingParent) {
    fps::Transform& t = GetTransform();
    t.SetPosition(hit.point);
    // A zero normal gives no direction to look along, so up stands in. For a floor with normal (0,
    // 1, 0) the mark's forward axis becomes (0, -1, 0), into the surface.
    Vector3 n = hit.normal.SqrMagnitude() > 0 ? hit.normal : Vector3::Up();
    t.SetRotation(Quaternion::LookRotation(-n));
    // Attaching waits for SetScaleVariation, which needs the mark free of any parent while it sets
    // the scale.
    if (asPendingParent)
        pendingParent = hit.transform;
    else
        t.SetParent(hit.transform.Get(), true);
    return *this;
}

kx_BulletDecalBase& kx_BulletDecal::SetScaleVariation(Vector3 scaleBase, fps::Vector2 Range) {
    fps::Transform& t = GetTransform();
    fps::Transform* pending = pendingParent.Get();
    // Leaves the old parent first, so that no parent's scale multiplies the chosen size. A base of
    // 0.1 with range 0.9 to 1.2 gives a size between 0.09 and 0.12, whatever the mark sat on
    // before.
    if (pending) t.SetParent(nullptr, true);
    t.SetLocalScale(scaleBase * fps::Random::Range(Range.x, Range.y));
    if (pending) {
        t.SetParent(pending, true);
        pendingParent.Reset(nullptr);
    }
    return *this;
}

// Parks the mark but leaves it in its ring slot; the next placement there wakes it through
// SetDecalMaterial.
void kx_BulletDecal::BackToOrigin() {
    GetTransform().SetParent(defaultParent.Get(), true);
    Owner().SetActive(false);
}
