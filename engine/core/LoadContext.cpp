/*
 * Tracks a reader's position in a content file, keeps the first error, and holds object references
 * until they can be resolved. Push and Pop must balance, because Fail, WarnAt and DeferObjectRef
 * take their location from the current path. Templates and assets are fetched through the current
 * World, and their load errors are wrapped into this file's error.
 */
#include "engine/core/LoadContext.h"

#include "engine/core/Asset.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Log.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/World.h"

namespace fps {

std::string LoadError::Message() const {
    std::string m = file;
    // A pointer gives "a.json: at /hp: reason", a line and column "a.json:3:7: reason", and an
    // empty place "a.json: reason".
    if (!where.empty()) m += where[0] == '/' ? ": at " + where : ":" + where;
    m += ": " + reason;
    return m;
}

void LoadContext::Push(std::string_view key) {
    path_.push_back(PointerToken(key));
}

void LoadContext::Push(std::size_t index) {
    path_.push_back(std::to_string(index));
}

std::string LoadContext::Pointer() const {
    if (path_.empty()) return "/";
    std::string p;
    for (const auto& t : path_)
        p += "/" + t;
    return p;
}

bool LoadContext::Fail(std::string reason) {
    if (!failed_) {
        failed_ = true;
        error_ = {file_, Pointer(), std::move(reason)};
    }
    return false;
}

bool LoadContext::FailAt(std::string_view field, std::string reason) {
    Push(field);
    // Fail reads the path, so the field must be on it during the call; Pop then restores the
    // caller's position.
    Fail(std::move(reason));
    Pop();
    return false;
}

void LoadContext::WarnAt(std::string_view field, const std::string& reason) const {
    // At the root Pointer() returns "/", which is dropped below so the result is "/hp" and not
    // "//hp".
    std::string where = Pointer();
    where = (where == "/" ? "" : where) + "/" + PointerToken(field);
    Log::Warning(LoadError{file_, where, reason}.Message());
}

bool LoadContext::DeferObjectRef(const std::string& id, std::function<bool(Object*)> assign,
                                 const char* wanted) {
    if (!allowObjectRefs_)
        return Fail("a reference to scene object " + QuoteForMessage(id) +
                    " is not allowed in this file");
    // The pointer is stored now because the path will have moved on when the reference is
    // resolved.
    pending_.push_back({id, std::move(assign), wanted, Pointer()});
    return true;
}

bool LoadContext::ResolveDeferred(const std::function<Object*(const std::string&)>& lookup) {
    for (auto& p : pending_) {
        Object* target = lookup(p.id);
        std::string reason;
        if (!target)
            reason = "no object or component with id " + QuoteForMessage(p.id);
        else if (!p.assign(target))
            reason = QuoteForMessage(p.id) + " is not a " + p.wanted + " of the wanted type";
        if (!reason.empty()) {
            if (!failed_) {
                failed_ = true;
                error_ = {file_, p.pointer, reason};
            }
            // References assigned before the failing one stay assigned, and the list is kept.
            return false;
        }
    }
    pending_.clear();
    return true;
}

SceneObject* LoadContext::TemplateRoot(const std::string& name) {
    World* w = World::CurrentOrNull();
    if (!w) return nullptr;
    LoadError e;
    SceneObject* root = w->Templates().TryGet(name, e);
    if (!root)
        Fail("template " + QuoteForMessage(name) + " could not be loaded (" + e.Message() + ")");
    return root;
}

Object* LoadContext::LoadAsset(const std::string& path) {
    World* w = World::CurrentOrNull();
    if (!w) return nullptr;
    LoadError e;
    Asset* a = w->Assets().TryLoad(path, nullptr, e);
    if (!a) Fail("asset " + QuoteForMessage(path) + " could not be loaded (" + e.Message() + ")");
    return a;
}

}  // namespace fps
