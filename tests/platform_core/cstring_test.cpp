/*
 * Checks the CString type through gtest cases: copies are independent values, comparisons run byte
 * by byte, extraction and search clamp or reject positions out of range, in-place edits report how
 * many changes they made, and Format and buffer access grow or shrink the stored text. Each test
 * builds its own strings, so no state passes between tests. The expected values spell out the edge
 * rules a caller may rely on, such as a negative count giving empty text and a failed search
 * giving -1.
 */
#include "winplat/cstring.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CString, ValueSemanticsAndComparison) {
    CString a("abc");
    // b is a copy that is then extended; a must still read "abc", so the copy does not share its
    // text with the source.
    CString b = a;
    b += "d";
    EXPECT_EQ(a, "abc");
    EXPECT_EQ(b, "abcd");
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a < b);
    EXPECT_EQ(CString(nullptr), "");
    EXPECT_EQ(CString('x', 3), "xxx");
    // A negative repeat count gives empty text instead of failing.
    EXPECT_EQ(CString('x', -1), "");
    // Counted: an embedded zero is part of the text.
    CString z("a\0b", 3);
    EXPECT_EQ(z.GetLength(), 3);
    EXPECT_NE(z, "a");
    // The char pointer conversion stops at the embedded zero, so C functions see only "a", while
    // GetLength and comparison see all three bytes.
    EXPECT_EQ(std::strcmp(static_cast<const char*>(z), "a"), 0);
}

TEST(CString, CompareIsBytewiseAndNoCaseIsAsciiOnly) {
    EXPECT_LT(CString("A").Compare("a"), 0);
    EXPECT_GT(CString("\xE4").Compare("z"), 0); // bytes compare unsigned
    EXPECT_EQ(CString("Struct").CompareNoCase("sTRUCT"), 0);
    // Case folding covers ASCII letters only, so two different non-ASCII bytes stay unequal under
    // CompareNoCase.
    EXPECT_NE(CString("\xC4").CompareNoCase("\xE4"), 0);
}

TEST(CString, ExtractionClampsOutOfRange) {
    struct Case {
        const char* what;
        CString got;
        const char* want;
    };
    CString s("Hallo");
    // Mid moves a negative start to 0 and keeps the count, so Mid(-3,2) gives "Ha"; a start past
    // the end or a negative count gives empty text, and Left and Right cap the count at the
    // length.
    const Case cases[] = {
        {"Mid(1)", s.Mid(1), "allo"},
        {"Mid(1,2)", s.Mid(1, 2), "al"},
        {"Mid(-3,2)", s.Mid(-3, 2), "Ha"},
        {"Mid(4,10)", s.Mid(4, 10), "o"},
        {"Mid(9)", s.Mid(9), ""},
        {"Mid(1,-1)", s.Mid(1, -1), ""},
        {"Left(2)", s.Left(2), "Ha"},
        {"Left(99)", s.Left(99), "Hallo"},
        {"Left(-1)", s.Left(-1), ""},
        {"Right(3)", s.Right(3), "llo"},
        {"Right(99)", s.Right(99), "Hallo"},
        {"SpanIncluding", CString("aabxa").SpanIncluding("ab"), "aab"},
        {"SpanExcluding", CString("key=val").SpanExcluding("=;"), "key"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(CString, Search) {
    CString s("a.b[1].c");
    EXPECT_EQ(s.Find('.'), 1);
    EXPECT_EQ(s.Find('.', 2), 6);
    EXPECT_EQ(s.Find('x'), -1);
    // Unlike Mid, Find does not clamp its start: a start beyond the length or below zero finds
    // nothing.
    EXPECT_EQ(s.Find('.', 100), -1);
    EXPECT_EQ(s.Find('.', -1), -1);
    EXPECT_EQ(s.Find("[1]"), 3);
    // The empty needle matches at position 0.
    EXPECT_EQ(s.Find(""), 0);
    // The text is 8 long, so start 8 is already past the last character "c" at 7.
    EXPECT_EQ(s.Find("c", 8), -1);
    EXPECT_EQ(s.ReverseFind('.'), 6);
    EXPECT_EQ(s.FindOneOf("[]"), 3);
    // An empty set of characters can match nothing, so FindOneOf gives -1.
    EXPECT_EQ(s.FindOneOf(""), -1);
}

TEST(CString, InPlaceEdits) {
    CString s("%ib3");
    s.MakeUpper();
    EXPECT_EQ(s, "%IB3");
    CString umlaut("\xE4x");
    umlaut.MakeUpper(); // only ASCII letters change
    EXPECT_EQ(umlaut, "\xE4X");
    CString r("a,b,,c");
    // Replace returns the number of replacements: all three commas, including both commas of the
    // adjacent pair.
    EXPECT_EQ(r.Replace(",", ";;"), 3);
    EXPECT_EQ(r, "a;;b;;;;c");
    // An empty search text replaces nothing and returns 0.
    EXPECT_EQ(r.Replace("", "x"), 0);
    // Remove returns how many characters it took out: the six semicolons left by the Replace
    // above.
    EXPECT_EQ(r.Remove(';'), 6);
    EXPECT_EQ(r, "abc");
    r.Insert(1, '-');
    // An insert position past the end appends the text.
    r.Insert(99, "!");
    EXPECT_EQ(r, "a-bc!");
    r.Delete(1, 2);
    EXPECT_EQ(r, "ac!");
    // A delete position past the end leaves the text unchanged.
    r.Delete(10);
    EXPECT_EQ(r, "ac!");
    CString t("  \t x y \r\n");
    // Spaces, tabs, CR and LF go from both ends; the space between x and y stays.
    t.Trim();
    EXPECT_EQ(t, "x y");
    CString u("xxhixx");
    u.Trim('x');
    EXPECT_EQ(u, "hi");
    CString v("ab");
    v.MakeReverse();
    EXPECT_EQ(v, "ba");
}

TEST(CString, Tokenize) {
    CString s(";a;;b;");
    int pos = 0;
    EXPECT_EQ(s.Tokenize(";", pos), "a");
    EXPECT_EQ(s.Tokenize(";", pos), "b");
    // Leading and doubled delimiters give no empty tokens; after the last token Tokenize returns
    // empty text and sets pos to -1.
    EXPECT_EQ(s.Tokenize(";", pos), "");
    EXPECT_EQ(pos, -1);
}

TEST(CString, FormatGrowsBeyondSmallBuffer) {
    CString s;
    s.Format("%d-%s", -12, "x");
    EXPECT_EQ(s, "-12-x");
    std::string big(1000, 'q');
    s.Format("<%s>", big.c_str());
    // The 1000 'q' characters plus the two brackets give 1002, so Format is not limited to a small
    // fixed buffer.
    EXPECT_EQ(s.GetLength(), 1002);
    s.AppendFormat("%c", '!');
    // AppendFormat adds its output after the existing text instead of replacing it.
    EXPECT_EQ(s.Right(2), ">!");
}

TEST(CString, BufferAccess) {
    CString s("abc");
    char* p = s.GetBuffer(10);
    std::strcpy(p, "hello");
    // With no length given, ReleaseBuffer takes the length from the terminating zero that strcpy
    // wrote.
    s.ReleaseBuffer();
    EXPECT_EQ(s, "hello");
    p = s.GetBufferSetLength(2);
    p[1] = 'X';
    // The length is given here, so the buffer needs no terminator and the text is cut to the two
    // characters.
    s.ReleaseBuffer(2);
    EXPECT_EQ(s, "hX");
}
