// Number texts of the automation conversions, and the decimal separator of
// the numeric locale they use.
#include "auto_internal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace {

// The override from the environment, or 0 when there is none.
char SeparatorOverride() {
    // The static is initialised once, even across threads, so later changes to the environment are
    // ignored. "," is taken as an override; an empty value or ",," gives none.
    static const char value = [] {
        const char* text = std::getenv("RIDOREZO6_DECIMAL_SEPARATOR");
        return (text && text[0] != '\0' && text[1] == '\0') ? text[0] : '\0';
    }();
    return value;
}

// The "C" locale, for reading the normalised number texts whatever the
// process's locale is.
locale_t ClassicLocale() {
    // The normalised text always uses '.', so reading it under "C" gives the same value whatever
    // the global or thread locale is.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

namespace winplat {

char DecimalSeparator() {
    // An override from the environment wins over the locale.
    if (const char forced = SeparatorOverride())
        return forced;
    // nl_langinfo follows the thread's locale (uselocale) and is safe to
    // call from several threads, unlike localeconv.
    const char* radix = nl_langinfo(RADIXCHAR);
    // A radix character encoded in more than one byte falls back to '.'.
    if (radix && radix[0] != '\0' && radix[1] == '\0')
        return radix[0];
    return '.';
}

} // namespace winplat

namespace winplat::detail {

std::optional<NumberText> ReadNumberText(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);

    const char separator = DecimalSeparator();
    NumberText number;
    std::string normalised; // sign, digits, '.', digits, 'e', exponent: for strtod
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        number.negative = text[pos] == '-';
        normalised += text[pos];
        ++pos;
    }
    std::size_t digits = 0;
    bool overflow = false;
    std::uint64_t magnitude = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        const unsigned digit = static_cast<unsigned>(text[pos] - '0');
        // magnitude * 10 + digit fits exactly when magnitude <= (UINT64_MAX - digit) / 10. Past
        // that, the digits still go into `normalised`, so `real` stays right.
        if (magnitude > (UINT64_MAX - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
        normalised += text[pos];
        ++pos;
        ++digits;
    }
    bool fraction = false;
    // Both the locale's separator and '.' are accepted: with ',' both "1,5" and "1.5" read as 1.5.
    if (pos < text.size() && (text[pos] == '.' || text[pos] == separator)) {
        fraction = true;
        normalised += '.';
        ++pos;
        while (pos < text.size() && IsDigit(text[pos])) {
            normalised += text[pos];
            ++pos;
            ++digits;
        }
    }
    // Integer and fraction digits count together, so ".5" and "5." are accepted while ".", "-" and
    // "e5" are not.
    if (digits == 0)
        return std::nullopt;
    bool exponent = false;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        exponent = true;
        normalised += 'e';
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            normalised += text[pos++];
        std::size_t exponentDigits = 0;
        while (pos < text.size() && IsDigit(text[pos])) {
            normalised += text[pos];
            ++pos;
            ++exponentDigits;
        }
        // "1e" and "1e+" are rejected.
        if (exponentDigits == 0)
            return std::nullopt;
    }
    // Any trailing character, as in "12abc" or "1 2", rejects the whole text.
    if (pos != text.size())
        return std::nullopt;

    number.integral = !fraction && !exponent;
    // On overflow the magnitude is 0, so callers must test magnitudeHuge first.
    number.magnitude = overflow ? 0 : magnitude;
    number.magnitudeHuge = overflow;
    number.real = strtod_l(normalised.c_str(), nullptr, ClassicLocale());
    return number;
}

std::string WriteRealText(double value, int digits) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    std::string text(buffer, result.ptr);
    // Non-finite values keep to_chars's "inf", "-inf" and "nan".
    if (!std::isfinite(value))
        return text;
    const char separator = DecimalSeparator();
    for (char& c : text) {
        if (c == '.')
            c = separator;
        else if (c == 'e')
            c = 'E';
    }
    return text;
}

} // namespace winplat::detail
