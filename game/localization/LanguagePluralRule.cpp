/*
 * Wraps one ICU plural rule object and turns its answers into UTF-8 category names. The
 * constructor resolves the locale once, and both Select overloads only read the result. When ICU
 * reports an error the pointer stays null, and Select then answers "other" for every number.
 */
#include "game/localization/LanguagePluralRule.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>
#include <cstdint>

#include "engine/core/Log.h"

struct LanguagePluralRule::Rules {
    std::unique_ptr<icu::PluralRules> icu;
};

LanguagePluralRule::LanguagePluralRule(const std::string& localeCode)
    : rules_(std::make_unique<Rules>()) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(localeCode, status);
    // ICU reports errors through status, so the rule is built only if the tag parsed; the failure
    // check below covers both steps.
    if (U_SUCCESS(status)) rules_->icu.reset(icu::PluralRules::forLocale(locale, status));
    if (U_FAILURE(status)) {
        rules_->icu.reset();
        fps::Log::Warning("Plural rule of [" + localeCode + "] not available (" +
                          u_errorName(status) + "); every count takes the form \"other\"");
    }
}

// Defined here because unique_ptr can delete Rules only where the struct is complete.
LanguagePluralRule::~LanguagePluralRule() = default;

namespace {

std::string ToUtf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

}  // namespace

std::string LanguagePluralRule::Select(std::int64_t count) const {
    if (!rules_->icu) return "other";
    // ICU's integer entry takes 32 bits; larger counts go through the real one.
    if (count >= INT32_MIN && count <= INT32_MAX)
        return ToUtf8(rules_->icu->select(static_cast<int32_t>(count)));
    return ToUtf8(rules_->icu->select(static_cast<double>(count)));
}

std::string LanguagePluralRule::Select(double count) const {
    if (!rules_->icu) return "other";
    return ToUtf8(rules_->icu->select(count));
}
