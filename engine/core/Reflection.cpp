/*
 * Holds the process-wide map of registered types and turns JSON content into field values of
 * objects and records. Type lookups walk from a type through its base chain. A content read finds
 * the field for a JSON key, calls the reader stored in its FieldInfo, and runs the validators once
 * the whole object has been read. That reader comes from a FieldCodec, which usually ends in one
 * of the Read functions here. Failures are reported through the LoadContext and passed up as
 * false, so reading stops at the first bad value. Copying fields and calling operations by name
 * use the same type records.
 */
#include "engine/core/Reflection.h"

#include <climits>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/JsonFile.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace fps {

namespace {
// The map is built on first use, so a type can be registered even while other statics are still
// being initialised. It does not own the records, which live in TypeOf<T>(). The transparent
// comparator lets Find look up a string_view without building a string.
std::map<std::string, TypeInfo*, std::less<>>& Types() {
    static std::map<std::string, TypeInfo*, std::less<>> types;
    return types;
}

std::string KindOfJson(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return "a number";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}
}  // namespace

const char* ValueKindName(ValueKind k) {
    switch (k) {
        case ValueKind::None:
            return "nothing";
        case ValueKind::Bool:
            return "bool";
        case ValueKind::Int:
            return "int";
        case ValueKind::Float:
            return "float";
        case ValueKind::String:
            return "string";
        case ValueKind::Vector3:
            return "Vector3";
        case ValueKind::Object:
            return "object";
        case ValueKind::Record:
            return "record";
    }
    // Reached only when k holds a value outside the cases above.
    return "?";
}

// Compares addresses, which works because TypeOf<T>() keeps one record per type. A type counts as
// its own kind.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

// The most derived type is searched first, so a field there hides a base field of the same name.
// The pointer goes into the type's vector and would dangle if fields were added later.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == field) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view op) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& o : t->operations)
            if (o.name == op) return &o;
    return nullptr;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : it->second;
}

// The name must already be set, since it is the key. A second record with the same name replaces
// the first.
void TypeRegistry::Add(TypeInfo* info) {
    Types()[info->name] = info;
}

// The result is in name order, because the map is sorted by name.
std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : Types())
        out.push_back(info);
    return out;
}

namespace detail {
// A non-empty name is also what makes a later Register<T>() return early, so it is set before the
// base and the fields are registered.
void RegisterTypeName(TypeInfo& info, const char* name) {
    info.name = name;
}

// Only logs. TypeBuilder::Field still adds the field, but with no isSet, so its Required() is
// false.
void RefuseRequired(const TypeInfo& type, const char* field) {
    Log::Error(type.name + "." + field +
               ": only references, lists and strings can be required fields");
}
}  // namespace detail

bool IsJsonNull(const nlohmann::json& j) {
    return j.is_null();
}

// Numbers are not taken as booleans: 0 or 1 fails, and out keeps its value.
bool ReadBool(const nlohmann::json& j, bool& out, LoadContext& ctx) {
    if (!j.is_boolean()) return ctx.Fail("expected a boolean, found " + KindOfJson(j));
    out = j.get<bool>();
    return true;
}

bool ReadInt(const nlohmann::json& j, int& out, LoadContext& ctx) {
    // True for signed and unsigned storage alike. The parser stores non-negative integers as
    // unsigned, so those are compared as uint64 first: 3000000000 exceeds INT_MAX and is refused
    // instead of wrapping.
    if (j.is_number_integer()) {
        if (j.is_number_unsigned()) {
            auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(INT_MAX)) return ctx.Fail("integer out of range");
            out = static_cast<int>(u);
            return true;
        }
        auto v = j.get<std::int64_t>();
        if (v < INT_MIN || v > INT_MAX) return ctx.Fail("integer out of range");
        out = static_cast<int>(v);
        return true;
    }
    // A number written with a decimal point or exponent is accepted when it is whole: 2.0 gives 2,
    // while 2.5 fails.
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (std::floor(d) != d) return ctx.Fail("expected an integer, found a fractional number");
        if (d < INT_MIN || d > INT_MAX) return ctx.Fail("integer out of range");
        out = static_cast<int>(d);
        return true;
    }
    return ctx.Fail("expected an integer, found " + KindOfJson(j));
}

bool ReadFloat(const nlohmann::json& j, float& out, LoadContext& ctx) {
    if (!j.is_number()) return ctx.Fail("expected a number, found " + KindOfJson(j));
    double d = j.get<double>();
    // The bound sits just below the largest float, about 3.4028e38, so the narrowing cast below
    // cannot overflow; 1e39 is refused.
    if (!std::isfinite(d) || std::fabs(d) > 3.4e38) return ctx.Fail("number out of range");
    out = static_cast<float>(d);
    return true;
}

bool ReadString(const nlohmann::json& j, std::string& out, LoadContext& ctx) {
    if (!j.is_string()) return ctx.Fail("expected a string, found " + KindOfJson(j));
    out = j.get<std::string>();
    return true;
}

// Accepts minCount to maxCount numbers, and out must have room for maxCount. On failure count is
// not set and out may be partly filled, so the callers here read into a local array.
bool ReadFloats(const nlohmann::json& j, float* out, int minCount, int maxCount, int& count,
                LoadContext& ctx) {
    auto want = [&] {
        return minCount == maxCount ? std::to_string(minCount)
                                    : std::to_string(minCount) + " to " + std::to_string(maxCount);
    };
    if (!j.is_array()) return ctx.Fail("expected an array of " + want() + " numbers");
    int n = static_cast<int>(j.size());
    if (n < minCount || n > maxCount)
        return ctx.Fail("expected " + want() + " numbers, found " + std::to_string(n));
    for (int i = 0; i < n; ++i) {
        // The index is on the context while the element is read, so a failure is reported at that
        // element. Pop runs before the early return to keep the two balanced.
        ctx.Push(static_cast<std::size_t>(i));
        bool ok = ReadFloat(j[static_cast<std::size_t>(i)], out[i], ctx);
        ctx.Pop();
        if (!ok) return false;
    }
    count = n;
    return true;
}

bool JsonArraySize(const nlohmann::json& j, std::size_t& size, LoadContext& ctx) {
    if (!j.is_array()) return ctx.Fail("expected an array, found " + KindOfJson(j));
    size = j.size();
    return true;
}

// The index is not checked; callers take the size from JsonArraySize first.
const nlohmann::json& JsonAt(const nlohmann::json& j, std::size_t i) {
    return j[i];
}

namespace {
// Reads {"field": value, ...} into the fields of `type`; `target` gives the
// address a field's reader works on.
bool ReadFields(const TypeInfo& type, const nlohmann::json& j, LoadContext& ctx,
                const std::function<void*(const FieldInfo&)>& target) {
    if (!j.is_object())
        return ctx.Fail("expected an object with the fields of " + type.name + ", found " +
                        KindOfJson(j));
    // nlohmann's default object iterates in key order, not in the order the content was written,
    // so a reader must not depend on another field having been read. Fields read before a failure
    // keep their new values.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = type.FindField(it.key());
        ctx.Push(it.key());
        bool ok = f ? f->read(target(*f), it.value(), ctx)
                    : ctx.Fail("unknown field " + QuoteForMessage(it.key()) + " of " + type.name);
        ctx.Pop();
        if (!ok) return false;
    }
    return true;
}

// Base types first, so a derived check may rely on its base's ranges.
bool RunValidators(const TypeInfo& type, LoadContext& ctx,
                   const std::function<void*(const TypeInfo&)>& target) {
    // The chain is collected from derived to base, then walked backwards. A check that returns
    // false without reporting anything gets the generic message, so a failure always has a reason.
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = &type; t; t = t->base)
        chain.push_back(t);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& check : (*it)->validators)
            if (!check(target(**it), ctx)) return ctx.Failed() ? false : ctx.Fail("is not valid");
    return true;
}
}  // namespace

// The enum codec calls this before assigning, so a refused value leaves the field as it was.
bool FailEnumValue(int value, LoadContext& ctx) {
    return ctx.Fail("enum value " + std::to_string(value) + " is not one of this field's values");
}

// The same address serves the whole base chain, which fits records because FPS_RECORD gives them
// no base. Validators are skipped when reading fails.
bool ReadRecordFields(const TypeInfo& type, void* self, const nlohmann::json& j, LoadContext& ctx) {
    return ReadFields(type, j, ctx, [self](const FieldInfo&) { return self; }) &&
           RunValidators(type, ctx, [self](const TypeInfo&) { return self; });
}

// Field readers cast self straight to the declaring type, so the Object pointer is first converted
// by that type's fromObject; a base may sit at a different address inside the object.
bool ReadObjectFields(const TypeInfo& type, Object& self, const nlohmann::json& j,
                      LoadContext& ctx) {
    return ReadFields(type, j, ctx,
                      [&self](const FieldInfo& f) { return f.declaringType->fromObject(&self); }) &&
           RunValidators(type, ctx, [&self](const TypeInfo& t) -> void* {
               return t.fromObject ? t.fromObject(&self) : nullptr;
           });
}

void CopyObjectFields(const TypeInfo& type, Object& dst, const Object& src,
                      const CopyContext& ctx) {
    for (const TypeInfo* t = &type; t; t = t->base) {
        if (!t->fromObject) continue;
        void* d = t->fromObject(&dst);
        // The const_cast is needed only because fromObject takes a non-const pointer; the source
        // is handed on as const.
        const void* s = t->fromObject(const_cast<Object*>(&src));
        for (const auto& f : t->fields)
            f.copy(d, s, ctx);
    }
}

bool ReadObjectRef(const nlohmann::json& j, LoadContext& ctx, std::function<bool(Object*)> assign,
                   const char* wanted) {
    // The id is resolved through the context, which takes over assign. The callbacks made by the
    // Ref codec hold the field's address, so the field must stay in place until they have run.
    if (j.is_string()) return ctx.DeferObjectRef(j.get<std::string>(), std::move(assign), wanted);
    // The object must hold the template key alone; with an extra key it falls through to the error
    // at the end. Null also fails here, because the Ref codec handles it before calling.
    if (j.is_object() && j.size() == 1 && j.contains("template") && j["template"].is_string()) {
        std::string name = j["template"].get<std::string>();
        SceneObject* root = ctx.TemplateRoot(name);
        if (!root)
            return ctx.Failed() ? false
                                : ctx.Fail("template " + QuoteForMessage(name) + " not found");
        // A component reference to a template takes the root's component.
        if (!assign(root))
            return ctx.Fail("template " + QuoteForMessage(name) + " has no " + wanted +
                            " of the wanted type");
        return true;
    }
    return ctx.Fail(std::string("expected a ") + wanted +
                    " reference (an id string, {\"template\": name} or null), found " +
                    KindOfJson(j));
}

// The context's own error is kept when loading failed; "not found" is added only if nothing was
// reported. The expected type may be unregistered and have an empty name, hence the fallback
// wording.
bool ReadAssetRef(const nlohmann::json& j, LoadContext& ctx, const TypeInfo* expected,
                  std::function<bool(Object*)> assign) {
    if (!j.is_string())
        return ctx.Fail("expected an asset path string or null, found " + KindOfJson(j));
    std::string path = j.get<std::string>();
    Object* a = ctx.LoadAsset(path);
    if (!a) return ctx.Failed() ? false : ctx.Fail("asset " + QuoteForMessage(path) + " not found");
    if (!assign(a))
        return ctx.Fail("asset " + QuoteForMessage(path) + " is not a " +
                        (expected && !expected->name.empty() ? expected->name : "wanted type"));
    return true;
}

bool FieldCodec<Color>::Read(const nlohmann::json& j, Color& v, LoadContext& c) {
    float f[4] = {1, 1, 1, 1};
    int n = 0;
    if (!ReadFloats(j, f, 3, 4, n, c)) return false;
    // Three numbers give an opaque colour: [0.2, 0.4, 0.6] reads with alpha 1.
    v = {f[0], f[1], f[2], n == 4 ? f[3] : 1.0f};
    return true;
}

bool FieldCodec<Quaternion>::Read(const nlohmann::json& j, Quaternion& v, LoadContext& c) {
    float f[4] = {0, 0, 0, 1};
    int n = 0;
    if (!ReadFloats(j, f, 3, 4, n, c)) return false;
    if (n == 3) {
        v = Quaternion::Euler(f[0], f[1], f[2]);
    } else {
        Quaternion q{f[0], f[1], f[2], f[3]};
        // Dot(q, q) is the squared length, so this refuses lengths under about 1e-6, which cannot
        // be normalised meaningfully. Other lengths are accepted: [0, 0, 0, 2] has a squared
        // length of 4 and becomes [0, 0, 0, 1].
        if (Quaternion::Dot(q, q) < 1e-12f) return c.Fail("a rotation quaternion of length zero");
        v = q.Normalized();
    }
    return true;
}

// False covers an object without a registered type, an unknown operation and an argument that does
// not convert; in none of these cases is the method called. The object is converted to the
// declaring type, since the operation may come from a base.
bool InvokeOperation(Object& self, std::string_view name, const Value& arg) {
    const TypeInfo* t = self.Type();
    if (!t) return false;
    const OperationInfo* op = t->FindOperation(name);
    if (!op || !op->declaringType->fromObject) return false;
    return op->invoke(op->declaringType->fromObject(&self), arg);
}

}  // namespace fps
