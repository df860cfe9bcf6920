// The original's GUID text functions over the shared parser and printer of
// winplat/guid.h.
#include "winplat/guid.h"

namespace {

// Reads the brace form from a zero-terminated 16-bit text: exactly 38
// characters before the terminator. Never reads past the terminator.
std::optional<GUID> ParseTerminated(LPCOLESTR text) {
    std::size_t n = 0;
    while (n <= winplat::detail::kGuidTextLength && text[n] != 0)
        ++n;
    return winplat::detail::ParseGuidText(text, n);
}

HRESULT ParseInto(LPCOLESTR text, GUID* out, HRESULT malformed) {
    if (!out)
        return E_INVALIDARG;
    *out = GUID_NULL;
    if (!text)
        return S_OK;
    auto parsed = ParseTerminated(text);
    if (!parsed)
        return malformed;
    *out = *parsed;
    return S_OK;
}

} // namespace

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
    return ParseInto(text, clsid, CO_E_CLASSSTRING);
}

HRESULT IIDFromString(LPCOLESTR text, LPIID iid) {
    return ParseInto(text, iid, E_INVALIDARG);
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int bufferChars) {
    constexpr int kNeeded = static_cast<int>(winplat::detail::kGuidTextLength) + 1;
    if (!buffer || bufferChars < kNeeded)
        return 0;
    auto text = winplat::detail::FormatGuidText<char16_t>(guid);
    for (int i = 0; i < kNeeded; ++i)
        buffer[i] = text[static_cast<std::size_t>(i)];
    return kNeeded;
}
