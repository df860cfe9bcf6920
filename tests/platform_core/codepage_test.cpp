/*
 * Exercises the winplat code page layer with the ANSI code page set to Windows-1252. It checks
 * that all 255 nonzero bytes round-trip, including undefined bytes that map to the same-numbered
 * code unit. The strict Try* converters return an empty optional on unrepresentable or broken
 * text, while the plain converters substitute. It also covers the UTF-8 helpers and the
 * Windows-style MultiByteToWideChar and WideCharToMultiByte, which report failure as 0 plus
 * GetLastError.
 */
#include "winplat/codepage.h"
#include "winplat/result.h"

#include <gtest/gtest.h>

using namespace winplat;

TEST(CodePage, DefaultIsWindows1252) {
    EXPECT_EQ(AnsiCodePageName(), "CP1252");
}

TEST(CodePage, EveryByteRoundTripsThroughWindows1252) {
    std::string all;
    // Byte 0 is left out, so the byte with value b sits at index b - 1 in both strings.
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    auto wide = TryAnsiToWide(all);
    ASSERT_TRUE(wide.has_value());
    ASSERT_EQ(wide->size(), all.size());
    EXPECT_EQ((*wide)[0xE4 - 1], u'\u00E4'); // ä
    EXPECT_EQ((*wide)[0x80 - 1], u'\u20AC'); // €
    EXPECT_EQ((*wide)[0x81 - 1], u'\u0081'); // an undefined byte keeps its number
    EXPECT_EQ((*wide)[0x9F - 1], u'\u0178'); // Ÿ
    auto back = TryWideToAnsi(*wide);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
}

TEST(CodePage, UnrepresentableWideText) {
    std::u16string text = u"a\u4E2Db"; // a CJK character has no Windows-1252 byte
    EXPECT_FALSE(TryWideToAnsi(text).has_value());
    // The lossy converter puts '?' where the strict one fails.
    EXPECT_EQ(WideToAnsi(text), "a?b");
    // A lone surrogate half is not text either.
    std::u16string lone = u"x";
    lone.push_back(static_cast<char16_t>(0xD800));
    EXPECT_FALSE(TryWideToAnsi(lone).has_value());
}

TEST(CodePage, EmbeddedZerosAndEmptyText) {
    // An explicit length of 3 keeps the embedded zero, so conversion must not stop at the first
    // zero byte.
    std::string s("a\0\xFC", 3);
    auto w = TryAnsiToWide(s);
    ASSERT_TRUE(w);
    EXPECT_EQ(*w, std::u16string(u"a\0\u00FC", 3));
    EXPECT_EQ(*TryAnsiToWide(""), u"");
    EXPECT_EQ(*TryWideToAnsi(u""), "");
}

TEST(CodePage, Utf8Boundary) {
    EXPECT_EQ(AnsiToUtf8("Gr\xFC\xDF"), "Gr\xC3\xBC\xC3\x9F");
    EXPECT_EQ(Utf8ToAnsi("Gr\xC3\xBC\xC3\x9F"), "Gr\xFC\xDF");
    EXPECT_EQ(WideToUtf8(Utf8ToWide("\xF0\x9F\x98\x80")), "\xF0\x9F\x98\x80"); // surrogate pair
    // An invalid byte becomes U+FFFD. A two-byte start of a three-byte sequence gives one U+FFFD
    // per byte.
    EXPECT_EQ(Utf8ToWide("\xFF"), u"\uFFFD");
    EXPECT_EQ(Utf8ToWide("\xE2\x82"), u"\uFFFD\uFFFD"); // truncated sequence
}

TEST(CodePage, WindowsStyleConverters) {
    const char* text = "\xC4rger";
    // A length of -1 means the input ends at its zero, and the zero is counted: five characters
    // plus one gives 6. A null buffer of size 0 only queries the size.
    int need = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    ASSERT_EQ(need, 6); // five characters and the terminating zero
    char16_t buf[6];
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, buf, 6), 6);
    EXPECT_EQ(std::u16string(buf), u"\u00C4rger");
    // A buffer of 3 is too small for 6 units, so the call returns 0 and sets
    // ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, buf, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    char out[8];
    BOOL usedDefault = FALSE;
    const char16_t cjk[] = u"x\u4E2D";
    // An explicit length of 2 excludes the terminator, so exactly 2 bytes are written with no
    // zero. The CJK character becomes the given default "#", and usedDefault is set.
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, cjk, 2, out, 8, "#", &usedDefault), 2);
    EXPECT_EQ(std::string(out, 2), "x#");
    EXPECT_TRUE(usedDefault);
    // A code page number the converter does not accept fails with 0 and ERROR_INVALID_PARAMETER.
    EXPECT_EQ(WideCharToMultiByte(99, 0, cjk, 2, out, 8, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}
