/*
 * Turns stored arguments into text and puts them in place of a text's placeholders. FormatText
 * scans from left to right and hands a placeholder with a usable index to FormatWithPattern, which
 * falls back to ToText when no pattern is given. If either step refuses, FormatText copies just
 * the opening brace and goes on with the next character.
 */
#include "game/localization/I18nArg.h"

#include <fmt/format.h>
#include <cctype>
#include <cmath>

bool I18nArg::IsSigned() const {
    return kind_ == Kind::SByte || kind_ == Kind::Int16 || kind_ == Kind::Int32 ||
           kind_ == Kind::Int64;
}

bool I18nArg::IsUnsigned() const {
    return kind_ == Kind::Byte || kind_ == Kind::UInt16 || kind_ == Kind::UInt32 ||
           kind_ == Kind::UInt64;
}

std::string I18nArg::ToText() const {
    switch (kind_) {
        case Kind::None:
            return {};
        case Kind::Bool:
            return bool_ ? "True" : "False";
        case Kind::Float:
            // Narrowed back to float so that 0.1f shows as 0.1; the widened double would show as
            // 0.10000000149011612.
            return fmt::format("{}", static_cast<float>(real_));
        case Kind::Double:
            return fmt::format("{}", real_);
        case Kind::String:
            return text_;
        default:
            return IsSigned() ? fmt::format("{}", int_) : fmt::format("{}", uint_);
    }
}

namespace {

// Formats one argument by a pattern such as "F2" or "D3"; false when the pattern
// does not fit the argument.
bool FormatWithPattern(const I18nArg& arg, std::string_view pattern, std::string& out) {
    if (pattern.empty()) {
        out = arg.ToText();
        return true;
    }
    char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(pattern[0])));
    int digits = 0;
    std::string_view rest = pattern.substr(1);
    // At most two digits may follow the letter, which limits decimals and width to 99; "D100" is
    // refused.
    if (rest.size() > 2) return false;
    for (char c : rest) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        digits = digits * 10 + (c - '0');
    }
    bool number = arg.IsSigned() || arg.IsUnsigned() || arg.IsReal();
    if (kind == 'F' && number) {
        // A bare "F" means two decimals, so 3 shows as 3.00.
        if (rest.empty()) digits = 2;
        double v = arg.IsReal() ? arg.AsReal()
                                : (arg.IsSigned() ? static_cast<double>(arg.AsInt())
                                                  : static_cast<double>(arg.AsUInt()));
        if (arg.GetKind() == I18nArg::Kind::Float) v = static_cast<float>(v);
        out = fmt::format("{:.{}f}", v, digits);
        return true;
    }
    if (kind == 'D' && (arg.IsSigned() || arg.IsUnsigned())) {
        bool negative = arg.IsSigned() && arg.AsInt() < 0;
        // Subtracting in unsigned arithmetic gives the right magnitude even for the smallest
        // 64-bit integer, whose signed negation would overflow.
        std::uint64_t magnitude =
            arg.IsSigned() ? (negative ? std::uint64_t{0} - static_cast<std::uint64_t>(arg.AsInt())
                                       : static_cast<std::uint64_t>(arg.AsInt()))
                           : arg.AsUInt();
        // The width covers the digits only and the sign comes on top: -5 with "D3" gives -005.
        out = (negative ? "-" : "") + fmt::format("{:0{}}", magnitude, digits);
        return true;
    }
    return false;
}

}  // namespace

std::string FormatText(std::string_view text, const I18nArgs& args) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        // Doubled braces are tested before placeholders, so "{{0}}" comes out as the literal {0}
        // and takes no argument.
        if (c == '{' && i + 1 < text.size() && text[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        if (c == '}' && i + 1 < text.size() && text[i + 1] == '}') {
            out += '}';
            i += 2;
            continue;
        }
        if (c == '{') {
            std::size_t close = text.find('}', i + 1);
            if (close != std::string_view::npos) {
                std::string_view inside = text.substr(i + 1, close - i - 1);
                // Without a colon, find returns npos and substr takes the whole inside as the
                // index. "0:F2" splits into index 0 and pattern F2.
                std::string_view index = inside.substr(0, inside.find(':'));
                std::string_view pattern;
                if (index.size() < inside.size()) pattern = inside.substr(index.size() + 1);
                // Six digits keep n at 999999 or less. A longer index, or one with a non-digit, is
                // refused by this flag, so whatever n holds then is not used.
                bool digitsOnly = !index.empty() && index.size() <= 6;
                std::size_t n = 0;
                for (char d : index) {
                    if (!std::isdigit(static_cast<unsigned char>(d))) digitsOnly = false;
                    n = n * 10 + static_cast<std::size_t>(d - '0');
                }
                std::string formatted;
                if (digitsOnly && n < args.size() &&
                    FormatWithPattern(args[n], pattern, formatted)) {
                    // The value goes to the output and the scan resumes after the closing brace,
                    // so braces inside an argument are not expanded again.
                    out += formatted;
                    i = close + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}
