#include "winplat/codepage.h"

#include <gtest/gtest.h>

#include <string>

using namespace winplat;

// The code page is named "windows-1252" by the environment: another spelling
// of the default, with the same round trip of every byte.
TEST(CodePageAlias, AnotherSpellingOfWindows1252KeepsEveryByte) {
    EXPECT_EQ(AnsiCodePageName(), "CP1252");
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    auto wide = TryAnsiToWide(all);
    ASSERT_TRUE(wide.has_value()) << "the five undefined bytes must convert";
    EXPECT_EQ((*wide)[0x81 - 1], u'\u0081');
    EXPECT_EQ((*wide)[0x80 - 1], u'\u20AC');
    auto back = TryWideToAnsi(*wide);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
}
