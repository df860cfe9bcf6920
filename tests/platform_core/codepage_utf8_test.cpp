#include "winplat/codepage.h"

#include <gtest/gtest.h>

using namespace winplat;

TEST(CodePageUtf8, SelectedByEnvironment) {
    EXPECT_EQ(AnsiCodePageName(), "UTF-8");
}

TEST(CodePageUtf8, ConvertsAndRejectsInvalidSequences) {
    auto w = TryAnsiToWide("Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC");
    ASSERT_TRUE(w);
    EXPECT_EQ(*w, u"Gr\u00FC\u00DF \u20AC");
    EXPECT_EQ(*TryWideToAnsi(*w), "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC");
    // A Windows-1252 byte is not UTF-8: strict conversion fails.
    EXPECT_FALSE(TryAnsiToWide("Gr\xFC\xDF").has_value());
    EXPECT_EQ(AnsiToWide("a\xFF"), u"a\uFFFD");
    // Every BMP character is representable in UTF-8.
    EXPECT_TRUE(TryWideToAnsi(u"\u4E2D").has_value());
}
