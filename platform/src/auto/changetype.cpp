// VariantChangeType: conversions between the scalar automation types.
//
// A source value is first reduced to a Scalar (an exact integer, a real, a
// currency amount, a date, a boolean or a text); the target is then built
// from that. Keeping the kinds apart lets each target apply its own rule:
// integers round reals half to even, dates read text in the date form and
// not as numbers, texts write each kind in its own form.
#include "auto_internal.h"

#include "../com/oleauto_internal.h"
#include "winplat/codepage.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

using winplat::detail::NumberText;
using Wide = __int128;

// The kind says which fields hold the value. The 128-bit `integer` holds every 8-byte integer,
// signed or unsigned, and a currency amount stays raw, so 1.5 is 15000.
struct Scalar {
    enum Kind { Empty, Integer, Real, Currency, Date, Bool, Text } kind = Empty;
    Wide integer = 0;    // Integer; Bool as -1 or 0; Currency in units of 1/10000
    double real = 0;     // Real, Date
    // Read only when writing text, to choose 7 significant digits instead of 15.
    bool single = false; // Real: came from a 4-byte real (7 digits of text)
    std::string text;    // Text, in the ANSI code page
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The result views the argument's characters, so the argument must outlive it.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Only ASCII letters are folded, so "TRUE", "true" and "tRuE" all match "True".
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

// Reads the value of a variant that is neither a reference nor an array.
// DISP_E_TYPEMISMATCH for a type that takes part in no conversion.
HRESULT ReadScalar(const VARIANT& v, Scalar& out) {
    switch (v.vt) {
    case VT_EMPTY:
        out.kind = Scalar::Empty;
        return S_OK;
    case VT_I1:
        out.kind = Scalar::Integer;
        // CHAR is plain char, whose signedness varies, so the byte is read as signed: 0xFF gives
        // -1.
        out.integer = static_cast<signed char>(v.cVal);
        return S_OK;
    case VT_UI1:
        out.kind = Scalar::Integer;
        out.integer = v.bVal;
        return S_OK;
    case VT_I2:
        out.kind = Scalar::Integer;
        out.integer = v.iVal;
        return S_OK;
    case VT_UI2:
        out.kind = Scalar::Integer;
        out.integer = v.uiVal;
        return S_OK;
    case VT_I4:
    case VT_INT:
        out.kind = Scalar::Integer;
        out.integer = v.lVal;
        return S_OK;
    case VT_UI4:
    case VT_UINT:
        out.kind = Scalar::Integer;
        out.integer = v.ulVal;
        return S_OK;
    case VT_I8:
        out.kind = Scalar::Integer;
        out.integer = v.llVal;
        return S_OK;
    case VT_UI8:
        out.kind = Scalar::Integer;
        out.integer = v.ullVal;
        return S_OK;
    case VT_R4:
        out.kind = Scalar::Real;
        out.real = v.fltVal;
        out.single = true;
        return S_OK;
    case VT_R8:
        out.kind = Scalar::Real;
        out.real = v.dblVal;
        return S_OK;
    case VT_CY:
        out.kind = Scalar::Currency;
        // The raw amount in units of 1/10000 is kept, so no rounding happens before a target needs
        // it.
        out.integer = v.cyVal.int64;
        return S_OK;
    case VT_DATE:
        out.kind = Scalar::Date;
        out.real = v.date;
        return S_OK;
    case VT_BOOL:
        out.kind = Scalar::Bool;
        // Any non-zero boolVal counts as true and is normalised to -1.
        out.integer = v.boolVal ? -1 : 0;
        return S_OK;
    case VT_BSTR:
        out.kind = Scalar::Text;
        out.text = winplat::WideToAnsi(winplat::BstrView(v.bstrVal));
        return S_OK;
    // Any other type reaches here, so the caller reports a type mismatch.
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Rounds a currency amount (1/10000 units) to a whole number, half to even.
Wide RoundCurrency(Wide amount) {
    // Division truncates toward zero and `rest` keeps the sign. 25000 (2.5) gives whole 2 and rest
    // 5000; 2 is even, so the result is 2. 35000 gives 4, and -15000 gives whole -1, rest -5000,
    // and then -2.
    Wide whole = amount / 10000;
    const Wide rest = amount % 10000; // same sign as amount
    const Wide half = rest < 0 ? -rest : rest;
    if (half > 5000 || (half == 5000 && (whole % 2 != 0)))
        whole += amount < 0 ? -1 : 1;
    return whole;
}

// A real rounded half to even as an exact integer; overflow for reals
// beyond what any integer target holds, or not finite.
HRESULT RealToInteger(double real, Wide& out) {
    // NaN and infinities are reported as overflow, not as a type mismatch.
    if (!std::isfinite(real))
        return DISP_E_OVERFLOW;
    const double rounded = std::nearbyint(real); // the default mode rounds half to even
    // 1.9e19 lies just above 2^64 - 1 (about 1.845e19), so every value that could fit an 8-byte
    // target passes. The cast below then stays within 128 bits, and StoreInteger checks the exact
    // range of the target.
    if (rounded < -1.9e19 || rounded > 1.9e19)
        return DISP_E_OVERFLOW;
    out = static_cast<Wide>(rounded);
    return S_OK;
}

// A number text as an exact integer (whole-number texts) or rounded.
HRESULT TextToInteger(const std::string& text, Wide& out) {
    const auto number = winplat::detail::ReadNumberText(text);
    if (!number)
        return DISP_E_TYPEMISMATCH;
    // An exponent also makes a text non-integral, so "1e3" goes through the real path and gives
    // 1000, and "2.5" rounds to 2.
    if (!number->integral)
        return RealToInteger(number->real, out);
    // More than 2^64 - 1 fits no integer target. "-18446744073709551615" is still read exactly
    // here and is rejected later by the target's range check.
    if (number->magnitudeHuge)
        return DISP_E_OVERFLOW;
    out = number->negative ? -static_cast<Wide>(number->magnitude)
                           : static_cast<Wide>(number->magnitude);
    return S_OK;
}

HRESULT ToInteger(const Scalar& s, Wide& out) {
    switch (s.kind) {
    case Scalar::Empty:
        out = 0;
        return S_OK;
    case Scalar::Integer:
    case Scalar::Bool:
        out = s.integer;
        return S_OK;
    case Scalar::Currency:
        out = RoundCurrency(s.integer);
        return S_OK;
    case Scalar::Real:
    // A date rounds to whole days, half to even: 45000.5 gives 45000 and 45001.5 gives 45002.
    case Scalar::Date:
        return RealToInteger(s.real, out);
    case Scalar::Text:
        return TextToInteger(s.text, out);
    }
    // Reached only for a kind outside the enumeration.
    return DISP_E_TYPEMISMATCH;
}

HRESULT ToReal(const Scalar& s, double& out) {
    switch (s.kind) {
    case Scalar::Empty:
        out = 0;
        return S_OK;
    case Scalar::Integer:
    case Scalar::Bool:
        // Integers above 2^53 lose their lowest digits as a double.
        out = static_cast<double>(s.integer);
        return S_OK;
    case Scalar::Currency:
        out = static_cast<double>(s.integer) / 10000.0;
        return S_OK;
    case Scalar::Real:
    case Scalar::Date:
        out = s.real;
        return S_OK;
    case Scalar::Text: {
        const auto number = winplat::detail::ReadNumberText(s.text);
        if (!number)
            return DISP_E_TYPEMISMATCH;
        // strtod returns infinity for a text such as "1e400", and that counts as overflow.
        if (!std::isfinite(number->real))
            return DISP_E_OVERFLOW;
        out = number->real;
        return S_OK;
    }
    }
    return DISP_E_TYPEMISMATCH;
}

// The amount is computed in 128 bits, so an integer times 10000 cannot wrap before the 8-byte
// range check below.
HRESULT ToCurrency(const Scalar& s, LONGLONG& out) {
    Wide amount = 0;
    if (s.kind == Scalar::Currency) {
        amount = s.integer;
    } else if (s.kind == Scalar::Integer || s.kind == Scalar::Bool || s.kind == Scalar::Empty) {
        // The Empty kind carries integer 0, so an empty source gives an amount of 0. Integer 3
        // gives 30000.
        amount = s.integer * 10000;
    } else if (s.kind == Scalar::Text) {
        const auto number = winplat::detail::ReadNumberText(s.text);
        if (!number)
            return DISP_E_TYPEMISMATCH;
        if (number->integral) {
            if (number->magnitudeHuge)
                return DISP_E_OVERFLOW;
            // A whole-number text stays exact: "123" gives 1230000 without passing through a
            // double.
            amount = static_cast<Wide>(number->magnitude) * 10000;
            if (number->negative)
                amount = -amount;
        } else {
            // A fraction is scaled and then rounded half to even: "0.00005" gives 0.5, which
            // rounds to 0. "1.23456" gives 12346.
            HRESULT hr = RealToInteger(number->real * 10000.0, amount);
            if (FAILED(hr))
                return hr;
        }
    } else {
        HRESULT hr = RealToInteger(s.real * 10000.0, amount);
        if (FAILED(hr))
            return hr;
    }
    // The largest amount, about 9.22e14 in whole units, bounds every source.
    if (amount < std::numeric_limits<LONGLONG>::min() ||
        amount > std::numeric_limits<LONGLONG>::max())
        return DISP_E_OVERFLOW;
    out = static_cast<LONGLONG>(amount);
    return S_OK;
}

HRESULT ToDate(const Scalar& s, DATE& out) {
    // Text is read only in the date form, so a number text such as "45000" gives
    // DISP_E_TYPEMISMATCH.
    if (s.kind == Scalar::Text) {
        const auto date = winplat::ParseDate(s.text);
        if (!date)
            return DISP_E_TYPEMISMATCH;
        out = *date;
        return S_OK;
    }
    double real = 0;
    HRESULT hr = ToReal(s, real);
    if (FAILED(hr))
        return hr;
    // Numbers outside the date range give overflow, unlike text, which gives a type mismatch. An
    // empty source becomes 0, which is 1899-12-30.
    if (!winplat::detail::DateInRange(real))
        return DISP_E_OVERFLOW;
    out = real;
    return S_OK;
}

HRESULT ToBool(const Scalar& s, bool& out) {
    if (s.kind == Scalar::Text) {
        const std::string_view text = Trimmed(s.text);
        if (EqualsIgnoringCase(text, "True")) {
            out = true;
            return S_OK;
        }
        if (EqualsIgnoringCase(text, "False")) {
            out = false;
            return S_OK;
        }
        const auto number = winplat::detail::ReadNumberText(text);
        if (!number)
            return DISP_E_TYPEMISMATCH;
        // An integral text is judged by its exact magnitude, so "-0" is false and a huge magnitude
        // is true. Other texts are judged by their double: "0.0" is false and "1e-400" underflows
        // to 0 and is false.
        out = number->integral ? (number->magnitudeHuge || number->magnitude != 0)
                               : number->real != 0;
        return S_OK;
    }
    switch (s.kind) {
    case Scalar::Integer:
    case Scalar::Bool:
    case Scalar::Currency:
        out = s.integer != 0;
        return S_OK;
    case Scalar::Real:
    case Scalar::Date:
        out = s.real != 0;
        return S_OK;
    // Only Empty reaches here, because Text returned above, and it is false.
    default:
        out = false;
        return S_OK;
    }
}

std::string IntegerText(Wide value) {
    // 39 digits of a 128-bit value plus a sign fit in 48 characters. Digits are written backwards
    // from the end.
    char digits[48];
    char* end = digits + sizeof digits;
    char* p = end;
    const bool negative = value < 0;
    unsigned __int128 magnitude =
        negative ? static_cast<unsigned __int128>(-(value + 1)) + 1 : value;
    // The do-while writes "0" for zero.
    do {
        *--p = static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    } while (magnitude);
    if (negative)
        *--p = '-';
    return std::string(p, end);
}

std::string CurrencyText(LONGLONG amount) {
    // Widening first keeps the minimum 8-byte amount from overflowing in the division and
    // remainder.
    std::string text = IntegerText(static_cast<Wide>(amount) / 10000);
    Wide rest = static_cast<Wide>(amount) % 10000;
    if (rest == 0)
        return text;
    // For -5000 (-0.5) the whole part is 0, which prints as "0". So "-0" is written and the result
    // becomes "-0.5".
    if (rest < 0) {
        rest = -rest;
        if (amount > -10000)
            text = "-0"; // the whole part lost its sign
    }
    char fraction[8];
    // `rest` lies in 1..9999 here. Padding to four places keeps the leading zeros: 10050 gives
    // "0050", then "005", then "1.005".
    std::snprintf(fraction, sizeof fraction, "%04d", static_cast<int>(rest));
    std::string digits(fraction);
    // The loop stops because a non-zero `rest` has at least one non-zero digit.
    while (digits.back() == '0')
        digits.pop_back();
    return text + winplat::DecimalSeparator() + digits;
}

HRESULT ToText(const Scalar& s, USHORT flags, std::string& out) {
    switch (s.kind) {
    case Scalar::Empty:
        out.clear();
        return S_OK;
    case Scalar::Integer:
        out = IntegerText(s.integer);
        return S_OK;
    case Scalar::Real:
        // Seven digits print a 4-byte 0.1 as "0.1" rather than "0.100000001490116".
        out = winplat::detail::WriteRealText(s.real, s.single ? 7 : 15);
        return S_OK;
    case Scalar::Currency:
        out = CurrencyText(static_cast<LONGLONG>(s.integer));
        return S_OK;
    case Scalar::Date: {
        // Called with flags 0, so the full form is always chosen. A date out of range gives
        // E_INVALIDARG here, and overflow in ToDate.
        const auto text = winplat::FormatDate(s.real);
        if (!text)
            return E_INVALIDARG;
        out = *text;
        return S_OK;
    }
    case Scalar::Bool:
        // VARIANT_ALPHABOOL is the only flag that changes any output.
        if (flags & VARIANT_ALPHABOOL)
            out = s.integer ? "True" : "False";
        else
            out = s.integer ? "-1" : "0";
        return S_OK;
    case Scalar::Text:
        out = s.text;
        return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}

// Both limits fit inside Wide, so one comparison serves every target. 300 for an unsigned char or
// -1 for a ULONG gives overflow.
template <typename T> HRESULT StoreInteger(const Scalar& s, T& field) {
    Wide value = 0;
    HRESULT hr = ToInteger(s, value);
    if (FAILED(hr))
        return hr;
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
        return DISP_E_OVERFLOW;
    field = static_cast<T>(value);
    return S_OK;
}

// Builds the value of type `vt` (a scalar type) from `s` into `out`,
// which is VT_EMPTY on entry.
HRESULT Build(const Scalar& s, USHORT flags, VARTYPE vt, VARIANT& out) {
    HRESULT hr = S_OK;
    switch (vt) {
    case VT_I1: {
        // A signed temporary gives the range -128..127 whatever the signedness of CHAR.
        signed char value = 0;
        hr = StoreInteger(s, value);
        out.cVal = static_cast<CHAR>(value);
        break;
    }
    case VT_UI1:
        hr = StoreInteger(s, out.bVal);
        break;
    case VT_I2:
        hr = StoreInteger(s, out.iVal);
        break;
    case VT_UI2:
        hr = StoreInteger(s, out.uiVal);
        break;
    case VT_I4:
        hr = StoreInteger(s, out.lVal);
        break;
    case VT_INT:
        hr = StoreInteger(s, out.intVal);
        break;
    case VT_UI4:
        hr = StoreInteger(s, out.ulVal);
        break;
    case VT_UINT:
        hr = StoreInteger(s, out.uintVal);
        break;
    case VT_I8:
        hr = StoreInteger(s, out.llVal);
        break;
    case VT_UI8:
        hr = StoreInteger(s, out.ullVal);
        break;
    case VT_R4: {
        double real = 0;
        hr = ToReal(s, real);
        // Only finite values beyond FLT_MAX count as overflow here: 1e39 fails.
        if (SUCCEEDED(hr) && std::isfinite(real) && std::fabs(real) > FLT_MAX)
            hr = DISP_E_OVERFLOW;
        out.fltVal = static_cast<float>(real);
        break;
    }
    case VT_R8:
        hr = ToReal(s, out.dblVal);
        break;
    case VT_CY:
        hr = ToCurrency(s, out.cyVal.int64);
        break;
    case VT_DATE:
        hr = ToDate(s, out.date);
        break;
    case VT_BOOL: {
        bool value = false;
        hr = ToBool(s, value);
        out.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    }
    case VT_BSTR: {
        std::string text;
        hr = ToText(s, flags, text);
        if (SUCCEEDED(hr)) {
            const std::u16string wide = winplat::AnsiToWide(text);
            // The length is given in UTF-16 units, so embedded null characters are kept.
            out.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
            if (!out.bstrVal)
                hr = E_OUTOFMEMORY;
        }
        break;
    }
    default:
        // Returns before anything is stored.
        return DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr))
        return hr;
    // `vt` is set only on success, so after a failure `out` is still VT_EMPTY and clearing it
    // frees nothing.
    out.vt = vt;
    return S_OK;
}

} // namespace

HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* src, LCID, USHORT flags,
                            VARTYPE vt) {
    if (!dest || !src)
        return E_INVALIDARG;
    if (!winplat::detail::IsValidVariantType(src->vt))
        return DISP_E_BADVARTYPE;
    // VT_EMPTY and VT_NULL skip this check as targets; the branches below handle them.
    if (vt != VT_EMPTY && vt != VT_NULL && !winplat::detail::IsValidVariantType(vt))
        return DISP_E_BADVARTYPE;

    // The value to convert, read through a reference.
    VARIANT value;
    VariantInit(&value);
    // From here on, `value` holds the source read through any reference, and it is cleared below
    // on every path.
    HRESULT hr = VariantCopyInd(&value, src);
    if (FAILED(hr))
        return hr;

    VARIANT made;
    VariantInit(&made);
    // With VT_EMPTY as the target, `made` stays empty, so `dest` ends up cleared.
    if (vt == VT_EMPTY) {
        hr = S_OK;
    } else if (value.vt == vt) {
        // Ownership moves to `made`. Resetting `value` keeps the clear below from releasing what
        // `made` now holds.
        made = value; // the copy is the result
        VariantInit(&value);
    } else if (vt == VT_NULL || value.vt == VT_NULL || (vt & (VT_ARRAY | VT_BYREF)) ||
               (value.vt & VT_ARRAY)) {
        hr = DISP_E_TYPEMISMATCH;
    } else {
        Scalar scalar;
        hr = ReadScalar(value, scalar);
        if (SUCCEEDED(hr))
            hr = Build(scalar, flags, vt, made);
    }
    VariantClear(&value);
    if (FAILED(hr)) {
        VariantClear(&made);
        return hr;
    }
    // `src` has been read completely, so `dest` may be `src`.
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&made);
        return hr;
    }
    // The raw byte copy hands the resources of `made` to `dest`. `made` is not cleared afterwards,
    // so nothing is released twice.
    std::memcpy(static_cast<void*>(dest), &made, sizeof(VARIANT));
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt) {
    // The locale passed has no effect on the forms read or written.
    return VariantChangeTypeEx(dest, src, LOCALE_USER_DEFAULT, flags, vt);
}
