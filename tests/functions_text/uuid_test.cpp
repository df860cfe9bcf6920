// The 22-character packing of GUIDs.
#include "wFunctionsXX.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

using wFunctions::DecodeUUID;
using wFunctions::EncodeUUID;

// A 6-bit value v is written as kAlphabet[v], so 0 is '+' and 63 is 'Z'. Used as a C string by
// find_first_not_of below, the terminating NUL is not one of the accepted characters.
constexpr char kAlphabet[] = "+-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The GUID's 16 bytes in memory order, written out field by field.
void MemoryOrder(const GUID& g, unsigned char b[16]) {
    // Data1 goes in least significant byte first, and Data2 and Data3 follow the same way. Data4
    // is already a byte array and is copied as it is. ReferencePack depends on this order.
    b[0] = g.Data1 & 0xFF;
    b[1] = (g.Data1 >> 8) & 0xFF;
    b[2] = (g.Data1 >> 16) & 0xFF;
    b[3] = (g.Data1 >> 24) & 0xFF;
    b[4] = g.Data2 & 0xFF;
    b[5] = g.Data2 >> 8;
    b[6] = g.Data3 & 0xFF;
    b[7] = g.Data3 >> 8;
    std::memcpy(b + 8, g.Data4, 8);
}

GUID FromMemoryOrder(const unsigned char b[16]) {
    GUID g{};
    // b[3] is widened to 32 bits before the shift by 24, so a byte of 0x80 or more does not shift
    // into the sign bit of an int.
    g.Data1 = b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
    g.Data2 = static_cast<std::uint16_t>(b[4] | (b[5] << 8));
    g.Data3 = static_cast<std::uint16_t>(b[6] | (b[7] << 8));
    std::memcpy(g.Data4, b + 8, 8);
    return g;
}

// The packing written out from its definition: five groups of three bytes,
// then byte 15 as two 4-bit characters.
std::string ReferencePack(const GUID& g) {
    unsigned char b[16];
    MemoryOrder(g, b);
    std::string out;
    // i takes the values 0, 3, 6, 9 and 12, so five groups cover bytes 0 to 14 with 20 characters.
    // Each 24-bit group splits into four 6-bit values, high bits first. For example, the bytes
    // 0x61 0x62 0x63 give 24, 22, 9 and 35, which are the characters "mk7x".
    for (int i = 0; i < 15; i += 3) {
        const unsigned v[4] = {static_cast<unsigned>(b[i] >> 2),
                               static_cast<unsigned>(((b[i] & 3) << 4) | (b[i + 1] >> 4)),
                               static_cast<unsigned>(((b[i + 1] & 15) << 2) | (b[i + 2] >> 6)),
                               static_cast<unsigned>(b[i + 2] & 63)};
        for (unsigned c : v)
            out += kAlphabet[c];
    }
    // Byte 15 alone gives two characters, one from its high nibble and one from its low nibble, so
    // both come from the first 16 of the alphabet. For example, 0xA5 gives indices 10 and 5, which
    // is "83". That makes 22 characters in all.
    out += kAlphabet[b[15] >> 4];
    out += kAlphabet[b[15] & 15];
    return out;
}

std::string Pack(const GUID& g) {
    // The buffer holds 22 characters with no room for a terminator, and the string is built with
    // an explicit length.
    char out[22];
    // EncodeUUID returns the count of characters it wrote.
    EXPECT_EQ(EncodeUUID(g, out), 22u);
    return std::string(out, 22);
}

// DecodeUUID gets only a pointer, so the size check catches a test that builds a text of the wrong
// length.
GUID Unpack(std::string text) {
    EXPECT_EQ(text.size(), 22u);
    return DecodeUUID(text.data());
}

GUID RandomGuid(std::mt19937& rng) {
    // Each draw of the seeded generator gives 32 bits, and the cast keeps the low 8. Going through
    // FromMemoryOrder maps the bytes to fields the same way the encoder reads them back.
    unsigned char b[16];
    for (auto& x : b)
        x = static_cast<unsigned char>(rng());
    return FromMemoryOrder(b);
}

TEST(PackedGuid, ZeroGuidIsAllPlus) {
    // Sixteen zero bytes give 22 values of 0, and each of them is kAlphabet[0].
    EXPECT_EQ(Pack(GUID{}), std::string(22, '+'));
    EXPECT_EQ(Unpack(std::string(22, '+')), GUID{});
}

TEST(PackedGuid, ByteFifteenIsWrittenAsTwoNibbles) {
    const struct {
        unsigned char byte15;
        const char* last;
    } cases[] = {{0x10, "-+"}, {0x01, "+-"}, {0xFF, "dd"}, {0xA5, "83"}, {0x00, "++"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        GUID g{};
        // Data4[7] is byte 15 in memory order, so only the last two characters change.
        g.Data4[7] = c.byte15;
        const std::string packed = Pack(g);
        EXPECT_EQ(packed, std::string(20, '+') + c.last);
        EXPECT_EQ(Unpack(packed), g);
    }
}

TEST(PackedGuid, FieldsAreTakenInMemoryOrder) {
    // Data1 0x00636261 is the bytes "abc" and a zero: the group "mk7x" of the
    // XX example "abc".
    GUID g{};
    // Bytes 0 to 2 form the first group, and byte 3 starts the second group, so only the first
    // four characters are checked.
    g.Data1 = 0x00636261;
    EXPECT_EQ(Pack(g).substr(0, 4), "mk7x");

    const GUID known = winplat::GuidLiteral("{D2545197-FB39-11D3-85A7-0050046A30DE}");
    EXPECT_EQ(Pack(known), ReferencePack(known));
    // Seed 1 gives the same 500 GUIDs on every run, so a failure reported with its GUID text can
    // be repeated.
    std::mt19937 rng(1);
    for (int i = 0; i < 500; ++i) {
        const GUID r = RandomGuid(rng);
        ASSERT_EQ(Pack(r), ReferencePack(r)) << winplat::GuidToString(r);
    }
}

TEST(PackedGuid, RoundTripOfEveryByteValueInEveryPosition) {
    for (int pos = 0; pos < 16; ++pos) {
        for (int v = 0; v < 256; ++v) {
            unsigned char b[16] = {};
            b[pos] = static_cast<unsigned char>(v);
            // The complement goes seven places further on, wrapping past 15, so two positions vary
            // at once. Since one of v and 255 - v is always non-zero, no GUID here is the zero
            // GUID.
            b[(pos + 7) % 16] = static_cast<unsigned char>(255 - v);
            const GUID g = FromMemoryOrder(b);
            const std::string packed = Pack(g);
            // The packed text may contain only alphabet characters, whatever the bytes are.
            ASSERT_EQ(packed.find_first_not_of(kAlphabet), std::string::npos);
            // The last two characters come from the first 16 of the alphabet.
            ASSERT_EQ(std::string(kAlphabet, 16).find(packed[20]) != std::string::npos &&
                          std::string(kAlphabet, 16).find(packed[21]) != std::string::npos,
                      true);
            // Each position and value that fails is named in the message.
            ASSERT_EQ(Unpack(packed), g) << "position " << pos << " value " << v;
        }
    }
}

TEST(PackedGuid, LastTwoCharactersOutsideTheNibbleRangeAreKeptTo8Bits) {
    // (c20 << 4) + c21 keeps its low 8 bits.
    const struct {
        const char* last;
        unsigned char byte15;
    } cases[] = {
        {"ZZ", static_cast<unsigned char>((63 << 4) + 63)},
        {"e+", 0x00}, // 16 << 4 = 256
        {"dg", static_cast<unsigned char>((15 << 4) + 18)},
        {"+Z", 63},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        const GUID g = Unpack(std::string(20, '+') + c.last);
        EXPECT_EQ(g.Data4[7], c.byte15);
    }
}

TEST(PackedGuid, AnyInvalidCharacterGivesTheZeroGuid) {
    const GUID known = winplat::GuidLiteral("{5860060E-458F-433F-A809-C02EF7C5F413}");
    const std::string packed = Pack(known);
    ASSERT_EQ(Unpack(packed), known);
    // The '\0' is stored inside the std::string, and Unpack hands DecodeUUID the raw data. The
    // decoder therefore meets the NUL within its 22 characters, at each position in turn.
    for (char bad : {'=', '\0', ' ', '_', '\x80'}) {
        for (int at = 0; at < 22; ++at) {
            std::string broken = packed;
            broken[at] = bad;
            EXPECT_EQ(Unpack(broken), GUID{}) << "char " << int(bad) << " at " << at;
        }
    }
}

TEST(PackedGuid, EncodeWritesExactly22Characters) {
    char out[32];
    // 0x7F fills the buffer as a marker. Any change past the 22nd byte would show a write beyond
    // the packed text, a terminating NUL included.
    std::memset(out, 0x7F, sizeof out);
    const GUID known = winplat::GuidLiteral("{119F8020-218A-11D3-9F2C-AD8133970E31}");
    EXPECT_EQ(EncodeUUID(known, out), 22u);
    for (int i = 22; i < 32; ++i)
        EXPECT_EQ(out[i], 0x7F) << "byte " << i;
}

TEST(PackedGuid, NullPointersAreRefused) {
    const GUID known = winplat::GuidLiteral("{119F8020-218A-11D3-9F2C-AD8133970E31}");
    // The refusals are 0 characters written and the zero GUID.
    EXPECT_EQ(EncodeUUID(known, nullptr), 0u);
    EXPECT_EQ(DecodeUUID(nullptr), GUID{});
}

} // namespace
