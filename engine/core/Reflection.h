#pragma once

// Per-type reflection: the editor fields (read from content, copied when a
// template is spawned) and the operations callable by name (callback lists
// configured in content, messages, delayed calls, animation events).

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/EnumValues.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Object.h"
#include "engine/core/Value.h"

namespace fps {

class Component;
class SceneObject;
class Asset;

namespace detail {
// The first live component of a scene object (or of a component's object)
// that passes `pred`; used by component references given as an object id.
Component* FirstComponentWhere(Object* o, bool (*pred)(const Component*));
template <class C>
C* FindComponentAs(Object* o) {
    Component* c = FirstComponentWhere(
        o, [](const Component* x) { return dynamic_cast<const C*>(x) != nullptr; });
    return dynamic_cast<C*>(c);
}
}  // namespace detail

// Maps objects of a copied tree to their copies.
class CopyContext {
public:
    void Map(const Object* from, Object* to) { map_[from] = to; }
    // The copy of `src` when it lies inside the copied tree, else `src` itself.
    Object* Remap(Object* src) const {
        if (!src) return nullptr;
        auto it = map_.find(src);
        return it == map_.end() ? src : it->second;
    }

private:
    std::unordered_map<const Object*, Object*> map_;
};

struct FieldInfo {
    const TypeInfo* declaringType = nullptr;
    std::string name;
    std::string typeName;
    // `self` points at the declaring type. Readers report through the context
    // and return false on bad content.
    std::function<bool(void* self, const nlohmann::json& value, LoadContext& ctx)> read;
    std::function<void(void* dst, const void* src, const CopyContext& ctx)> copy;
    // Set for fields that content must fill (see FieldFlags::Required): whether
    // the field of `self` (the declaring type) holds a value.
    std::function<bool(const void* self)> isSet;
    bool Required() const { return static_cast<bool>(isSet); }
};

struct OperationInfo {
    const TypeInfo* declaringType = nullptr;
    std::string name;
    ValueKind argKind = ValueKind::None;
    std::string argTypeName;
    // Returns false (without calling) when `arg` cannot be converted.
    std::function<bool(void* self, const Value& arg)> invoke;
};

enum class TypeCategory { Component, Asset, Record, Other };

class TypeInfo {
public:
    std::string name;
    const TypeInfo* base = nullptr;
    TypeCategory category = TypeCategory::Other;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    // Run after the fields of this type were read from content (`self` points
    // at this type), base types first: ranges and combinations a setter would
    // refuse. They fail through the context (LoadContext::FailAt), or clamp
    // and warn (LoadContext::WarnAt) where the game's rules say so.
    std::vector<std::function<bool(void* self, LoadContext& ctx)>> validators;
    // A single-instance service that every level scene must hold.
    bool mustExistInLevel = false;
    // Optional per-type bit mask computed from the concrete type by a base
    // class (a base may want to know which of its virtuals a type overrides).
    std::uint32_t overrideMask = 0;
    // Which per-frame handlers of Component a component type overrides; the
    // world ticks a component only in the phases it has a handler for.
    std::uint8_t hookMask = 0xFF;

    Component* (*addComponent)(SceneObject& owner) = nullptr;
    std::unique_ptr<Object> (*createObject)() = nullptr;
    // Converts an object of this type (or derived) to a pointer to this type.
    void* (*fromObject)(Object* o) = nullptr;

    bool IsA(const TypeInfo& other) const;
    // Searches this type, then its bases.
    const FieldInfo* FindField(std::string_view field) const;
    const OperationInfo* FindOperation(std::string_view op) const;
};

class TypeRegistry {
public:
    static const TypeInfo* Find(std::string_view name);
    static void Add(TypeInfo* info);
    static std::vector<const TypeInfo*> All();
};

template <class T>
class TypeBuilder;

template <class T>
concept Reflected = requires(TypeBuilder<T>& b) {
    T::Reflect(b);
};

// The process-wide type record of T; filled by Register<T>().
template <class T>
TypeInfo& TypeOf() {
    static TypeInfo info;
    return info;
}

template <class T>
const TypeInfo& Register();

// Reading and copying of one field type. Specialised below for the kinds the
// editor knows; a field of any other type does not compile.
template <class M, class Enable = void>
struct FieldCodec;

// How a field reads content beyond its type.
enum class FieldFlags : unsigned {
    None = 0,
    // A list of references may hold null entries (empty slots).
    NullEntries = 1,
    // Content must set it: a reference to an object, a non-empty list or a
    // non-empty string. Loading still takes the field unset (the game treats
    // a missing reference as a configuration error, not a load failure); the
    // content check lists it (see ContentCheck.h).
    Required = 2,
};
constexpr FieldFlags operator|(FieldFlags a, FieldFlags b) {
    return static_cast<FieldFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool HasFlag(FieldFlags flags, FieldFlags f) {
    return (static_cast<unsigned>(flags) & static_cast<unsigned>(f)) != 0;
}

bool ReadBool(const nlohmann::json& j, bool& out, LoadContext& ctx);
bool ReadInt(const nlohmann::json& j, int& out, LoadContext& ctx);
bool ReadFloat(const nlohmann::json& j, float& out, LoadContext& ctx);
bool ReadString(const nlohmann::json& j, std::string& out, LoadContext& ctx);
bool ReadFloats(const nlohmann::json& j, float* out, int minCount, int maxCount, int& count,
                LoadContext& ctx);
bool IsJsonNull(const nlohmann::json& j);
// Array helpers that keep nlohmann out of this header.
bool JsonArraySize(const nlohmann::json& j, std::size_t& size, LoadContext& ctx);
const nlohmann::json& JsonAt(const nlohmann::json& j, std::size_t i);
// Reads {"field": value, ...}: fields of a record (self points at it), or of
// an object of a registered type and its bases.
bool ReadRecordFields(const TypeInfo& type, void* self, const nlohmann::json& j, LoadContext& ctx);
bool ReadObjectFields(const TypeInfo& type, Object& self, const nlohmann::json& j,
                      LoadContext& ctx);
// Copies the fields of `type` and its bases from `src` to `dst` (same type).
void CopyObjectFields(const TypeInfo& type, Object& dst, const Object& src, const CopyContext& ctx);

// Reference kinds: object, component, asset, or any object by id.
bool ReadObjectRef(const nlohmann::json& j, LoadContext& ctx, std::function<bool(Object*)> assign,
                   const char* wanted);
bool ReadAssetRef(const nlohmann::json& j, LoadContext& ctx, const TypeInfo* expected,
                  std::function<bool(Object*)> assign);

template <>
struct FieldCodec<bool> {
    static constexpr const char* kName = "bool";
    static bool Read(const nlohmann::json& j, bool& v, LoadContext& c) { return ReadBool(j, v, c); }
    static void Copy(bool& d, const bool& s, const CopyContext&) { d = s; }
};
template <>
struct FieldCodec<int> {
    static constexpr const char* kName = "int";
    static bool Read(const nlohmann::json& j, int& v, LoadContext& c) { return ReadInt(j, v, c); }
    static void Copy(int& d, const int& s, const CopyContext&) { d = s; }
};
template <>
struct FieldCodec<float> {
    static constexpr const char* kName = "float";
    static bool Read(const nlohmann::json& j, float& v, LoadContext& c) {
        return ReadFloat(j, v, c);
    }
    static void Copy(float& d, const float& s, const CopyContext&) { d = s; }
};
template <>
struct FieldCodec<std::string> {
    static constexpr const char* kName = "string";
    static bool Read(const nlohmann::json& j, std::string& v, LoadContext& c) {
        return ReadString(j, v, c);
    }
    static void Copy(std::string& d, const std::string& s, const CopyContext&) { d = s; }
};
bool FailEnumValue(int value, LoadContext& ctx);

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* kName = "enum";
    static bool Read(const nlohmann::json& j, E& v, LoadContext& c) {
        int i = 0;
        if (!ReadInt(j, i, c)) return false;
        if constexpr (requires { FpsEnumIsValid(E{}, 0); }) {
            if (!FpsEnumIsValid(E{}, i)) return FailEnumValue(i, c);
        }
        v = static_cast<E>(i);
        return true;
    }
    static void Copy(E& d, const E& s, const CopyContext&) { d = s; }
};

template <class V, int N, int MinN = N>
struct FloatVectorCodec {
    static bool Read(const nlohmann::json& j, V& v, LoadContext& c) {
        float f[4] = {0, 0, 0, 0};
        int n = 0;
        if (!ReadFloats(j, f, MinN, N, n, c)) return false;
        std::memcpy(&v, f, sizeof(float) * N);
        return true;
    }
    static void Copy(V& d, const V& s, const CopyContext&) { d = s; }
};
template <>
struct FieldCodec<Vector2> : FloatVectorCodec<Vector2, 2> {
    static constexpr const char* kName = "Vector2";
};
template <>
struct FieldCodec<Vector3> : FloatVectorCodec<Vector3, 3> {
    static constexpr const char* kName = "Vector3";
};
template <>
struct FieldCodec<Vector4> : FloatVectorCodec<Vector4, 4> {
    static constexpr const char* kName = "Vector4";
};
template <>
struct FieldCodec<Color> {
    static constexpr const char* kName = "Color";
    static bool Read(const nlohmann::json& j, Color& v, LoadContext& c);
    static void Copy(Color& d, const Color& s, const CopyContext&) { d = s; }
};
// A rotation: three Euler angles in degrees, or a quaternion x, y, z, w.
template <>
struct FieldCodec<Quaternion> {
    static constexpr const char* kName = "rotation";
    static bool Read(const nlohmann::json& j, Quaternion& v, LoadContext& c);
    static void Copy(Quaternion& d, const Quaternion& s, const CopyContext&) { d = s; }
};

template <class T>
struct FieldCodec<Ref<T>> {
    static constexpr const char* kName = "reference";
    static bool Read(const nlohmann::json& j, Ref<T>& v, LoadContext& c) {
        v.Reset();
        if (IsJsonNull(j)) return true;
        Ref<T>* slot = &v;
        if constexpr (std::is_base_of_v<Asset, T>) {
            return ReadAssetRef(j, c, &TypeOf<T>(), [slot](Object* o) {
                T* t = dynamic_cast<T*>(o);
                slot->Reset(t);
                return t != nullptr;
            });
        } else if constexpr (std::is_base_of_v<Component, T>) {
            return ReadObjectRef(
                j, c,
                [slot](Object* o) {
                    T* t = dynamic_cast<T*>(o);
                    if (!t) t = detail::FindComponentAs<T>(o);
                    slot->Reset(t);
                    return t != nullptr;
                },
                "component");
        } else {
            return ReadObjectRef(
                j, c,
                [slot](Object* o) {
                    T* t = dynamic_cast<T*>(o);
                    slot->Reset(t);
                    return t != nullptr;
                },
                "object");
        }
    }
    static void Copy(Ref<T>& d, const Ref<T>& s, const CopyContext& c) {
        d.Reset(dynamic_cast<T*>(c.Remap(s.Get())));
    }
};

template <class M>
struct IsRefType : std::false_type {};
template <class T>
struct IsRefType<Ref<T>> : std::true_type {};

namespace detail {
// What "set" means for a required field; other field kinds always have a value.
template <class T>
bool IsFieldSet(const Ref<T>& r) {
    return static_cast<bool>(r);
}
template <class M>
bool IsFieldSet(const std::vector<M>& v) {
    return !v.empty();
}
inline bool IsFieldSet(const std::string& s) {
    return !s.empty();
}
template <class M>
concept CanBeUnset = requires(const M& m) {
    IsFieldSet(m);
};
// Logs the registration error of a required field whose kind always has a value.
void RefuseRequired(const TypeInfo& type, const char* field);
}  // namespace detail

template <class M>
struct FieldCodec<std::vector<M>> {
    static constexpr const char* kName = "list";
    static bool Read(const nlohmann::json& j, std::vector<M>& v, LoadContext& c) {
        return ReadWith(j, v, c, FieldFlags::None);
    }
    // A list of references refuses null entries unless the field allows them.
    static bool ReadWith(const nlohmann::json& j, std::vector<M>& v, LoadContext& c,
                         FieldFlags flags) {
        std::size_t n = 0;
        if (!JsonArraySize(j, n, c)) return false;
        v.clear();
        v.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            c.Push(i);
            if constexpr (IsRefType<M>::value) {
                if (!HasFlag(flags, FieldFlags::NullEntries) && IsJsonNull(JsonAt(j, i))) {
                    c.Fail("null is not allowed in this list of references");
                    c.Pop();
                    return false;
                }
            }
            bool ok = FieldCodec<M>::Read(JsonAt(j, i), v[i], c);
            c.Pop();
            if (!ok) return false;
        }
        return true;
    }
    static void Copy(std::vector<M>& d, const std::vector<M>& s, const CopyContext& c) {
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i)
            FieldCodec<M>::Copy(d[i], s[i], c);
    }
};

// Plain records with their own Reflect().
template <class R>
struct FieldCodec<R, std::enable_if_t<Reflected<R> && !std::is_base_of_v<Object, R>>> {
    static constexpr const char* kName = "record";
    static bool Read(const nlohmann::json& j, R& v, LoadContext& c) {
        return ReadRecordFields(Register<R>(), &v, j, c);
    }
    static void Copy(R& d, const R& s, const CopyContext& c) {
        d = s;
        for (const TypeInfo* t = &Register<R>(); t; t = t->base)
            for (const auto& f : t->fields)
                f.copy(&d, &s, c);
    }
};

// Converts a call argument to an operation's parameter type.
template <class P>
struct ArgCodec;

template <>
struct ArgCodec<bool> {
    static constexpr ValueKind kKind = ValueKind::Bool;
    static bool Get(const Value& v, bool& out) {
        if (auto p = std::get_if<bool>(&v)) return out = *p, true;
        if (auto i = std::get_if<int>(&v)) return out = *i != 0, true;
        return false;
    }
};
template <>
struct ArgCodec<int> {
    static constexpr ValueKind kKind = ValueKind::Int;
    static bool Get(const Value& v, int& out) {
        if (auto p = std::get_if<int>(&v)) return out = *p, true;
        return false;
    }
};
template <>
struct ArgCodec<float> {
    static constexpr ValueKind kKind = ValueKind::Float;
    static bool Get(const Value& v, float& out) {
        if (auto p = std::get_if<float>(&v)) return out = *p, true;
        if (auto i = std::get_if<int>(&v)) return out = static_cast<float>(*i), true;
        return false;
    }
};
template <>
struct ArgCodec<std::string> {
    static constexpr ValueKind kKind = ValueKind::String;
    static bool Get(const Value& v, std::string& out) {
        if (auto p = std::get_if<std::string>(&v)) return out = *p, true;
        return false;
    }
};
template <>
struct ArgCodec<Vector3> {
    static constexpr ValueKind kKind = ValueKind::Vector3;
    static bool Get(const Value& v, Vector3& out) {
        if (auto p = std::get_if<Vector3>(&v)) return out = *p, true;
        return false;
    }
};
template <class T>
struct ArgCodec<T*> {
    static constexpr ValueKind kKind = ValueKind::Object;
    static bool Get(const Value& v, T*& out) {
        if (auto p = std::get_if<Ref<Object>>(&v)) {
            out = dynamic_cast<T*>(p->Get());
            return out != nullptr || !p->Get();
        }
        if (std::holds_alternative<std::monostate>(v)) return out = nullptr, true;
        return false;
    }
};
template <class R>
struct ArgCodec<const R&> {
    static constexpr ValueKind kKind = ValueKind::Record;
    static bool Get(const Value& v, const R*& out) {
        if (auto p = std::get_if<AnyRef>(&v)) return (out = p->As<R>()) != nullptr;
        return false;
    }
};

// Adds a validation step to T's type record (for registrations that live
// apart from the class).
template <class T>
void AddValidation(bool (*check)(T& self, LoadContext& ctx)) {
    TypeOf<T>().validators.push_back(
        [check](void* self, LoadContext& ctx) { return check(*static_cast<T*>(self), ctx); });
}

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M>
    TypeBuilder& Field(const char* name, M T::*member, FieldFlags flags = FieldFlags::None) {
        FieldInfo f;
        f.declaringType = &info_;
        f.name = name;
        f.typeName = FieldCodec<M>::kName;
        f.read = [member, flags](void* self, const nlohmann::json& j, LoadContext& c) {
            M& field = static_cast<T*>(self)->*member;
            if constexpr (requires { FieldCodec<M>::ReadWith(j, field, c, flags); }) {
                return FieldCodec<M>::ReadWith(j, field, c, flags);
            } else {
                (void)flags;
                return FieldCodec<M>::Read(j, field, c);
            }
        };
        f.copy = [member](void* dst, const void* src, const CopyContext& c) {
            FieldCodec<M>::Copy(static_cast<T*>(dst)->*member, static_cast<const T*>(src)->*member,
                                c);
        };
        if (HasFlag(flags, FieldFlags::Required)) {
            if constexpr (detail::CanBeUnset<M>)
                f.isSet = [member](const void* self) {
                    return detail::IsFieldSet(static_cast<const T*>(self)->*member);
                };
            else
                detail::RefuseRequired(info_, name);
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    TypeBuilder& Operation(const char* name, void (T::*fn)()) {
        OperationInfo op;
        op.declaringType = &info_;
        op.name = name;
        op.invoke = [fn](void* self, const Value&) {
            (static_cast<T*>(self)->*fn)();
            return true;
        };
        info_.operations.push_back(std::move(op));
        return *this;
    }

    template <class P>
    TypeBuilder& Operation(const char* name, void (T::*fn)(P)) {
        OperationInfo op;
        op.declaringType = &info_;
        op.name = name;
        using Arg = std::conditional_t<std::is_reference_v<P>, P, std::remove_cv_t<P>>;
        op.argKind = ArgCodec<Arg>::kKind;
        op.invoke = [fn](void* self, const Value& v) {
            if constexpr (std::is_reference_v<P> && std::is_const_v<std::remove_reference_t<P>> &&
                          ArgCodec<Arg>::kKind == ValueKind::Record) {
                const std::remove_cvref_t<P>* rec = nullptr;
                if (!ArgCodec<Arg>::Get(v, rec)) return false;
                (static_cast<T*>(self)->*fn)(*rec);
            } else {
                std::remove_cvref_t<P> arg{};
                if (!ArgCodec<std::remove_cvref_t<P>>::Get(v, arg)) return false;
                (static_cast<T*>(self)->*fn)(arg);
            }
            return true;
        };
        info_.operations.push_back(std::move(op));
        return *this;
    }

    // Marks the type as a service every level scene must hold.
    TypeBuilder& MustExistInLevel() {
        info_.mustExistInLevel = true;
        return *this;
    }

    // Adds a validation step, run once this type's fields are read.
    TypeBuilder& Validate(bool (*check)(T& self, LoadContext& ctx)) {
        AddValidation<T>(check);
        return *this;
    }

    TypeInfo& Info() { return info_; }

private:
    TypeInfo& info_;
};

namespace detail {
// Takes ownership of `c` (a new component of `type`) and attaches it.
Component* AttachNewComponent(SceneObject& owner, Component* c, const TypeInfo* type);
void RegisterTypeName(TypeInfo& info, const char* name);
}  // namespace detail

// Declares a reflected class: its registered name and its base. Put it in
// the class body; define `static void Reflect(fps::TypeBuilder<T>&)` in the
// source file and list the type in its library's registration function.
// The members that follow it are public until the next access specifier.
#define FPS_TYPE(T, BaseT)                       \
public:                                          \
    using ReflectBase = BaseT;                   \
    static constexpr const char* kTypeName = #T; \
    static void Reflect(::fps::TypeBuilder<T>& b);

// Records (plain structs) have no base.
#define FPS_RECORD(T)                            \
    using ReflectBase = void;                    \
    static constexpr const char* kTypeName = #T; \
    static void Reflect(::fps::TypeBuilder<T>& b);

template <class T>
const TypeInfo& Register() {
    TypeInfo& info = TypeOf<T>();
    if (!info.name.empty()) return info;
    detail::RegisterTypeName(info, T::kTypeName);
    using B = typename T::ReflectBase;
    if constexpr (!std::is_void_v<B>) {
        if constexpr (Reflected<B>) info.base = &Register<B>();
    }
    if constexpr (std::is_base_of_v<Component, T>) {
        info.category = TypeCategory::Component;
        info.hookMask = T::template HookMaskOf<T>();
        if constexpr (!std::is_abstract_v<T>)
            info.addComponent = [](SceneObject& owner) -> Component* {
                return detail::AttachNewComponent(owner, new T(), &TypeOf<T>());
            };
    } else if constexpr (std::is_base_of_v<Asset, T>) {
        info.category = TypeCategory::Asset;
        if constexpr (!std::is_abstract_v<T>)
            info.createObject = []() -> std::unique_ptr<Object> { return std::make_unique<T>(); };
    } else if constexpr (!std::is_base_of_v<Object, T>) {
        info.category = TypeCategory::Record;
    }
    if constexpr (std::is_base_of_v<Object, T>)
        info.fromObject = [](Object* o) -> void* { return static_cast<T*>(o); };
    if constexpr (requires { T::template OverrideMaskOf<T>(); })
        info.overrideMask = T::template OverrideMaskOf<T>();
    TypeBuilder<T> b(info);
    T::Reflect(b);
    TypeRegistry::Add(&info);
    return info;
}

// Calls the named operation on `self` (searching its type and bases). Returns
// false when the type has no such operation or the argument does not fit.
bool InvokeOperation(Object& self, std::string_view name, const Value& arg = {});

}  // namespace fps
