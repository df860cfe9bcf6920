// _bstr_t conversions with the ANSI code page set to UTF-8 (this program's
// environment), where malformed byte sequences cannot be converted.
#include "winplat/codepage.h"
#include "winplat/oleauto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kMalformed[] = {
    "\xFF",         // never a UTF-8 byte
    "ok\xC3",       // sequence cut short at the end
    "\xC3(",        // lead byte followed by a non-continuation
    "\xE2\x82",     // three-byte sequence cut short
    "\xC0\xAF",     // overlong encoding of '/'
    "\xED\xA0\x80", // an encoded surrogate
};

TEST(BstrTUtf8, TheCodePageIsUtf8) {
    // Guards the assumptions of this program.
    ASSERT_NE(std::string::npos, winplat::AnsiCodePageName().find("UTF-8"));
}

TEST(BstrTUtf8, WellFormedTextConverts) {
    _bstr_t b("Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x82\xAC");
    EXPECT_EQ(std::u16string(u"Gr\u00FC\u00DFe \u20AC"),
              std::u16string(static_cast<const OLECHAR*>(b)));
    EXPECT_STREQ("Gr\xC3\xBC\xC3\x9F"
                 "e \xE2\x82\xAC",
                 static_cast<const char*>(b));
}

TEST(BstrTUtf8, UnconvertibleTextThrowsInvalidArg) {
    for (const char* text : kMalformed) {
        try {
            _bstr_t b(text);
            ADD_FAILURE() << "no exception for " << testing::PrintToString(std::string(text));
        } catch (const _com_error& e) {
            EXPECT_EQ(E_INVALIDARG, e.Error());
        }
    }
}

TEST(BstrTUtf8, FailedAssignmentAndConcatenationLeaveTheTargetAlone) {
    _bstr_t target("before");
    _bstr_t copy = target;
    EXPECT_THROW(target = "\xFF", _com_error);
    EXPECT_TRUE(target == "before");
    EXPECT_EQ(static_cast<const OLECHAR*>(copy), static_cast<const OLECHAR*>(target));
    EXPECT_THROW(target += "\xFF", _com_error);
    EXPECT_TRUE(target == "before");
    EXPECT_THROW((void)("\xFF" + target), _com_error);
}

TEST(BstrTUtf8, ComparingWithUnconvertibleTextIsUnequalWithoutThrowing) {
    _bstr_t b(u"\uFFFD");
    EXPECT_NO_THROW(EXPECT_FALSE(b == "\xFF"));
    EXPECT_NO_THROW(EXPECT_FALSE(_bstr_t() == "\xFF"));
}

TEST(BstrTUtf8, UnpairedSurrogateReadsLeniently) {
    const OLECHAR lone[] = {u'a', 0xD800, u'b', 0};
    _bstr_t b(lone);
    EXPECT_STREQ("a?b", static_cast<const char*>(b));
}

} // namespace
