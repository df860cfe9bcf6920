// BSTR allocation, _bstr_t and _com_error, with the default ANSI code page
// (Windows-1252).
#include "winplat/oleauto.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reads the 32-bit length prefix stored in the four bytes just before the BSTR pointer; memcpy
// avoids an unaligned or aliased read. For u"Hallo" this yields 10, the byte count and not the
// character count.
std::uint32_t PrefixOf(BSTR b) {
    std::uint32_t length;
    std::memcpy(&length, reinterpret_cast<const char*>(b) - 4, 4);
    return length;
}

// Copies through BstrView, so embedded zeros are kept: the length comes from the view, not from a
// scan for the first zero.
std::u16string Text(BSTR b) {
    return std::u16string(winplat::BstrView(b));
}

// ---------------------------------------------------------------------------

TEST(Bstr, LengthPrefixCountsBytesAndATerminatorFollows) {
    BSTR b = SysAllocString(u"Hallo");
    ASSERT_NE(nullptr, b);
    // Five 16-bit characters give a prefix of 5 × 2 = 10 bytes; the terminator at index 5 is not
    // counted.
    EXPECT_EQ(10u, PrefixOf(b));
    EXPECT_EQ(10u, SysStringByteLen(b));
    EXPECT_EQ(5u, SysStringLen(b));
    EXPECT_EQ(0, b[5]);
    EXPECT_EQ(u"Hallo", Text(b));
    SysFreeString(b);

    BSTR empty = SysAllocString(u"");
    ASSERT_NE(nullptr, empty) << "an empty text is a real, empty BSTR";
    EXPECT_EQ(0u, PrefixOf(empty));
    EXPECT_EQ(0, empty[0]);
    SysFreeString(empty);
}

TEST(Bstr, EmbeddedZerosCountAndSurvive) {
    // The explicit length 6 makes the interior zeros part of the string, so memcmp over all 12
    // bytes must match.
    const OLECHAR source[] = {u'a', 0, u'b', 0, 0, u'c'};
    BSTR b = SysAllocStringLen(source, 6);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(6u, SysStringLen(b));
    EXPECT_EQ(0, std::memcmp(b, source, sizeof source));
    EXPECT_EQ(0, b[6]);
    EXPECT_EQ(std::u16string_view(source, 6), winplat::BstrView(b));
    SysFreeString(b);
}

TEST(Bstr, NullSourceGivesZeroFilledString) {
    // A null source with length 4 still allocates four characters, all zero, plus the terminator,
    // which is why the loop checks indices 0 through 4.
    BSTR b = SysAllocStringLen(nullptr, 4);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(4u, SysStringLen(b));
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(0, b[i]);
    SysFreeString(b);
    // Unlike u"", which gives a real empty BSTR, a null source to SysAllocString returns null.
    EXPECT_EQ(nullptr, SysAllocString(nullptr));
}

TEST(Bstr, OddByteLengthIsKeptAndStillTerminated) {
    BSTR b = SysAllocStringByteLen("abc", 3);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(3u, SysStringByteLen(b));
    // The character length is the byte length halved and rounded down: 3 / 2 = 1.
    EXPECT_EQ(1u, SysStringLen(b));
    const auto* bytes = reinterpret_cast<const unsigned char*>(b);
    EXPECT_EQ('c', bytes[2]);
    // A reader scanning for a 16-bit zero finds one right after the data.
    EXPECT_EQ(0, bytes[3]);
    EXPECT_EQ(0, bytes[4]);
    // b[2] spans bytes 4 and 5, so a reader going by 16-bit index also stops right after the odd
    // byte.
    EXPECT_EQ(0, b[2]);
    SysFreeString(b);
}

TEST(Bstr, NullReadsAsEmpty) {
    EXPECT_EQ(0u, SysStringLen(nullptr));
    EXPECT_EQ(0u, SysStringByteLen(nullptr));
    EXPECT_TRUE(winplat::BstrView(nullptr).empty());
    // Freeing null must be a no-op; the test passes simply by not crashing.
    SysFreeString(nullptr);
}

TEST(Bstr, LengthsBeyondThePrefixAreRefused) {
    // 0x80000000 characters would need 2^32 bytes, one more than a 32-bit prefix can hold;
    // 0xFFFFFFFF bytes plus a terminator overflows the same way.
    EXPECT_EQ(nullptr, SysAllocStringLen(nullptr, 0x80000000u));
    EXPECT_EQ(nullptr, SysAllocStringByteLen(nullptr, 0xFFFFFFFFu));
}

TEST(Bstr, ReAllocFromInsideTheOldString) {
    BSTR b = SysAllocString(u"0123456789");
    // The source points into the block being replaced, so the new text must be copied out before
    // the old block is released.
    ASSERT_EQ(TRUE, SysReAllocString(&b, b + 4));
    EXPECT_EQ(u"456789", Text(b));
    ASSERT_EQ(TRUE, SysReAllocStringLen(&b, b + 1, 3));
    EXPECT_EQ(u"567", Text(b));
    const OLECHAR zeros[] = {u'x', 0, u'y'};
    ASSERT_EQ(TRUE, SysReAllocStringLen(&b, zeros, 3));
    EXPECT_EQ(3u, SysStringLen(b));
    // A null source frees the old string, stores null and still reports TRUE; only a null address
    // (next lines) gives FALSE.
    ASSERT_EQ(TRUE, SysReAllocString(&b, nullptr));
    EXPECT_EQ(nullptr, b);
    EXPECT_EQ(FALSE, SysReAllocString(nullptr, u"x"));
    EXPECT_EQ(FALSE, SysReAllocStringLen(nullptr, u"x", 1));
}

// ---------------------------------------------------------------------------

TEST(BstrT, DefaultIsNullAndReadsEmpty) {
    _bstr_t b;
    EXPECT_TRUE(!b);
    EXPECT_EQ(0u, b.length());
    EXPECT_EQ(nullptr, static_cast<const OLECHAR*>(b));
    EXPECT_EQ(nullptr, static_cast<const char*>(b));
    // A null _bstr_t compares equal to an empty one and to "", while its raw pointers stay null.
    EXPECT_TRUE(b == _bstr_t(u""));
    EXPECT_TRUE(b == "");
    EXPECT_EQ(nullptr, b.copy());
}

TEST(BstrT, AnsiTextIsConvertedWithTheCodePage) {
    // "Grüße" in Windows-1252.
    const char ansi[] = "Gr\xFC\xDF"
                        "e";
    // Each byte maps through Windows-1252: 0xFC becomes U+00FC and 0xDF becomes U+00DF, giving
    // five UTF-16 units.
    _bstr_t b(ansi);
    EXPECT_EQ(5u, b.length());
    EXPECT_EQ(std::u16string(u"Gr\u00FC\u00DFe"), std::u16string(static_cast<const OLECHAR*>(b)));
    EXPECT_STREQ(ansi, static_cast<const char*>(b));
    EXPECT_TRUE(b == ansi);
    EXPECT_TRUE(b == u"Gr\u00FC\u00DFe");
}

TEST(BstrT, EightBitViewIsLenientAndCached) {
    // The CJK character has no Windows-1252 byte, so the narrow view replaces it with '?' rather
    // than failing.
    _bstr_t b(u"a\u4E2Db"); // no counterpart in Windows-1252
    const char* first = b;
    EXPECT_STREQ("a?b", first);
    // The narrow view is built on first use and then kept, so repeated casts and copies of the
    // same block return one pointer.
    EXPECT_EQ(first, static_cast<const char*>(b)) << "the view is made once";
    _bstr_t copy = b;
    EXPECT_EQ(first, static_cast<const char*>(copy)) << "and shared with copies";
}

TEST(BstrT, CopiesShareUntilOneChanges) {
    _bstr_t a("abc");
    _bstr_t b = a;
    EXPECT_EQ(static_cast<const OLECHAR*>(a), static_cast<const OLECHAR*>(b)) << "shared block";
    // b shared a's block, so appending gives b a block of its own and leaves a unchanged.
    b += "d";
    EXPECT_TRUE(a == "abc");
    EXPECT_TRUE(b == "abcd");
    _bstr_t c = a;
    c = u"xyz";
    EXPECT_TRUE(a == "abc");
    // Appending a string to itself must read the old text before the block changes: "abc" + "abc".
    a += a; // appending to itself
    EXPECT_TRUE(a == "abcabc");
    _bstr_t moved = std::move(a);
    EXPECT_TRUE(moved == "abcabc");
}

TEST(BstrT, WritingThroughGetBstrDoesNotReachCopies) {
    _bstr_t a("shared");
    _bstr_t b = a;
    const char* before = b; // an 8-bit view that must not go stale
    EXPECT_STREQ("shared", before);
    // GetBSTR hands out a writable reference, so a block still shared with a is split off first,
    // and b's cached narrow view is dropped.
    BSTR& raw = b.GetBSTR();
    EXPECT_NE(static_cast<const OLECHAR*>(a), raw) << "b got a block of its own";
    ASSERT_EQ(TRUE, SysReAllocString(&raw, u"changed"));
    EXPECT_TRUE(a == "shared");
    EXPECT_TRUE(b == "changed");
    // The narrow view is rebuilt from the new text instead of returning the "shared" view taken
    // before the write.
    EXPECT_STREQ("changed", static_cast<const char*>(b));
    EXPECT_STREQ("shared", static_cast<const char*>(a));
}

TEST(BstrT, DetachLeavesCopiesIntact) {
    _bstr_t a("keep");
    _bstr_t b = a;
    // Detaching from a shared block returns a fresh copy, so a keeps its text and the caller owns
    // the returned string.
    BSTR taken = b.Detach();
    EXPECT_TRUE(!b);
    EXPECT_TRUE(a == "keep") << "a shared block is copied, not taken away";
    EXPECT_EQ(u"keep", Text(taken));
    EXPECT_NE(static_cast<const OLECHAR*>(a), taken);
    SysFreeString(taken);

    const OLECHAR* held = a;
    BSTR own = a.Detach();
    EXPECT_EQ(held, own) << "an unshared block hands over its own BSTR";
    SysFreeString(own);
    // Detaching a null _bstr_t returns null.
    EXPECT_EQ(nullptr, _bstr_t().Detach());
}

TEST(BstrT, AttachAndConstructorOwnership) {
    BSTR owned = SysAllocString(u"owned");
    // false hands the BSTR over without copying, so a now frees it; true (below) copies and leaves
    // the caller's string with the caller.
    _bstr_t a(owned, false);
    EXPECT_EQ(owned, static_cast<const OLECHAR*>(a));

    BSTR source = SysAllocString(u"copied");
    {
        _bstr_t b(source, true);
        EXPECT_NE(source, static_cast<const OLECHAR*>(b));
        EXPECT_TRUE(b == u"copied");
    }
    EXPECT_EQ(u"copied", Text(source)) << "the caller's copy is untouched";
    a.Attach(source); // a frees "owned", takes "copied"
    EXPECT_EQ(source, static_cast<const OLECHAR*>(a));
    // Assign copies even when given the pointer a already holds, so afterwards a points elsewhere.
    a.Assign(source); // a copy of its own content
    EXPECT_TRUE(a == u"copied");
    EXPECT_NE(source, static_cast<const OLECHAR*>(a));

    // Odd byte lengths survive copying.
    _bstr_t odd(SysAllocStringByteLen("xyz", 3), false);
    // The copy keeps the odd byte count 3 instead of rounding it to whole characters.
    _bstr_t oddCopy(static_cast<BSTR>(odd), true);
    EXPECT_EQ(3u, SysStringByteLen(oddCopy));
}

TEST(BstrT, GetAddressGivesAFreshSlot) {
    _bstr_t a("old");
    _bstr_t keep = a;
    // GetAddress releases a's reference and returns an empty slot; keep still holds "old", and
    // whatever is stored in the slot becomes a's string.
    BSTR* slot = a.GetAddress();
    EXPECT_EQ(nullptr, *slot);
    *slot = SysAllocString(u"new");
    EXPECT_TRUE(a == "new");
    EXPECT_TRUE(keep == "old");
}

TEST(BstrT, CopyHandsOutIndependentStrings) {
    _bstr_t a(u"text");
    BSTR c = a.copy();
    EXPECT_NE(static_cast<const OLECHAR*>(a), c);
    EXPECT_EQ(u"text", Text(c));
    SysFreeString(c);
    // copy(false) returns the internal pointer, which the caller must not free; the default copy()
    // allocates a string the caller frees.
    EXPECT_EQ(static_cast<const OLECHAR*>(a), a.copy(false));
}

TEST(BstrT, EmbeddedZerosInBothViews) {
    const OLECHAR source[] = {u'a', 0, u'b'};
    _bstr_t b(SysAllocStringLen(source, 3), false);
    EXPECT_EQ(3u, b.length());
    const char* narrow = b;
    // The narrow view also keeps the embedded zero: four bytes "a", 0, "b", terminator.
    EXPECT_EQ(0, std::memcmp(narrow, "a\0b", 4));
    // Comparison covers all three characters, so the one-character "a" differs even though a
    // C-string scan would stop at the zero.
    EXPECT_FALSE(b == "a") << "comparison uses the whole length";
    EXPECT_FALSE(b == u"a");
}

TEST(BstrT, ComparisonAndConcatenation) {
    struct Case {
        const char16_t* left;
        const char16_t* right;
        int order;
    } cases[] = {{u"abc", u"abd", -1}, {u"ab", u"abc", -1}, {u"abc", u"abc", 0},
                 {u"b", u"abc", 1},    {u"", u"a", -1},     {u"Z", u"a", -1}};
    for (const Case& c : cases) {
        _bstr_t l(c.left), r(c.right);
        EXPECT_EQ(c.order < 0, l < r) << c.order;
        EXPECT_EQ(c.order == 0, l == r);
        EXPECT_EQ(c.order > 0, l > r);
        EXPECT_EQ(c.order != 0, l != r);
    }
    EXPECT_TRUE(_bstr_t() == _bstr_t(u"")) << "null and empty are equal";

    _bstr_t mid("mid");
    EXPECT_TRUE(("<" + mid) == "<mid");
    EXPECT_TRUE((u"[" + mid + _bstr_t("]")) == u"[mid]");
    EXPECT_TRUE((_bstr_t() + _bstr_t()) == "");
    // Joining two null strings gives null, not an empty allocation, yet it still equals "".
    EXPECT_TRUE(!(_bstr_t() + _bstr_t())) << "two null strings join to null";
}

TEST(BstrT, ConcurrentEightBitViewsAgree) {
    _bstr_t shared(u"concurrent text");
    std::vector<const char*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            _bstr_t local = shared;
            seen[i] = local;
        });
    for (auto& t : threads)
        t.join();
    for (const char* p : seen)
        EXPECT_EQ(seen[0], p);
    EXPECT_STREQ("concurrent text", seen[0]);
}

// ---------------------------------------------------------------------------

TEST(ComError, MessagesWithoutLineEnd) {
    struct Case {
        HRESULT hr;
        const char* message;
        WORD wcode;
    } cases[] = {
        {E_INVALIDARG, "The parameter is incorrect.", 0},
        {E_FAIL, "Unspecified error", 0},
        {E_OUTOFMEMORY, "Not enough memory resources are available to complete this operation.", 0},
        {static_cast<HRESULT>(0x80001234u), "Unknown error 0x80001234", 0},
        {static_cast<HRESULT>(0x80040201u), "IDispatch error #1", 1},
    };
    for (const Case& c : cases) {
        _com_error e(c.hr);
        EXPECT_EQ(c.hr, e.Error());
        // Messages carry no trailing line end.
        EXPECT_STREQ(c.message, e.ErrorMessage());
        // The message is built once and kept, so both calls return one pointer.
        EXPECT_EQ(e.ErrorMessage(), e.ErrorMessage()) << "kept, not rebuilt";
        EXPECT_EQ(c.wcode, e.WCode());
    }
}

TEST(ComError, CopiesAndIssue) {
    _com_error a(E_POINTER);
    const char* message = a.ErrorMessage();
    _com_error b = a;
    b = _com_error(E_FAIL);
    EXPECT_STREQ("Unspecified error", b.ErrorMessage());
    // Copying a and then reassigning b must leave a's cached message pointer valid and unchanged.
    EXPECT_STREQ(message, a.ErrorMessage());
    try {
        // _com_issue_error throws a _com_error carrying the code; FAIL runs only if nothing is
        // thrown.
        _com_issue_error(E_NOINTERFACE);
        FAIL() << "no exception";
    } catch (const _com_error& e) {
        EXPECT_EQ(E_NOINTERFACE, e.Error());
    }
}

} // namespace
