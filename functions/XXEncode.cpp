// XX text encoding of byte blocks and the 22-character packing of GUIDs.
//
// Both directions are table-driven and branch-free inside their loops:
// encoding looks up twelve bits at a time (two characters per lookup),
// decoding looks up each character once and collects an "invalid" flag that
// is tested once per call, since any invalid character fails the whole text.
#include "wFunctionsXX.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "+-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
static_assert(sizeof(kAlphabet) == 65);

// Two characters for every 12-bit value: entry v holds the characters of
// v >> 6 and v & 63, in text order.
struct CharPair {
    char c[2];
};
constexpr std::array<CharPair, 4096> MakePairs() {
    std::array<CharPair, 4096> pairs{};
    for (unsigned v = 0; v < 4096; ++v)
        pairs[v] = CharPair{{kAlphabet[v >> 6], kAlphabet[v & 63]}};
    return pairs;
}
constexpr std::array<CharPair, 4096> kPairs = MakePairs();

// Character value for every byte; kInvalid for bytes outside the alphabet.
// kInvalid has a bit that no valid value has, so OR-ing the values of a run
// of characters tells whether any of them was invalid.
constexpr std::uint32_t kInvalid = 0x80;
constexpr std::array<std::uint32_t, 256> MakeValues() {
    std::array<std::uint32_t, 256> values{};
    for (auto& v : values)
        v = kInvalid;
    for (unsigned i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = i;
    return values;
}
constexpr std::array<std::uint32_t, 256> kValues = MakeValues();

inline std::uint32_t Value(char c) {
    return kValues[static_cast<unsigned char>(c)];
}

// Writes the four characters of the 24-bit group `v`.
inline void PutGroup(char* out, std::uint32_t v) {
    std::memcpy(out, kPairs[v >> 12].c, 2);
    std::memcpy(out + 2, kPairs[v & 0xFFF].c, 2);
}

inline std::uint32_t Group(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

// Encodes `groups` complete groups of three bytes.
void EncodeGroups(const unsigned char* in, std::size_t groups, char* out) {
    // Four groups per round: independent lookups the processor can overlap.
    for (; groups >= 4; groups -= 4, in += 12, out += 16) {
        const std::uint32_t v0 = Group(in);
        const std::uint32_t v1 = Group(in + 3);
        const std::uint32_t v2 = Group(in + 6);
        const std::uint32_t v3 = Group(in + 9);
        PutGroup(out, v0);
        PutGroup(out + 4, v1);
        PutGroup(out + 8, v2);
        PutGroup(out + 12, v3);
    }
    for (; groups > 0; --groups, in += 3, out += 4)
        PutGroup(out, Group(in));
}

// Decodes the four characters at `in` into a 24-bit group; ORs the raw
// character values into `bad`.
inline std::uint32_t DecodeGroup(const char* in, std::uint32_t& bad) {
    const std::uint32_t a = Value(in[0]);
    const std::uint32_t b = Value(in[1]);
    const std::uint32_t c = Value(in[2]);
    const std::uint32_t d = Value(in[3]);
    bad |= a | b | c | d;
    return (a << 18) | (b << 12) | (c << 6) | d;
}

inline void PutBytes(unsigned char* out, std::uint32_t v) {
    out[0] = static_cast<unsigned char>(v >> 16);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v);
}

void GuidBytes(const GUID& g, unsigned char b[16]) {
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<unsigned char>(g.Data1 >> (8 * i));
    b[4] = static_cast<unsigned char>(g.Data2);
    b[5] = static_cast<unsigned char>(g.Data2 >> 8);
    b[6] = static_cast<unsigned char>(g.Data3);
    b[7] = static_cast<unsigned char>(g.Data3 >> 8);
    std::memcpy(b + 8, g.Data4, 8);
}

GUID GuidFromBytes(const unsigned char b[16]) {
    GUID g{};
    g.Data1 = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
              (std::uint32_t{b[3]} << 24);
    g.Data2 = static_cast<std::uint16_t>(b[4] | (b[5] << 8));
    g.Data3 = static_cast<std::uint16_t>(b[6] | (b[7] << 8));
    std::memcpy(g.Data4, b + 8, 8);
    return g;
}

constexpr unsigned kPackedGuidLength = 22;

} // namespace

namespace wFunctions {

char* XXEncode(const void* data, unsigned int size, unsigned int* textSize) {
    if (textSize)
        *textSize = 0;
    if (!data)
        return nullptr;

    // 4 header characters and ceil(8 * size / 6) data characters. Counted in
    // 64 bits: in 32 bits, 8 * size wraps for blocks of 512 MiB and more and
    // the text would overrun its allocation.
    const std::uint64_t bits = std::uint64_t{size} * 8;
    const std::uint64_t length = (bits + 24) / 6 + (bits % 6 != 0 ? 1 : 0);
    if (length + 1 > 0xFFFFFFFFull)
        return nullptr; // *textSize could not hold it
    char* text = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (!text)
        return nullptr;

    const auto* in = static_cast<const unsigned char*>(data);
    const std::uint32_t header = ((size & 0xFF) << 16) | (size & 0xFF00) | ((size >> 16) & 0xFF);
    PutGroup(text, header);

    const std::size_t groups = size / 3;
    char* out = text + 4;
    EncodeGroups(in, groups, out);
    out += groups * 4;
    in += groups * 3;

    // One or two bytes left: a group padded with zero bytes, cut to the
    // characters that carry data bits.
    switch (size % 3) {
    case 1: {
        const std::uint32_t v = std::uint32_t{in[0]} << 16;
        std::memcpy(out, kPairs[v >> 12].c, 2);
        out += 2;
        break;
    }
    case 2: {
        const std::uint32_t v = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8);
        std::memcpy(out, kPairs[v >> 12].c, 2);
        out[2] = kAlphabet[(v >> 6) & 63];
        out += 3;
        break;
    }
    default:
        break;
    }
    *out = '\0';

    if (textSize)
        *textSize = static_cast<unsigned int>(length + 1);
    return text;
}

void* XXDecode(const char* text, unsigned int* dataSize) {
    if (dataSize)
        *dataSize = 0;
    if (!text)
        return nullptr;
    const std::size_t length = std::strlen(text);
    if (length < 4)
        return nullptr;

    std::uint32_t bad = 0;
    const std::uint32_t header = DecodeGroup(text, bad);
    if (bad & kInvalid)
        return nullptr;
    const std::uint32_t size =
        ((header >> 16) & 0xFF) | (header & 0xFF00) | ((header & 0xFF) << 16);
    if (size == 0)
        return nullptr;

    auto* block = static_cast<unsigned char*>(std::malloc(size));
    if (!block)
        return nullptr;

    // Complete groups while the block has room for three bytes and the
    // text has four characters.
    const char* in = text + 4;
    std::size_t charsLeft = length - 4;
    std::size_t groups = size / 3;
    if (groups > charsLeft / 4)
        groups = charsLeft / 4;
    unsigned char* out = block;
    for (std::size_t g = 0; g < groups; ++g, in += 4, out += 3)
        PutBytes(out, DecodeGroup(in, bad));
    charsLeft -= groups * 4;
    std::size_t written = groups * 3;

    // Up to three characters more, read as a group padded with '+' (value 0);
    // their bytes go in as far as the block reaches.
    if (charsLeft > 0) {
        char last[4] = {'+', '+', '+', '+'};
        std::memcpy(last, in, charsLeft < 3 ? charsLeft : 3);
        unsigned char bytes[3];
        PutBytes(bytes, DecodeGroup(last, bad));
        const std::size_t room = size - written;
        const std::size_t n = room < 3 ? room : 3;
        std::memcpy(out, bytes, n);
        written += n;
    }

    if (bad & kInvalid) {
        std::free(block);
        return nullptr;
    }
    // A text that ends before its block does: the rest of the block is
    // defined as zeros rather than left as whatever the heap held.
    if (written < size)
        std::memset(block + written, 0, size - written);

    if (dataSize)
        *dataSize = size;
    return block;
}

unsigned int EncodeUUID(const GUID& guid, void* out) {
    // The original asked the system whether the 22 bytes were writable;
    // here only a null pointer is recognised, any other is written.
    if (!out)
        return 0;
    unsigned char b[16];
    GuidBytes(guid, b);
    char text[kPackedGuidLength];
    for (int g = 0; g < 5; ++g)
        PutGroup(text + 4 * g, Group(b + 3 * g));
    text[20] = kAlphabet[b[15] >> 4];
    text[21] = kAlphabet[b[15] & 15];
    std::memcpy(out, text, kPackedGuidLength);
    return kPackedGuidLength;
}

GUID DecodeUUID(void* in) {
    // As in EncodeUUID: only a null pointer counts as unreadable.
    if (!in)
        return GUID{};
    char text[kPackedGuidLength];
    std::memcpy(text, in, kPackedGuidLength);
    unsigned char b[16];
    std::uint32_t bad = 0;
    for (int g = 0; g < 5; ++g)
        PutBytes(b + 3 * g, DecodeGroup(text + 4 * g, bad));
    const std::uint32_t hi = Value(text[20]);
    const std::uint32_t lo = Value(text[21]);
    bad |= hi | lo;
    if (bad & kInvalid)
        return GUID{};
    b[15] = static_cast<unsigned char>((hi << 4) + lo);
    return GuidFromBytes(b);
}

} // namespace wFunctions
