// Automation variants as text and back.
//
// Both directions work on one value: a single VARIANT, or one element of the
// SAFEARRAY it holds. An element is read into (or parsed from) a VARIANT of
// its own, so that single values and elements take the same road.
//
// A VARIANT-typed value is converted by a nested conversion of the value
// inside it. A guard per direction refuses a third level (a variant inside
// a variant inside a variant). The guards are per thread: they only stop the
// recursion of one call, never a conversion running on another thread.
#include "wFunctionsVariant.h"

#include "../frame/ModuleState.h"
#include "winplat/codepage.h"
#include "winplat/variantconv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>

namespace {

using wFunctions::VARIANT_CONV_DONE;
using wFunctions::VARIANT_CONV_EMPTY;
using wFunctions::VARIANT_CONV_REFUSED;

// Set while a VARIANT-typed value of this thread is being converted.
thread_local bool tConvertingInnerToText = false;
thread_local bool tConvertingInnerFromText = false;

class GuardScope {
public:
    explicit GuardScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~GuardScope() { flag_ = false; }
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;

private:
    bool& flag_;
};

// The type code a request cannot be handled with; its name reads
// "***unknown***(49151)* ".
constexpr int kUnhandled = -1;

// ---------------------------------------------------------------------------
// Type descriptions

const char* TypeName(int code) {
    switch (code) {
    case VT_EMPTY:
        return "empty";
    case VT_NULL:
        return "Null";
    case VT_I2:
        return "2-byte short";
    case VT_I4:
        return "4-byte long";
    case VT_R4:
        return "4-byte float";
    case VT_R8:
        return "8-byte double";
    case VT_CY:
        return "currency";
    case VT_DATE:
        return "DATE";
    case VT_BSTR:
        return "BSTR";
    case VT_DISPATCH:
        return "IDispatch*";
    case VT_ERROR:
        return "Return value";
    case VT_BOOL:
        return "boolean";
    case VT_VARIANT:
        return "VARIANT";
    case VT_UNKNOWN:
        return "IUnknown FAR*";
    case VT_I1:
        return "1-byte char";
    case VT_UI1:
        return "1-byte byte";
    case VT_UI2:
        return "2-byte word";
    case VT_UI4:
        return "4-byte dword";
    case VT_VOID:
        return "void";
    case VT_HRESULT:
        return "HRESULT";
    default:
        return nullptr;
    }
}

// The name of a type code and its trailer: "* " for a by-reference code,
// " " otherwise.
std::string TypeDescription(int code) {
    const bool byReference = (code & VT_BYREF) != 0;
    code &= ~VT_BYREF;
    std::string text;
    if (const char* name = TypeName(code)) {
        text = name;
    } else {
        char unknown[32];
        std::snprintf(unknown, sizeof unknown, "***unknown***(%u)",
                      static_cast<unsigned>(code) & 0xFFFFu);
        text = unknown;
    }
    text += byReference ? "* " : " ";
    return text;
}

// ---------------------------------------------------------------------------
// Value texts

// A real with `digits` significant digits: fixed form unless the decimal
// exponent is below -1 or above digits - 1, then "d.ddde+XXX"; trailing
// zeros of the fraction are dropped, the separator stays, and a separator
// at the end gets a "0" after it.
std::string RealText(double value, int digits) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    const char separator = winplat::DecimalSeparator();

    char buffer[400];
    auto scientific = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::scientific, digits - 1);
    std::string text(buffer, scientific.ptr);
    const std::size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);

    auto dropTrailingZeros = [](std::string& number) {
        const std::size_t point = number.find('.');
        if (point == std::string::npos) {
            number += '.';
            return;
        }
        while (number.size() > point + 1 && number.back() == '0')
            number.pop_back();
    };

    if (exponent < -1 || exponent > digits - 1) {
        std::string mantissa = text.substr(0, e);
        dropTrailingZeros(mantissa);
        char tail[16];
        std::snprintf(tail, sizeof tail, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
        text = mantissa + tail;
    } else {
        auto fixed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                   digits - 1 - exponent);
        text.assign(buffer, fixed.ptr);
        dropTrailingZeros(text);
        if (text.back() == '.')
            text += '0';
    }
    std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

std::string SignedText(long long value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld", value);
    return buffer;
}

std::string UnsignedText(unsigned long long value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%llu", value);
    return buffer;
}

// ---------------------------------------------------------------------------
// Arrays

// The array a variant with the array bit holds, read through the reference
// of a by-reference array; null when there is none.
SAFEARRAY* ArrayOf(const VARIANT& v) {
    if (v.vt & VT_BYREF)
        return v.pparray ? *v.pparray : nullptr;
    return v.parray;
}

// Bytes of one element of a fixed-size type; 0 for the others.
std::size_t FixedSize(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
        return 4;
    case VT_R8:
    case VT_DATE:
        return 8;
    default:
        return 0;
    }
}

// Whether the array's elements can be read and written as values of type
// `vt`: strings and variants by their kind, the other types by their size.
// The variant's type code is the caller's claim; the array's element layout
// decides what may safely be read or written.
bool ElementsAre(SAFEARRAY* psa, VARTYPE vt) {
    constexpr USHORT kKinds = FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT | FADF_RECORD;
    if (vt == VT_BSTR)
        return (psa->fFeatures & FADF_BSTR) != 0;
    if (vt == VT_VARIANT)
        return (psa->fFeatures & FADF_VARIANT) != 0;
    const std::size_t size = FixedSize(vt);
    return size != 0 && !(psa->fFeatures & kKinds) && psa->cbElements == size;
}

bool HasNoElements(SAFEARRAY* psa) {
    for (UINT i = 0; i < psa->cDims; ++i) {
        if (psa->rgsabound[i].cElements == 0)
            return true;
    }
    return false;
}

// Reads one element into `out` (VT_EMPTY on entry) as a value of type `vt`;
// a VARIANT element becomes the variant it holds.
bool ReadElement(SAFEARRAY* psa, const LONG* indices, VARTYPE vt, VARIANT& out) {
    if (!ElementsAre(psa, vt))
        return false;
    if (vt == VT_VARIANT)
        return SUCCEEDED(SafeArrayGetElement(psa, indices, &out));
    void* target = vt == VT_BSTR ? static_cast<void*>(&out.bstrVal) : &out.llVal;
    if (FAILED(SafeArrayGetElement(psa, indices, target)))
        return false;
    out.vt = vt;
    return true;
}

// Stores `value` into one element of type `vt`; `value` is a VARIANT of
// that type, or for a VARIANT element the variant to store.
bool WriteElement(SAFEARRAY* psa, const LONG* indices, VARTYPE vt, VARIANT& value) {
    if (!ElementsAre(psa, vt))
        return false;
    void* source = vt == VT_VARIANT ? static_cast<void*>(&value)
                   : vt == VT_BSTR  ? static_cast<void*>(value.bstrVal)
                                    : static_cast<void*>(&value.llVal);
    return SUCCEEDED(SafeArrayPutElement(psa, indices, source));
}

// ---------------------------------------------------------------------------
// Variant to text

struct TextResult {
    int code = VARIANT_CONV_REFUSED;
    std::string value;
    std::string type;
    int dimensions = 0;
};

TextResult ToText(const VARIANT& value, LONG* indices, int indexCount, int* elementVarType,
                  bool fullPrecision, double tolerance);

// Converts a value of type `vt` held by `source` (a single value, or an
// element read into a VARIANT of its own) into `result`, whose type
// description holds the text so far.
void ConvertValue(const VARIANT& source, int vt, bool isElement, bool fullPrecision,
                  double tolerance, int* elementVarType, TextResult& result) {
    switch (vt) {
    case VT_EMPTY:
        result.code = VARIANT_CONV_EMPTY;
        return;
    case VT_I2:
        result.value = SignedText(source.iVal);
        break;
    case VT_BOOL:
        result.value = SignedText(source.boolVal);
        break;
    case VT_I1:
        result.value = SignedText(static_cast<signed char>(source.cVal));
        break;
    case VT_I4:
        result.value = SignedText(source.lVal);
        break;
    case VT_UI1:
        result.value = UnsignedText(source.bVal);
        break;
    case VT_UI2:
        result.value = UnsignedText(source.uiVal);
        break;
    case VT_UI4:
        result.value = UnsignedText(source.ulVal);
        break;
    case VT_R4:
        result.value = RealText(source.fltVal, 6);
        break;
    case VT_R8:
        result.value = RealText(source.dblVal, fullPrecision ? 18 : 6);
        break;
    case VT_DATE: {
        VARIANT date;
        VariantInit(&date);
        date.vt = VT_DATE;
        date.date = source.date;
        VARIANT text;
        VariantInit(&text);
        // A date outside the range has no text: refused rather than shown
        // as an empty success.
        if (FAILED(VariantChangeType(&text, &date, 0, VT_BSTR)))
            return;
        result.value = winplat::WideToAnsi(winplat::BstrView(text.bstrVal));
        VariantClear(&text);
        break;
    }
    case VT_BSTR: {
        result.value = winplat::WideToAnsi(winplat::BstrView(source.bstrVal));
        // The value text is a C string: it ends at a zero inside the BSTR.
        result.value.resize(std::strlen(result.value.c_str()));
        break;
    }
    case VT_VARIANT: {
        // For a single value, the variant itself dereferenced; a VT_VARIANT
        // that is no reference holds no value, so this copy is refused.
        VARIANT inner;
        VariantInit(&inner);
        const VARIANT* contained = &source;
        if (!isElement) {
            if (FAILED(VariantCopyInd(&inner, &source)))
                return;
            contained = &inner;
        }
        if (tConvertingInnerToText) {
            VariantClear(&inner);
            return;
        }
        LONG innerIndices[2] = {0, 0};
        TextResult nested;
        {
            GuardScope guard(tConvertingInnerToText);
            nested = ToText(*contained, innerIndices, 2, nullptr, fullPrecision, tolerance);
        }
        if (elementVarType)
            *elementVarType = contained->vt;
        VariantClear(&inner);
        result.code = nested.code;
        result.value = std::move(nested.value);
        result.type += nested.type;
        return;
    }
    default:
        return; // no text form
    }
    result.code = VARIANT_CONV_DONE;
}

TextResult ToText(const VARIANT& value, LONG* indices, int indexCount, int* elementVarType,
                  bool fullPrecision, double tolerance) {
    TextResult result;
    int vt = value.vt;
    SAFEARRAY* psa = nullptr;
    if (vt & VT_ARRAY) {
        psa = ArrayOf(value);
        if (!indices || !psa) {
            vt = kUnhandled;
        } else {
            result.dimensions = static_cast<int>(psa->cDims);
            if (result.dimensions > indexCount) {
                result.type = "Array dim-error / ";
                vt = kUnhandled;
            } else {
                for (UINT dim = 1; dim <= psa->cDims; ++dim) {
                    LONG lower = 0, upper = 0;
                    SafeArrayGetLBound(psa, dim, &lower);
                    SafeArrayGetUBound(psa, dim, &upper);
                    LONG& index = indices[dim - 1];
                    if (index > upper)
                        index = upper;
                    if (index < lower)
                        index = lower;
                }
                result.type = "Array / ";
                vt &= VT_TYPEMASK;
            }
        }
    } else if (vt & VT_BYREF) {
        result.type = "By Ref / "; // the reference is not followed
        vt = VT_EMPTY;
    } else if (vt & VT_RESERVED) {
        result.type = "Reserved / ";
        vt &= VT_TYPEMASK;
    }
    result.type += TypeDescription(vt);

    if (!psa || vt == kUnhandled) {
        ConvertValue(value, vt, false, fullPrecision, tolerance, elementVarType, result);
        return result;
    }

    // One element of the array.
    switch (vt) {
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_BSTR:
    case VT_BOOL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
        if (HasNoElements(psa)) {
            result.value = "Empty Array";
            result.code = VARIANT_CONV_DONE;
            return result;
        }
        [[fallthrough]];
    case VT_DATE:
    case VT_VARIANT: {
        VARIANT element;
        VariantInit(&element);
        if (!ReadElement(psa, indices, static_cast<VARTYPE>(vt), element))
            return result;
        ConvertValue(element, vt, true, fullPrecision, tolerance, elementVarType, result);
        VariantClear(&element);
        return result;
    }
    default:
        // Empty elements, and types without text form, whose elements are
        // not read at all.
        ConvertValue(value, vt, true, fullPrecision, tolerance, elementVarType, result);
        return result;
    }
}

void CopyText(char* target, int capacity, const std::string& text) {
    if (!target || capacity < 1)
        return;
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

// ---------------------------------------------------------------------------
// Text to variant

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

// The leading integer of a text with automatic base, as the C library's
// strtol/strtoul read it: the sign and the magnitude, saturated just above
// the 32-bit range.
struct LeadingInteger {
    bool negative = false;
    std::uint64_t magnitude = 0;
};

LeadingInteger ReadLeadingInteger(const char* s) {
    constexpr std::uint64_t kCap = 0x1FFFFFFFFull; // anything above 32 bits
    LeadingInteger result;
    while (IsSpace(*s))
        ++s;
    if (*s == '+' || *s == '-')
        result.negative = *s++ == '-';
    int base = 10;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && DigitValue(s[2]) < 16) {
        base = 16;
        s += 2;
    } else if (s[0] == '0') {
        base = 8;
    }
    for (; DigitValue(*s) < base; ++s)
        result.magnitude = std::min(kCap, result.magnitude * base + DigitValue(*s));
    return result;
}

std::int32_t SignedValue(const char* text) {
    const LeadingInteger n = ReadLeadingInteger(text);
    if (n.negative)
        return n.magnitude >= 0x80000000ull ? std::numeric_limits<std::int32_t>::min()
                                            : -static_cast<std::int32_t>(n.magnitude);
    return n.magnitude > 0x7FFFFFFFull ? std::numeric_limits<std::int32_t>::max()
                                       : static_cast<std::int32_t>(n.magnitude);
}

std::uint32_t UnsignedValue(const char* text) {
    const LeadingInteger n = ReadLeadingInteger(text);
    if (n.magnitude > 0xFFFFFFFFull)
        return 0xFFFFFFFFu;
    const auto magnitude = static_cast<std::uint32_t>(n.magnitude);
    return n.negative ? 0u - magnitude : magnitude; // a negated unsigned value, as strtoul does
}

// The leading decimal integer (blanks, sign, digits), saturated to int.
long long LeadingDecimal(const char* s) {
    while (IsSpace(*s))
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    long long magnitude = 0;
    for (; IsDecimalDigit(*s); ++s)
        magnitude = std::min(0x100000000ll, magnitude * 10 + (*s - '0'));
    return negative ? -magnitude : magnitude;
}

locale_t ClassicLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// The longest decimal number at the start of the text (blanks, sign,
// digits, a decimal point '.' or the locale's separator, digits, an
// exponent); 0 when there is none.
double LeadingReal(const char* s) {
    const char separator = winplat::DecimalSeparator();
    while (IsSpace(*s))
        ++s;
    std::string number;
    if (*s == '+' || *s == '-')
        number += *s++;
    std::size_t digits = 0;
    for (; IsDecimalDigit(*s); ++s, ++digits)
        number += *s;
    if (*s == '.' || *s == separator) {
        number += '.';
        for (++s; IsDecimalDigit(*s); ++s, ++digits)
            number += *s;
    }
    if (digits == 0)
        return 0;
    if (*s == 'e' || *s == 'E') {
        const char* e = s + 1;
        std::string exponent = "e";
        if (*e == '+' || *e == '-')
            exponent += *e++;
        if (IsDecimalDigit(*e)) {
            for (; IsDecimalDigit(*e); ++e)
                exponent += *e;
            number += exponent;
        }
    }
    return strtod_l(number.c_str(), nullptr, ClassicLocale());
}

float ToSingle(double value) {
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
        return value < 0 ? -std::numeric_limits<float>::infinity()
                         : std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

VARIANT_BOOL BooleanValue(const char* text) {
    std::string upper(text, strnlen(text, 31));
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    if (upper == "TRUE")
        return 1;
    const long long n = LeadingDecimal(text);
    if (n == -1)
        return -1;
    return n != 0 ? 1 : 0;
}

int FromText(const char* text, VARIANT& value, const LONG* indices, int elementVarType);

// Parses `text` as a value of type `vt` into `out` (VT_EMPTY on entry).
// For VT_VARIANT, `out` becomes the contained variant.
int ParseValue(const char* text, VARTYPE vt, bool isElement, int elementVarType, VARIANT& out) {
    switch (vt) {
    case VT_EMPTY:
        return VARIANT_CONV_DONE;
    case VT_I2:
        out.iVal = static_cast<SHORT>(SignedValue(text));
        break;
    case VT_I4:
        out.lVal = SignedValue(text);
        break;
    case VT_I1:
        out.cVal = static_cast<CHAR>(static_cast<signed char>(SignedValue(text)));
        break;
    case VT_UI1:
        out.bVal = static_cast<BYTE>(UnsignedValue(text));
        break;
    case VT_UI2:
        out.uiVal = static_cast<USHORT>(UnsignedValue(text));
        break;
    case VT_UI4:
        out.ulVal = UnsignedValue(text);
        break;
    case VT_R4:
        out.fltVal = ToSingle(LeadingReal(text));
        break;
    case VT_R8:
        out.dblVal = LeadingReal(text);
        break;
    case VT_DATE: {
        VARIANT source;
        VariantInit(&source);
        source.vt = VT_BSTR;
        const std::u16string wide = winplat::AnsiToWide(text);
        source.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        VARIANT date;
        VariantInit(&date);
        const HRESULT hr =
            source.bstrVal ? VariantChangeType(&date, &source, 0, VT_DATE) : E_OUTOFMEMORY;
        VariantClear(&source);
        // A text that is no date leaves the value as it was.
        if (FAILED(hr))
            return VARIANT_CONV_REFUSED;
        out.date = date.date;
        break;
    }
    case VT_BSTR: {
        const std::u16string wide = winplat::AnsiToWide(text);
        out.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        if (!out.bstrVal)
            return VARIANT_CONV_REFUSED;
        break;
    }
    case VT_BOOL:
        out.boolVal = BooleanValue(text);
        break;
    case VT_VARIANT: {
        if (tConvertingInnerFromText)
            return VARIANT_CONV_REFUSED;
        VARIANT contained;
        VariantInit(&contained);
        if (isElement)
            contained.vt = static_cast<VARTYPE>(elementVarType);
        else
            contained.vt = (text[0] != '\0' && !IsDecimalDigit(text[0])) ? VT_BSTR : VT_I4;
        const LONG innerIndices[2] = {0, 0};
        int nested;
        {
            GuardScope guard(tConvertingInnerFromText);
            nested = FromText(text, contained, innerIndices, elementVarType);
        }
        if (nested != VARIANT_CONV_DONE)
            return VARIANT_CONV_REFUSED; // a refused parse allocated nothing
        out = contained;
        return VARIANT_CONV_DONE;
    }
    default:
        return VARIANT_CONV_REFUSED;
    }
    out.vt = vt;
    return VARIANT_CONV_DONE;
}

// Moves a parsed value into a single variant of type `vt`: its value part
// at the type's width, or the whole variant for VT_VARIANT.
void StoreSingle(VARIANT& value, VARTYPE vt, VARIANT& parsed) {
    if (vt == VT_VARIANT) {
        value = parsed; // the variant-typed value becomes the contained variant
        return;
    }
    const std::size_t size = vt == VT_BSTR ? sizeof(BSTR) : FixedSize(vt);
    std::memcpy(&value.llVal, &parsed.llVal, size);
}

int FromText(const char* text, VARIANT& value, const LONG* indices, int elementVarType) {
    const VARTYPE vt = value.vt;
    if (vt & VT_ARRAY) {
        SAFEARRAY* psa = ArrayOf(value);
        if (!indices || !psa)
            return VARIANT_CONV_REFUSED;
        for (UINT dim = 1; dim <= psa->cDims; ++dim) {
            LONG lower = 0, upper = 0;
            SafeArrayGetLBound(psa, dim, &lower);
            SafeArrayGetUBound(psa, dim, &upper);
            if (indices[dim - 1] < lower || indices[dim - 1] > upper)
                return VARIANT_CONV_REFUSED;
        }
        const VARTYPE base = vt & VT_TYPEMASK;
        VARIANT parsed;
        VariantInit(&parsed);
        const int code = ParseValue(text, base, true, elementVarType, parsed);
        if (code != VARIANT_CONV_DONE || base == VT_EMPTY)
            return code;
        // The element is written in place, only once the text has parsed.
        const bool stored = WriteElement(psa, indices, base, parsed);
        VariantClear(&parsed);
        return stored ? VARIANT_CONV_DONE : VARIANT_CONV_REFUSED;
    }
    if (vt & (VT_BYREF | VT_RESERVED))
        return VARIANT_CONV_REFUSED;
    VARIANT parsed;
    VariantInit(&parsed);
    const int code = ParseValue(text, vt, false, elementVarType, parsed);
    if (code == VARIANT_CONV_DONE && vt != VT_EMPTY)
        StoreSingle(value, vt, parsed);
    return code;
}

} // namespace

namespace wFunctions {

int variant_VariantToStr(char* valueText, int valueTextSize, const VARIANT* value, char* typeText,
                         int typeTextSize, LONG* indices, int indexCount, int* dimensionCount,
                         int* elementVarType, bool fullPrecision, double tolerance) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    TextResult result;
    if (value) {
        result = ToText(*value, indices, indexCount, elementVarType, fullPrecision, tolerance);
    } else {
        result.type = TypeDescription(kUnhandled);
    }
    CopyText(valueText, valueTextSize, result.value);
    CopyText(typeText, typeTextSize, result.type);
    if (dimensionCount)
        *dimensionCount = result.dimensions;
    return result.code;
}

int variant_StrToVariant(const char* text, VARIANT* value, const LONG* indices,
                         int elementVarType) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!text || !value)
        return VARIANT_CONV_REFUSED;
    return FromText(text, *value, indices, elementVarType);
}

} // namespace wFunctions
