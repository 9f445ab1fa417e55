#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The standard (CLDR) plural rule of one language, as ICU knows it: which of
// the categories "zero", "one", "two", "few", "many" and "other" a number
// falls in. Russian, for instance, puts 1 and 21 in "one", 2 and 22 in
// "few", 5 and 25 in "many", and fractions in "other".
class LanguagePluralRule {
public:
    // The rule of a locale code such as "ru" or "pt-BR". A code ICU does not
    // know gets the root rule, which puts every number in "other".
    explicit LanguagePluralRule(const std::string& localeCode);
    ~LanguagePluralRule();
    LanguagePluralRule(const LanguagePluralRule&) = delete;
    LanguagePluralRule& operator=(const LanguagePluralRule&) = delete;

    // The category of an integer count.
    std::string Select(std::int64_t count) const;
    // The category of a real count; a value with a fraction is shown with
    // its decimals, which matters to most rules (1.5 is not "one").
    std::string Select(double count) const;

private:
    struct Rules;
    std::unique_ptr<Rules> rules_;
};
