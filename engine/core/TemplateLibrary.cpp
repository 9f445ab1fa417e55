/*
 * Builds object trees from JSON on first request and keeps them in a dormant scene as the
 * originals for copies. TryGet answers from roots_ or failed_ before touching the disk, so a name
 * that has loaded or failed is not read again. Get adds the logging on top.
 */
#include "engine/core/TemplateLibrary.h"

#include <nlohmann/json.hpp>

#include "engine/core/BuildList.h"
#include "engine/core/JsonFile.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace fps {

namespace {
constexpr int kMaxTemplateNesting = 32;
}  // namespace

TemplateLibrary::TemplateLibrary(World& world)
    : world_(world), dormant_(std::make_unique<Scene>(world, "Templates", SceneState::Dormant)) {}

TemplateLibrary::~TemplateLibrary() = default;

SceneObject* TemplateLibrary::Get(std::string_view name) {
    // Asked before TryGet, which records a new failure itself; asked afterwards, even a first
    // failure would look known and go unlogged.
    bool knownFailure = failed_.count(name) > 0;
    LoadError e;
    SceneObject* root = TryGet(name, e);
    if (!root && !knownFailure) Log::Error("template '" + std::string(name) + "': " + e.Message());
    return root;
}

SceneObject* TemplateLibrary::TryGet(std::string_view name, LoadError& error) {
    if (auto it = roots_.find(name); it != roots_.end()) return it->second;
    if (auto it = failed_.find(name); it != failed_.end()) {
        error = {std::string(name), "", it->second};
        return nullptr;
    }
    std::string path = world_.ContentRoot() + "/templates/" + std::string(name) + ".json";
    auto fail = [&](LoadError e) -> SceneObject* {
        error = e;
        failed_[std::string(name)] = e.Message();
        return nullptr;
    };
    if (!IsSafeContentPath(name)) return fail({std::string(name), "", "not a valid template name"});
    // Counts the builds now in progress: the outermost enters at 0, the 32nd at 31, and a 33rd
    // inside them is refused.
    if (loadingDepth_ >= kMaxTemplateNesting)
        return fail({path, "", "templates nest too deeply (a template that contains itself?)"});
    nlohmann::json j;
    LoadError e;
    if (!ReadJsonFile(path, j, e)) return fail(e);

    // Build into a scratch scene so a failed build leaves nothing behind.
    Scene scratch(world_, "TemplateBuild", SceneState::Dormant);
    LoadContext ctx(path);
    SceneLoader loader(world_, scratch, ctx);
    ++loadingDepth_;
    SceneObject* root = loader.BuildObject(j, nullptr);
    bool ok = root && loader.Finish();
    --loadingDepth_;
    if (!ok) return fail(ctx.Error());
    // Only the owning pointers move, so root and the links between objects stay valid. scene_ must
    // be repointed because scratch ends with this call.
    for (auto& o : scratch.objects_) {
        o->scene_ = dormant_.get();
        dormant_->objects_.push_back(std::move(o));
    }
    scratch.objects_.clear();
    roots_[std::string(name)] = root;
    return root;
}

SceneObject& TemplateLibrary::Create(std::string name) {
    // The name is copied here and moved only on the next line. Since roots_ is searched before
    // failed_, a name that failed to load is found from now on.
    SceneObject& root = world_.NewObject(*dormant_, name, nullptr);
    roots_[std::move(name)] = &root;
    return root;
}

}  // namespace fps
