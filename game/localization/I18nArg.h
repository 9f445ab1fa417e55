#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One argument of a text lookup: a count for the plural choice and a value for
// the placeholders {0}, {1}, ... It keeps the exact kind of the value given,
// because only some kinds count as numbers for the plural choice (signed
// 16-, 32- and 64-bit integers, floats, doubles, booleans).
class I18nArg {
public:
    enum class Kind {
        None,
        Bool,
        SByte,
        Byte,
        Int16,
        UInt16,
        Int32,
        UInt32,
        Int64,
        UInt64,
        Float,
        Double,
        String,
    };

    I18nArg() = default;
    I18nArg(std::nullptr_t) {}
    I18nArg(bool v) : kind_(Kind::Bool), bool_(v) {}
    // Characters are text, not numbers.
    I18nArg(char c) : kind_(Kind::String), text_(1, c) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) I18nArg(T v) : kind_(KindOf<T>()) {
        if constexpr (std::is_signed_v<T>)
            int_ = static_cast<std::int64_t>(v);
        else
            uint_ = static_cast<std::uint64_t>(v);
    }
    I18nArg(float v) : kind_(Kind::Float), real_(v) {}
    I18nArg(double v) : kind_(Kind::Double), real_(v) {}
    I18nArg(std::string v) : kind_(Kind::String), text_(std::move(v)) {}
    I18nArg(const char* v) : kind_(v ? Kind::String : Kind::None), text_(v ? v : "") {}
    I18nArg(std::string_view v) : kind_(Kind::String), text_(v) {}

    Kind GetKind() const { return kind_; }
    bool IsSigned() const;
    bool IsUnsigned() const;
    bool IsReal() const { return kind_ == Kind::Float || kind_ == Kind::Double; }
    bool AsBool() const { return bool_; }
    std::int64_t AsInt() const { return int_; }
    std::uint64_t AsUInt() const { return uint_; }
    double AsReal() const { return real_; }
    const std::string& AsString() const { return text_; }

    // The value as it shows in a text: integers in decimal, floats in their
    // shortest exact form (100 shows as "100", 87.5 as "87.5"), booleans as
    // "True" / "False", nothing as an empty text.
    std::string ToText() const;

private:
    template <class T>
    static constexpr Kind KindOf() {
        if constexpr (std::is_signed_v<T>) {
            if constexpr (sizeof(T) == 1) return Kind::SByte;
            if constexpr (sizeof(T) == 2) return Kind::Int16;
            if constexpr (sizeof(T) == 4) return Kind::Int32;
            return Kind::Int64;
        } else {
            if constexpr (sizeof(T) == 1) return Kind::Byte;
            if constexpr (sizeof(T) == 2) return Kind::UInt16;
            if constexpr (sizeof(T) == 4) return Kind::UInt32;
            return Kind::UInt64;
        }
    }

    Kind kind_ = Kind::None;
    bool bool_ = false;
    std::int64_t int_ = 0;
    std::uint64_t uint_ = 0;
    double real_ = 0;
    std::string text_;
};

using I18nArgs = std::vector<I18nArg>;

// Replaces the placeholders {0}, {1}, ... of `text` by the arguments in
// order. "{n:F2}" shows a number with that many decimals and "{n:D3}" an
// integer with at least that many digits. "{{" and "}}" stand for single
// braces. A placeholder whose argument is missing, or whose format is not
// understood, is left as it stands, so the fault is visible and nothing breaks.
std::string FormatText(std::string_view text, const I18nArgs& args);
