// GUIDs: the 16-byte identifiers of COM classes, interfaces and project
// objects, and their brace text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
//
// Memory order is the original's: Data1 as a 32-bit and Data2, Data3 as
// 16-bit little-endian numbers, then the 8 bytes of Data4 as they stand.
// The text form is exactly 38 characters; parsing accepts hexadecimal digits
// of either case, printing writes upper case.
//
// Ordering (`operator<`) is deliberately not defined here: the library
// defines its own order on GUIDs.
#pragma once

#include "winplat/result.h"
#include "winplat/types.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID must be 16 bytes");

using IID = GUID;
using CLSID = GUID;
using LPGUID = GUID*;
using LPIID = IID*;
using LPCLSID = CLSID*;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL{};
inline constexpr IID IID_NULL{};
inline constexpr CLSID CLSID_NULL{};

inline constexpr bool IsEqualGUID(REFGUID a, REFGUID b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
inline constexpr bool IsEqualIID(REFIID a, REFIID b) {
    return IsEqualGUID(a, b);
}
inline constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) {
    return IsEqualGUID(a, b);
}
inline constexpr bool operator==(const GUID& a, const GUID& b) {
    return IsEqualGUID(a, b);
}

// Defines a GUID constant from its numeric parts, as the original macro
// does; the constant is an inline constexpr variable, so the macro may stand
// in a header.
#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)                               \
    inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}

namespace winplat {

namespace detail {

// Length of the brace text without the braces' terminator.
inline constexpr std::size_t kGuidTextLength = 38;

template <class Ch> constexpr int GuidHexValue(Ch c) {
    // Compare full code units: a 16-bit character above 0x7F is never a digit.
    if (c >= Ch('0') && c <= Ch('9'))
        return static_cast<int>(c - Ch('0'));
    if (c >= Ch('a') && c <= Ch('f'))
        return static_cast<int>(c - Ch('a')) + 10;
    if (c >= Ch('A') && c <= Ch('F'))
        return static_cast<int>(c - Ch('A')) + 10;
    return -1;
}

// Reads `digits` hexadecimal digits at `s`; false on a non-digit.
template <class Ch> constexpr bool GuidReadHex(const Ch* s, int digits, std::uint32_t& out) {
    std::uint32_t v = 0;
    for (int i = 0; i < digits; ++i) {
        int d = GuidHexValue(s[i]);
        if (d < 0)
            return false;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    out = v;
    return true;
}

// Parses exactly the 38-character brace form.
template <class Ch> constexpr std::optional<GUID> ParseGuidText(const Ch* s, std::size_t n) {
    if (n != kGuidTextLength || s[0] != Ch('{') || s[37] != Ch('}'))
        return std::nullopt;
    if (s[9] != Ch('-') || s[14] != Ch('-') || s[19] != Ch('-') || s[24] != Ch('-'))
        return std::nullopt;
    GUID g{};
    std::uint32_t v = 0;
    if (!GuidReadHex(s + 1, 8, v))
        return std::nullopt;
    g.Data1 = v;
    if (!GuidReadHex(s + 10, 4, v))
        return std::nullopt;
    g.Data2 = static_cast<std::uint16_t>(v);
    if (!GuidReadHex(s + 15, 4, v))
        return std::nullopt;
    g.Data3 = static_cast<std::uint16_t>(v);
    // Data4: two bytes before the last dash, six after it.
    constexpr int kByteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!GuidReadHex(s + kByteAt[i], 2, v))
            return std::nullopt;
        g.Data4[i] = static_cast<std::uint8_t>(v);
    }
    return g;
}

// The brace text in upper case, followed by a terminating zero.
template <class Ch> constexpr std::array<Ch, kGuidTextLength + 1> FormatGuidText(const GUID& g) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::array<Ch, kGuidTextLength + 1> out{};
    std::size_t at = 0;
    auto put = [&](std::uint32_t value, int digits) {
        for (int i = digits - 1; i >= 0; --i)
            out[at++] = static_cast<Ch>(kHex[(value >> (4 * i)) & 0xF]);
    };
    out[at++] = Ch('{');
    put(g.Data1, 8);
    out[at++] = Ch('-');
    put(g.Data2, 4);
    out[at++] = Ch('-');
    put(g.Data3, 4);
    out[at++] = Ch('-');
    put(g.Data4[0], 2);
    put(g.Data4[1], 2);
    out[at++] = Ch('-');
    for (int i = 2; i < 8; ++i)
        put(g.Data4[i], 2);
    out[at++] = Ch('}');
    out[at] = Ch(0);
    return out;
}

} // namespace detail

// Parses the brace form (exactly 38 characters, no surrounding blanks).
constexpr std::optional<GUID> ParseGuid(std::string_view text) {
    return detail::ParseGuidText(text.data(), text.size());
}
constexpr std::optional<GUID> ParseGuid(std::u16string_view text) {
    return detail::ParseGuidText(text.data(), text.size());
}

// The brace form in upper case.
inline std::string GuidToString(const GUID& g) {
    auto text = detail::FormatGuidText<char>(g);
    return std::string(text.data(), detail::kGuidTextLength);
}
inline std::u16string GuidToWideString(const GUID& g) {
    auto text = detail::FormatGuidText<char16_t>(g);
    return std::u16string(text.data(), detail::kGuidTextLength);
}

// A GUID constant from its brace text, checked at compile time:
//   inline constexpr CLSID CLSID_Thing =
//       winplat::GuidLiteral("{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
// A malformed text does not compile.
consteval GUID GuidLiteral(std::string_view text) {
    auto g = ParseGuid(text);
    if (!g)
        throw "malformed GUID literal"; // not a constant expression: a compile error
    return *g;
}

} // namespace winplat

// The original's parsers of the brace text. On any malformed text the GUID
// is set to GUID_NULL and CLSIDFromString returns CO_E_CLASSSTRING,
// IIDFromString E_INVALIDARG. A null text is read as "no GUID": the result
// is GUID_NULL and S_OK, as on the original. A null output pointer gives
// E_INVALIDARG. Class names (ProgIDs) are not looked up.
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
HRESULT IIDFromString(LPCOLESTR text, LPIID iid);

// Writes the brace text with its terminating zero into `buffer`; returns the
// number of characters written including the terminator (39), or 0 when the
// buffer holds fewer than 39 characters.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int bufferChars);
