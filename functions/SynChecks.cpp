// Strict checks of typed-in numbers.
//
// Each validator skips the leading white space, reads one number in the
// syntax of its type, and accepts the text when only white space follows.
// The syntax is scanned here rather than left to the C library, because the
// C library reads more than a typed-in number may be (hexadecimal reals,
// "inf", "nan", and white space of the current locale), and because `long`
// is wider on this platform than the 32-bit range the integers are checked
// against. The digits of a real are then converted by strtod in the "C"
// locale, which rounds correctly.
#include "wEKMSynChecks.h"

#include "../frame/ModuleState.h"
#include "winplat/variantconv.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char* SkipWhiteSpace(char* p) {
    while (IsWhiteSpace(*p))
        ++p;
    return p;
}

// The last step every validator shares: `end` is the first character after
// the number. Only white space may follow.
bool OnlyWhiteSpaceFollows(const char* end) {
    while (IsWhiteSpace(*end))
        ++end;
    return *end == '\0';
}

// Cuts an accepted text behind its number, so that trailing white space is
// removed. Nothing is written when the number already ends the text.
int Accept(char* end) {
    if (*end != '\0')
        *end = '\0';
    return 1;
}

// An optional sign and decimal digits. The magnitude stops growing once it is
// beyond every 32-bit range, so any number of digits is read without
// overflowing it.
struct IntegerText {
    bool converted = false; // at least one digit
    bool negative = false;
    std::uint64_t magnitude = 0;
    char* end = nullptr; // first character after the digits
};

constexpr std::uint64_t kMagnitudeCap = std::uint64_t{1} << 33;

IntegerText ReadInteger(char* p) {
    IntegerText number;
    if (*p == '+' || *p == '-') {
        number.negative = *p == '-';
        ++p;
    }
    for (; IsDigit(*p); ++p) {
        number.converted = true;
        if (number.magnitude < kMagnitudeCap)
            number.magnitude = number.magnitude * 10 + static_cast<unsigned>(*p - '0');
    }
    number.end = p;
    return number;
}

// The separator of the numeric locale, unless it could be confused with the
// rest of a number or with white space; then the point.
char RealSeparator() {
    const char separator = winplat::DecimalSeparator();
    if (separator == '\0' || IsDigit(separator) || IsWhiteSpace(separator) || separator == '+' ||
        separator == '-' || separator == 'e' || separator == 'E')
        return '.';
    return separator;
}

// The "C" locale for strtod: the digits are handed over with a point,
// whatever the locale of the calling thread. glibc answers this request
// with its static "C" locale object, so it does not fail in practice.
locale_t ClassicLocale() {
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return classic;
}

// Reads a real at `p`: an optional sign, digits with an optional separator
// and fraction (a digit on at least one side), an optional exponent. An
// exponent mark without digits after it (and its sign) is not part of the
// number.
struct RealText {
    bool converted = false;
    bool nonZeroDigit = false; // the mantissa has a digit other than 0
    double value = 0;
    bool outOfRange = false; // only when the conversion says so without a value
    char* end = nullptr;
};

RealText ReadReal(char* p) {
    RealText number;
    char* const start = p;
    if (*p == '+' || *p == '-')
        ++p;
    std::size_t digits = 0;
    for (; IsDigit(*p); ++p, ++digits)
        number.nonZeroDigit |= *p != '0';
    char* separatorAt = nullptr;
    const char separator = RealSeparator();
    if (*p == separator && (digits > 0 || IsDigit(p[1]))) {
        separatorAt = p++;
        for (; IsDigit(*p); ++p, ++digits)
            number.nonZeroDigit |= *p != '0';
    }
    if (digits == 0)
        return number;
    if (*p == 'e' || *p == 'E') {
        char* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (IsDigit(*q)) {
            while (IsDigit(*q))
                ++q;
            p = q;
        }
    }
    number.converted = true;
    number.end = p;

    std::string digitsText(start, p);
    if (separatorAt)
        digitsText[static_cast<std::size_t>(separatorAt - start)] = '.';
    if (const locale_t classic = ClassicLocale()) {
        number.value = strtod_l(digitsText.c_str(), nullptr, classic);
    } else {
        // Without a locale object: the locale-free conversion, which leaves
        // the value alone when the number is out of range.
        const char* first = digitsText.c_str();
        if (*first == '+')
            ++first;
        const auto result =
            std::from_chars(first, digitsText.c_str() + digitsText.size(), number.value);
        if (result.ec == std::errc::result_out_of_range)
            number.outOfRange = true;
    }
    return number;
}

// Checks a real without changing the text: the end of the number when the
// text is valid, else null. `value` is set as the validator's is.
char* CheckDoubleText(char* text, double& value) {
    value = 0;
    if (!text)
        return nullptr;
    char* const start = SkipWhiteSpace(text);
    if (*start == '\0')
        return nullptr;
    const RealText number = ReadReal(start);
    if (!number.converted)
        return nullptr;
    value = number.value;
    if (number.outOfRange || std::isinf(number.value))
        return nullptr;
    if (number.value == 0 && number.nonZeroDigit)
        return nullptr;
    return OnlyWhiteSpaceFollows(number.end) ? number.end : nullptr;
}

} // namespace

namespace wEKMSynChecks {

int ValidateLong(char* text, LONG& value) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    value = 0;
    if (!text)
        return 0;
    char* const start = SkipWhiteSpace(text);
    if (*start == '\0')
        return 0;
    const IntegerText number = ReadInteger(start);
    if (!number.converted)
        return 0;
    // Out of range leaves the limit on the number's side, as a 32-bit
    // conversion saturates.
    constexpr std::uint64_t kMaxPositive = INT32_MAX;
    constexpr std::uint64_t kMaxNegative = std::uint64_t{INT32_MAX} + 1;
    if (number.negative) {
        if (number.magnitude > kMaxNegative) {
            value = INT32_MIN;
            return 0;
        }
        value = static_cast<LONG>(-static_cast<std::int64_t>(number.magnitude));
    } else {
        if (number.magnitude > kMaxPositive) {
            value = INT32_MAX;
            return 0;
        }
        value = static_cast<LONG>(number.magnitude);
    }
    return OnlyWhiteSpaceFollows(number.end) ? Accept(number.end) : 0;
}

int ValidateUnsignedLong(char* text, ULONG& value) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    value = 0;
    if (!text)
        return 0;
    char* const start = SkipWhiteSpace(text);
    if (*start == '\0')
        return 0;
    const IntegerText number = ReadInteger(start);
    if (!number.converted)
        return 0;
    if (number.magnitude > UINT32_MAX) {
        value = UINT32_MAX;
        return 0;
    }
    const auto magnitude = static_cast<ULONG>(number.magnitude);
    value = number.negative ? static_cast<ULONG>(0u - magnitude) : magnitude;
    return OnlyWhiteSpaceFollows(number.end) ? Accept(number.end) : 0;
}

int ValidateDouble(char* text, double& value) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    char* const end = CheckDoubleText(text, value);
    return end ? Accept(end) : 0;
}

int ValidateFloat(char* text, float& value) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    value = 0;
    // The text is cut only once the number is known to fit: a rejected text
    // stays as it was.
    double number = 0;
    char* const end = CheckDoubleText(text, number);
    if (!end)
        return 0;
    constexpr double kFloatMax = 3.4028234663852886e38;
    constexpr double kFloatMinNormal = 1.1754943508222875e-38;
    const double magnitude = std::fabs(number);
    if (magnitude > kFloatMax)
        return 0;
    if (magnitude < kFloatMinNormal && number != 0)
        return 0;
    value = static_cast<float>(number);
    return Accept(end);
}

} // namespace wEKMSynChecks
