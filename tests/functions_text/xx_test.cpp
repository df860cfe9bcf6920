// XX text encoding of byte blocks.
#include "wFunctionsXX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using wFunctions::XXDecode;
using wFunctions::XXEncode;

constexpr char kAlphabet[] = "+-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

struct Free {
    void operator()(void* p) const { std::free(p); }
};
using Text = std::unique_ptr<char, Free>;
using Block = std::unique_ptr<unsigned char, Free>;

// The encoding written out character by character from the group formula,
// as a second opinion on the table-driven encoder.
std::string ReferenceGroup(unsigned b0, unsigned b1, unsigned b2, int chars = 4) {
    const unsigned v[4] = {b0 >> 2, ((b0 & 3) << 4) | (b1 >> 4), ((b1 & 15) << 2) | (b2 >> 6),
                           b2 & 63};
    std::string out;
    for (int i = 0; i < chars; ++i)
        out += kAlphabet[v[i]];
    return out;
}

std::string ReferenceEncode(const std::vector<unsigned char>& data) {
    const std::size_t n = data.size();
    std::string out = ReferenceGroup(n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF);
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3)
        out += ReferenceGroup(data[i], data[i + 1], data[i + 2]);
    if (n - i == 1)
        out += ReferenceGroup(data[i], 0, 0, 2);
    else if (n - i == 2)
        out += ReferenceGroup(data[i], data[i + 1], 0, 3);
    return out;
}

// Pseudo-random bytes, eight per step (blocks of up to 16 MiB are common).
std::vector<unsigned char> RandomBlock(std::size_t size, std::uint32_t seed) {
    std::vector<unsigned char> data(size);
    std::uint64_t state = 0x9E3779B97F4A7C15ull ^ seed;
    for (std::size_t i = 0; i < size; i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(data.data() + i, &state, std::min<std::size_t>(8, size - i));
    }
    return data;
}

std::string Encode(const std::vector<unsigned char>& data, unsigned int* textSize = nullptr) {
    // An empty vector may have no storage; the encoder needs a pointer.
    const unsigned char none = 0;
    const void* bytes = data.empty() ? &none : data.data();
    Text text(XXEncode(bytes, static_cast<unsigned int>(data.size()), textSize));
    EXPECT_NE(text, nullptr);
    return text ? std::string(text.get()) : std::string();
}

// Decodes and returns the block, with *ok telling whether a block came.
std::vector<unsigned char> Decode(const std::string& text, bool* ok = nullptr) {
    unsigned int size = 0xDEADBEEF;
    Block block(static_cast<unsigned char*>(XXDecode(text.c_str(), &size)));
    if (ok)
        *ok = block != nullptr;
    if (!block) {
        EXPECT_EQ(size, 0u) << "a failed decode reports size 0";
        return {};
    }
    return std::vector<unsigned char>(block.get(), block.get() + size);
}

std::vector<unsigned char> Bytes(const std::string& s) {
    return std::vector<unsigned char>(s.begin(), s.end());
}

std::size_t ExpectedLength(std::size_t n) {
    return 4 + (8 * n + 5) / 6;
}

TEST(XXEncode, WorkedExamples) {
    const struct {
        const char* data;
        const char* text;
    } cases[] = {
        {"abc", "+K++mk7x"},
        {"ab", "+u++mk6"},
        {"a", "+e++me"},
        {"", "++++"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        unsigned int textSize = 0;
        Text text(XXEncode(c.data, static_cast<unsigned int>(std::strlen(c.data)), &textSize));
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text.get(), c.text);
        EXPECT_EQ(textSize, std::strlen(c.text) + 1);
    }
}

TEST(XXEncode, NullDataGivesNullAndSizeZero) {
    unsigned int textSize = 99;
    EXPECT_EQ(XXEncode(nullptr, 3, &textSize), nullptr);
    EXPECT_EQ(textSize, 0u);
    EXPECT_EQ(XXEncode(nullptr, 0, nullptr), nullptr);
}

TEST(XXEncode, TextSizeIsOptional) {
    Text text(XXEncode("abc", 3, nullptr));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text.get(), "+K++mk7x");
}

TEST(XXEncode, LengthAndCharactersFollowTheSize) {
    for (std::size_t n = 0; n <= 64; ++n) {
        SCOPED_TRACE(n);
        const auto data = RandomBlock(n, static_cast<std::uint32_t>(n));
        unsigned int textSize = 0;
        const std::string text = Encode(data, &textSize);
        EXPECT_EQ(text.size(), ExpectedLength(n));
        EXPECT_EQ(textSize, text.size() + 1);
        EXPECT_EQ(text.find_first_not_of(kAlphabet), std::string::npos);
        EXPECT_EQ(text, ReferenceEncode(data));
    }
}

TEST(XXEncode, HeaderHoldsTheSizeLeastSignificantByteFirst) {
    const struct {
        std::size_t size;
        unsigned b0, b1, b2;
    } cases[] = {
        {200, 0xC8, 0, 0},
        {0x1C8, 0xC8, 0x01, 0},
        {0x123456, 0x56, 0x34, 0x12},
        {0xFFFFFF, 0xFF, 0xFF, 0xFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::vector<unsigned char> data(c.size, 0x5A);
        const std::string text = Encode(data);
        EXPECT_EQ(text.substr(0, 4), ReferenceGroup(c.b0, c.b1, c.b2));
        const auto back = Decode(text);
        EXPECT_EQ(back.size(), c.size);
        EXPECT_EQ(back, data);
    }
}

TEST(XXEncode, EveryByteValueInEveryGroupPosition) {
    // Each value at each of the three places of a group, and as the single
    // or the second byte of a partial last group.
    for (int shift = 0; shift < 3; ++shift) {
        std::vector<unsigned char> data(shift);
        for (int v = 0; v < 256; ++v)
            data.push_back(static_cast<unsigned char>(v));
        SCOPED_TRACE(shift);
        const std::string text = Encode(data);
        EXPECT_EQ(text, ReferenceEncode(data));
        EXPECT_EQ(Decode(text), data);
    }
    for (int v = 0; v < 256; ++v) {
        SCOPED_TRACE(v);
        const std::vector<unsigned char> one{static_cast<unsigned char>(v)};
        const std::vector<unsigned char> two{0x33, static_cast<unsigned char>(v)};
        EXPECT_EQ(Encode(one), ReferenceEncode(one));
        EXPECT_EQ(Decode(Encode(one)), one);
        EXPECT_EQ(Encode(two), ReferenceEncode(two));
        EXPECT_EQ(Decode(Encode(two)), two);
    }
}

TEST(XXEncode, RoundTripOfSampledSizesUpToTheLargestHeader) {
    std::vector<std::size_t> sizes = {1,       2,       3,        4,        5,        6,
                                      7,       8,       199,      200,      0x1C8,    255,
                                      256,     257,     8191,     8192,     8193,     0xFFFF,
                                      0x10000, 0x10001, 0x123456, 0xFFFFFD, 0xFFFFFE, 0xFFFFFF};
    // Random sizes spread over every order of magnitude up to 2^24.
    std::mt19937 rng(5);
    for (int i = 0; i < 16; ++i)
        sizes.push_back(1 + rng() % ((std::uint32_t{2} << (rng() % 24)) - 1));
    for (std::size_t n : sizes) {
        SCOPED_TRACE(n);
        const auto data = RandomBlock(n, static_cast<std::uint32_t>(n * 7));
        unsigned int textSize = 0;
        const std::string text = Encode(data, &textSize);
        ASSERT_EQ(text.size(), ExpectedLength(n));
        EXPECT_EQ(textSize, text.size() + 1);
        unsigned int size = 0;
        Block back(static_cast<unsigned char*>(XXDecode(text.c_str(), &size)));
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(size, n);
        EXPECT_EQ(std::memcmp(back.get(), data.data(), n), 0);
    }
}

TEST(XXEncode, SizeHeaderKeepsOnlyTheLow24Bits) {
    // 0x1000000 bytes: the header reads 0, so the text does not decode.
    {
        const std::vector<unsigned char> data(0x1000000, 0x11);
        unsigned int textSize = 0;
        const std::string text = Encode(data, &textSize);
        EXPECT_EQ(text.substr(0, 4), "++++");
        EXPECT_EQ(text.size(), ExpectedLength(data.size()));
        EXPECT_EQ(textSize, text.size() + 1);
        bool ok = true;
        Decode(text, &ok);
        EXPECT_FALSE(ok);
    }
    // 0x1000001 bytes: the header reads 1; the decoded block is the first byte.
    {
        auto data = RandomBlock(0x1000001, 3);
        const std::string text = Encode(data);
        EXPECT_EQ(text.substr(0, 4), ReferenceGroup(1, 0, 0));
        const auto back = Decode(text);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0], data[0]);
    }
}

TEST(XXEncode, BlockWhoseTextSizeCannotBeCountedIsRefusedBeforeReading) {
    // The text of these sizes would be longer than 2^32 - 1 characters.
    // Counted in 32 bits, 8 * size wraps and the text would be allocated far
    // too short; the encoder must refuse without touching the one byte here.
    const unsigned char one = 0x42;
    for (unsigned int size : {0xFFFFFFFFu, 0xC0000000u}) {
        SCOPED_TRACE(size);
        unsigned int textSize = 99;
        EXPECT_EQ(XXEncode(&one, size, &textSize), nullptr);
        EXPECT_EQ(textSize, 0u);
    }
}

TEST(XXDecode, RefusesWhatIsNotABlock) {
    unsigned int size = 7;
    EXPECT_EQ(XXDecode(nullptr, &size), nullptr);
    EXPECT_EQ(size, 0u);
    const char* cases[] = {
        "",         // no header
        "+",        // header cut short
        "+++",      //
        "=+++",     // invalid header character
        "+K+=mk7x", //
        "++++",     // size 0
        "++++mk7x", // size 0 with data after it
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        bool ok = true;
        Decode(text, &ok);
        EXPECT_FALSE(ok);
    }
}

TEST(XXDecode, DataSizeIsOptional) {
    Block block(static_cast<unsigned char*>(XXDecode("+K++mk7x", nullptr)));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block.get(), "abc", 3), 0);
}

TEST(XXDecode, AnInvalidCharacterAnywhereInTheReadPartFails) {
    const auto data = RandomBlock(7, 11);
    const std::string text = Encode(data); // 4 + 10 characters
    ASSERT_EQ(text.size(), 14u);
    for (char bad : {'=', ' ', '_', '/', '\x80', '\xFF', '\n'}) {
        for (std::size_t at = 0; at < text.size(); ++at) {
            std::string broken = text;
            broken[at] = bad;
            SCOPED_TRACE(testing::Message() << "char " << int(bad) << " at " << at);
            bool ok = true;
            Decode(broken, &ok);
            EXPECT_FALSE(ok);
        }
    }
}

TEST(XXDecode, AlphabetIsCaseSensitive) {
    bool ok = false;
    const auto swapped = Decode("+K++Mk7x", &ok); // 'm' -> 'M'
    ASSERT_TRUE(ok);
    EXPECT_EQ(swapped.size(), 3u);
    EXPECT_NE(swapped, Bytes("abc"));
    // In the header the swap changes the size: 'K' (48) -> 'k' (22).
    const auto resized = Decode("+k++mk7x", &ok);
    ASSERT_TRUE(ok);
    EXPECT_NE(resized.size(), 3u);
}

TEST(XXDecode, CharactersBeyondTheBlock) {
    // Up to three characters after the last complete group are still read
    // and must be valid; anything after them is ignored.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"+K++mk7x", true},         //
        {"+K++mk7xzz", true},       //
        {"+K++mk7xzzz=", true},     // the '=' is the fourth character after
        {"+K++mk7xzzzz====", true}, //
        {"+K++mk7x=", false},       // taken as part of a last group
        {"+K++mk7xzz=", false},     //
        {"+e++mezz", true},         // one byte, then ignored characters
        {"+e++me=", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        bool ok = false;
        const auto back = Decode(c.text, &ok);
        EXPECT_EQ(ok, c.ok);
        if (ok && c.ok) {
            EXPECT_EQ(back, Bytes(std::string(c.text)[1] == 'K' ? "abc" : "a"));
        }
    }
}

TEST(XXDecode, TextShorterThanItsHeaderGivesZerosForUncoveredBytes) {
    const std::string full = Encode(Bytes("abcdef")); // "+C++" + 8 characters
    const struct {
        std::string text;
        std::size_t size;
        std::vector<unsigned char> expected;
    } cases[] = {
        // One group of three: the other three bytes are not covered.
        {full.substr(0, 8), 6, {'a', 'b', 'c', 0, 0, 0}},
        // Two characters more: a padded group fills the block; the bits the
        // padding supplies are zero.
        {full.substr(0, 10), 6, {'a', 'b', 'c', 'd', 0x60, 0}},
        // The header alone.
        {full.substr(0, 4), 6, {0, 0, 0, 0, 0, 0}},
        // A header that announces 1000 bytes and three groups.
        {ReferenceGroup(0xE8, 0x03, 0) + Encode(Bytes("abcdefghi")).substr(4), 1000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Leave a dirty block of the same size on the heap, so a decoder that
        // does not write the uncovered bytes is likely to hand it out.
        {
            void* dirty = std::malloc(c.size);
            std::memset(dirty, 0xA5, c.size);
            std::free(dirty);
        }
        const auto back = Decode(c.text);
        ASSERT_EQ(back.size(), c.size);
        if (!c.expected.empty()) {
            EXPECT_EQ(back, c.expected);
        } else {
            EXPECT_EQ(std::memcmp(back.data(), "abcdefghi", 9), 0);
            for (std::size_t i = 9; i < back.size(); ++i)
                ASSERT_EQ(back[i], 0) << "byte " << i;
        }
    }
}

TEST(XXDecode, EveryPrefixOfATextDecodesToTheAnnouncedSize) {
    const auto data = RandomBlock(50, 21);
    const std::string text = Encode(data);
    for (std::size_t len = 4; len <= text.size(); ++len) {
        SCOPED_TRACE(len);
        const auto back = Decode(text.substr(0, len));
        ASSERT_EQ(back.size(), data.size());
        // Complete groups are exact.
        const std::size_t exact = (len - 4) / 4 * 3;
        EXPECT_TRUE(std::equal(back.begin(), back.begin() + exact, data.begin()));
    }
}

} // namespace
