// The numeric text validators on any text. The first input byte chooses the
// validator (its value modulo 4: long, unsigned long, double, float); the
// rest is the text, up to the first zero byte.
//
// Each outcome is compared with a reference built from the C library's
// conversions on the text without its surrounding white space: a text is
// valid exactly when it has the number syntax of its type and its number is
// in range, and the value must then be what the C library reads. The
// caller's text must be unchanged after a rejection and cut directly behind
// the number after an acceptance.
#include "wEKMSynChecks.h"

#include "winplat/variantconv.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text without white space at either end.
std::string Trimmed(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && IsWhiteSpace(text[first]))
        ++first;
    while (last > first && IsWhiteSpace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

bool IsIntegerSyntax(const std::string& t) {
    std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    if (i == t.size())
        return false;
    for (; i < t.size(); ++i)
        if (!IsDigit(t[i]))
            return false;
    return true;
}

// sign? (digits (sep digits*)? | sep digits) ([eE] sign? digits)?
bool IsRealSyntax(const std::string& t, char separator, bool& nonZeroMantissa) {
    nonZeroMantissa = false;
    std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    std::size_t digits = 0;
    for (; i < t.size() && IsDigit(t[i]); ++i, ++digits)
        nonZeroMantissa |= t[i] != '0';
    if (i < t.size() && t[i] == separator) {
        ++i;
        for (; i < t.size() && IsDigit(t[i]); ++i, ++digits)
            nonZeroMantissa |= t[i] != '0';
    }
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (i == t.size() || !IsDigit(t[i]))
            return false;
        while (i < t.size() && IsDigit(t[i]))
            ++i;
    }
    return i == t.size();
}

// What the reference says about a real: valid as a double, and its value.
bool ReferenceDouble(const std::string& text, double& value) {
    const std::string t = Trimmed(text);
    bool nonZero = false;
    if (!IsRealSyntax(t, '.', nonZero))
        return false;
    char* end = nullptr;
    value = std::strtod(t.c_str(), &end);
    Check(end == t.c_str() + t.size());
    return std::isfinite(value) && !(value == 0 && nonZero);
}

template <class T> bool SameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The reference reads reals with a point: the harness runs in the "C"
    // locale, where that is the decimal separator.
    static const bool pointLocale = winplat::DecimalSeparator() == '.';
    if (!pointLocale)
        return 0;

    const int which = data[0] % 4;
    const char* textStart = reinterpret_cast<const char*>(data + 1);
    const std::string text(textStart, strnlen(textStart, size - 1));
    std::string buffer = text; // std::string keeps a terminator behind its bytes

    int result = -1;
    bool expected = false;
    switch (which) {
    case 0: {
        LONG value = 77;
        result = wEKMSynChecks::ValidateLong(buffer.data(), value);
        const std::string t = Trimmed(text);
        if (IsIntegerSyntax(t)) {
            errno = 0;
            const long long reference = std::strtoll(t.c_str(), nullptr, 10);
            expected = errno == 0 && reference >= INT32_MIN && reference <= INT32_MAX;
            if (expected)
                Check(value == reference);
            else
                Check(value == (t[0] == '-' ? INT32_MIN : INT32_MAX));
        }
        break;
    }
    case 1: {
        ULONG value = 77;
        result = wEKMSynChecks::ValidateUnsignedLong(buffer.data(), value);
        const std::string t = Trimmed(text);
        if (IsIntegerSyntax(t)) {
            const bool negative = t[0] == '-';
            const std::size_t digitsAt = (t[0] == '+' || t[0] == '-') ? 1 : 0;
            errno = 0;
            const unsigned long long magnitude = std::strtoull(t.c_str() + digitsAt, nullptr, 10);
            expected = errno == 0 && magnitude <= UINT32_MAX;
            if (expected)
                Check(value == (negative ? static_cast<ULONG>(0u - static_cast<ULONG>(magnitude))
                                         : static_cast<ULONG>(magnitude)));
            else
                Check(value == UINT32_MAX);
        }
        break;
    }
    case 2: {
        double value = 77;
        result = wEKMSynChecks::ValidateDouble(buffer.data(), value);
        double reference = 0;
        expected = ReferenceDouble(text, reference);
        if (expected)
            Check(SameBits(value, reference));
        break;
    }
    case 3: {
        float value = 77;
        result = wEKMSynChecks::ValidateFloat(buffer.data(), value);
        double reference = 0;
        expected = ReferenceDouble(text, reference);
        const double magnitude = std::fabs(reference);
        expected = expected && (reference == 0 || (magnitude >= static_cast<double>(FLT_MIN) &&
                                                   magnitude <= static_cast<double>(FLT_MAX)));
        if (expected)
            Check(SameBits(value, static_cast<float>(reference)));
        else
            Check(value == 0);
        break;
    }
    }

    Check(result == (expected ? 1 : 0));
    Check(buffer.size() == text.size());
    if (result == 0) {
        Check(buffer == text);
    } else {
        // Cut behind the number: what stays is the text without its trailing
        // white space, and only the first byte behind it became a terminator.
        const std::size_t kept = std::strlen(buffer.c_str());
        Check(kept > 0);
        Check(buffer.compare(0, kept, text, 0, kept) == 0);
        Check(!IsWhiteSpace(text[kept - 1]));
        for (std::size_t i = kept; i < text.size(); ++i)
            Check(IsWhiteSpace(text[i]));
        if (kept < text.size())
            Check(buffer.compare(kept + 1, std::string::npos, text, kept + 1) == 0);
    }
    return 0;
}
