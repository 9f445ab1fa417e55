#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fps {

class Object;
class SceneObject;
class TypeInfo;

// One content error: the file, the place in it (a JSON pointer, or line and
// column for text that is not JSON) and the reason.
struct LoadError {
    std::string file;
    std::string where;
    std::string reason;
    std::string Message() const;
};

// The state of reading one content file: where the reader is (as a JSON
// pointer), the first error met, and the object references that wait until
// every object of the file exists.
class LoadContext {
public:
    explicit LoadContext(std::string file) : file_(std::move(file)) {}
    virtual ~LoadContext() = default;

    const std::string& File() const { return file_; }
    void Push(std::string_view key);
    void Push(std::size_t index);
    void Pop() { path_.pop_back(); }
    std::string Pointer() const;

    // Records the first error, at the current position; returns false.
    bool Fail(std::string reason);
    // Validation steps: fails at the field `field` of the value being read;
    // or logs a warning there (for values clamped to their range).
    bool FailAt(std::string_view field, std::string reason);
    void WarnAt(std::string_view field, const std::string& reason) const;
    bool Failed() const { return failed_; }
    const LoadError& Error() const { return error_; }

    // A reference to an object of this file by its id, assigned once the
    // whole file is built. `assign` returns false when the target has the
    // wrong kind (`wanted` names the kind for the error).
    bool DeferObjectRef(const std::string& id, std::function<bool(Object*)> assign,
                        const char* wanted);
    // Resolves every deferred reference through `lookup`; fails on the first
    // id that names nothing or the wrong kind.
    bool ResolveDeferred(const std::function<Object*(const std::string&)>& lookup);
    // Whether this file may hold references to scene objects.
    void AllowObjectRefs(bool allow) { allowObjectRefs_ = allow; }

    // The dormant root of a named object template, loading it on first use.
    virtual SceneObject* TemplateRoot(const std::string& name);
    // A data asset by path, loading it on first use.
    virtual Object* LoadAsset(const std::string& path);

private:
    struct Pending {
        std::string id;
        std::function<bool(Object*)> assign;
        const char* wanted;
        std::string pointer;
    };
    std::string file_;
    std::vector<std::string> path_;
    bool failed_ = false;
    bool allowObjectRefs_ = true;
    LoadError error_;
    std::vector<Pending> pending_;
};

}  // namespace fps
