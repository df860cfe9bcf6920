// BSTR allocation.
//
// Block layout: [32-bit byte length][bytes][3 zero bytes]. The BSTR points
// just after the length. Three zero bytes follow the data so that a reader
// that scans for a 16-bit zero stops inside the block even when the byte
// length is odd.
#include "winplat/oleauto.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kPrefix = sizeof(std::uint32_t);
constexpr std::size_t kTail = 3;
// The byte length must fit the 32-bit prefix, with room for the tail.
constexpr std::uint64_t kMaxBytes = 0xFFFFFFFFull - kPrefix - kTail;

char* BlockOf(BSTR text) {
    return reinterpret_cast<char*>(text) - kPrefix;
}

// A BSTR of `bytes` bytes copied from `source` (zeros for null).
BSTR Allocate(const void* source, std::uint64_t bytes) {
    if (bytes > kMaxBytes)
        return nullptr;
    auto* block = static_cast<char*>(std::malloc(kPrefix + bytes + kTail));
    if (!block)
        return nullptr;
    const auto length = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &length, kPrefix);
    char* data = block + kPrefix;
    if (source)
        std::memcpy(data, source, bytes);
    else
        std::memset(data, 0, bytes);
    std::memset(data + bytes, 0, kTail);
    return reinterpret_cast<BSTR>(data);
}

std::size_t WideLength(const OLECHAR* text) {
    std::size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

} // namespace

BSTR SysAllocString(const OLECHAR* text) {
    if (!text)
        return nullptr;
    return Allocate(text, std::uint64_t{WideLength(text)} * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    return Allocate(text, std::uint64_t{length} * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(const char* bytes, UINT length) {
    return Allocate(bytes, length);
}

INT SysReAllocString(BSTR* target, const OLECHAR* text) {
    if (!target)
        return FALSE;
    // The new copy is made before the old block is freed: `text` may lie in it.
    BSTR fresh = SysAllocString(text);
    if (text && !fresh)
        return FALSE;
    SysFreeString(*target);
    *target = fresh;
    return TRUE;
}

INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length) {
    if (!target)
        return FALSE;
    BSTR fresh = SysAllocStringLen(text, length);
    if (!fresh)
        return FALSE;
    SysFreeString(*target);
    *target = fresh;
    return TRUE;
}

void SysFreeString(BSTR text) {
    if (text)
        std::free(BlockOf(text));
}

UINT SysStringByteLen(BSTR text) {
    if (!text)
        return 0;
    std::uint32_t length;
    std::memcpy(&length, BlockOf(text), kPrefix);
    return length;
}

UINT SysStringLen(BSTR text) {
    return SysStringByteLen(text) / sizeof(OLECHAR);
}
