// variant_StrToVariant on any text, into the target type chosen by the first
// input byte:
//   bits 0-3  the type code (table below; some are refused types),
//   bit 4     into an element of a 2-D array with non-zero lower bounds
//             instead of a single value,
//   bits 5-7  for a VARIANT array, the type of the contained value.
// The rest of the input is the text (it ends at the first zero byte).
//
// Whatever parses must convert back to text without overrunning the
// capacity, and the value texts of integers, full-precision reals and dates
// must parse back to the same value.
#include "wFunctionsVariant.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr VARTYPE kTypes[16] = {
    VT_EMPTY,   VT_I2, VT_I4,  VT_R4,  VT_R8,  VT_DATE, VT_BSTR,          VT_BOOL,
    VT_VARIANT, VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_CY,   VT_BYREF | VT_I4, VT_NULL};
constexpr int kElementTypes[8] = {VT_I4,   VT_BSTR,    VT_R8,  VT_DATE,
                                  VT_BOOL, VT_VARIANT, VT_UI1, VT_ARRAY | VT_I4};

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Converts the value (or element {2, -1}) back to text with a small
// capacity; `text` holds capacity + 1 bytes. The text must end inside the
// capacity, and the byte after it stays untouched.
int BackToText(const VARIANT& v, bool element, char* text, int capacity, bool fullPrecision) {
    LONG indices[10] = {2, -1};
    char type[64];
    std::memset(text, '#', static_cast<std::size_t>(capacity) + 1);
    const int code = wFunctions::variant_VariantToStr(text, capacity, &v, type, sizeof type,
                                                      element ? indices : nullptr, 10, nullptr,
                                                      nullptr, fullPrecision, 0);
    Check(code == -2 || code == -1 || code == 0);
    Check(std::memchr(text, '\0', static_cast<std::size_t>(capacity)) != nullptr);
    Check(text[capacity] == '#');
    Check(std::memchr(type, '\0', sizeof type) != nullptr);
    return code;
}

// The text of a single value of a type whose text form reads back exactly,
// parsed again into a fresh value of the same type.
void CheckRoundTrip(const VARIANT& v) {
    switch (v.vt) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_BOOL:
    case VT_R8:
    case VT_DATE:
        break;
    default:
        return;
    }
    if (v.vt == VT_R8 && !std::isfinite(v.dblVal))
        return; // "inf" has no number form to read
    char text[65];
    if (BackToText(v, false, text, 64, true) != -2)
        return;
    VARIANT back;
    VariantInit(&back);
    back.vt = v.vt;
    Check(wFunctions::variant_StrToVariant(text, &back, nullptr, 0) == -2);
    switch (v.vt) {
    case VT_R8:
        Check(back.dblVal == v.dblVal);
        break;
    case VT_DATE:
        Check(back.date == v.date);
        break;
    case VT_I1:
    case VT_UI1:
        Check(back.bVal == v.bVal);
        break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        Check(back.uiVal == v.uiVal);
        break;
    default:
        Check(back.ulVal == v.ulVal);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const VARTYPE vt = kTypes[data[0] & 0x0F];
    const bool element = (data[0] & 0x10) != 0;
    const int elementType = kElementTypes[data[0] >> 5];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    char back[65];
    if (!element) {
        VARIANT v;
        VariantInit(&v);
        v.vt = vt;
        const int code = wFunctions::variant_StrToVariant(text.c_str(), &v, nullptr, elementType);
        Check(code == -2 || code == -1);
        if (code == -2) {
            BackToText(v, false, back, 16, false);
            CheckRoundTrip(v);
        }
        if (!(v.vt & VT_BYREF))
            VariantClear(&v);
        return 0;
    }

    if (vt == VT_EMPTY || vt == VT_NULL || (vt & VT_BYREF))
        return 0; // no array holds these
    SAFEARRAYBOUND bounds[] = {{3, 1}, {2, -1}};
    VARIANT v;
    VariantInit(&v);
    v.vt = static_cast<VARTYPE>(VT_ARRAY | vt);
    v.parray = SafeArrayCreate(vt, 2, bounds);
    if (!v.parray)
        return 0;
    const LONG indices[] = {2, -1};
    const int code = wFunctions::variant_StrToVariant(text.c_str(), &v, indices, elementType);
    Check(code == -2 || code == -1);
    BackToText(v, true, back, 16, false);
    VariantClear(&v);
    return 0;
}
