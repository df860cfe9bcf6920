// Message identifiers appended to 8-bit and 16-bit texts.
#include "AppendMSGID.h"

#include "winplat/codepage.h"
#include "winplat/module.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// One input of the suffix (text, id, value) and the text expected after it; the same table drives
// both the CString and the _bstr_t overload.
struct Case {
    const char* text;
    const char* id;
    LONG value;
    const char* expected;
};

// The suffix is " (id:value)" with the value signed and in decimal; a null id gives the same
// result as an empty one, and the INT32 limits check the widest numbers.
const Case kCases[] = {
    {"Fehler", "MSG", 12, "Fehler (MSG:12)"},
    {"Fehler", "MSG", -12, "Fehler (MSG:-12)"},
    {"X", "IDS_OPEN", 0, "X (IDS_OPEN:0)"},
    {"", "X", 0, " (X:0)"},
    {"T", "", 0, "T (:0)"},
    {"T", nullptr, 3, "T (:3)"},
    {"T", "ID", INT32_MAX, "T (ID:2147483647)"},
    {"T", "ID", INT32_MIN, "T (ID:-2147483648)"},
    // Text and id in the ANSI code page pass through unchanged.
    {"Gr\xfc\xdf"
     "e",
     "\xe4", 1,
     "Gr\xfc\xdf"
     "e (\xe4:1)"},
};

} // namespace

TEST(AppendMSGIDTest, CStringGetsSuffix) {
    for (const auto& c : kCases) {
        CString text(c.text);
        AppendMSGID(text, c.id, c.value);
        EXPECT_EQ(text, c.expected) << c.text << " / " << (c.id ? c.id : "(null)");
    }
}

// The wide expectation is the 8-bit one converted by AnsiToWide, so the 16-bit overload must agree
// character for character with that conversion.
TEST(AppendMSGIDTest, BstrGetsTheSameSuffixInSixteenBits) {
    for (const auto& c : kCases) {
        _bstr_t text(c.text);
        wFunctions::AppendMSGID(text, c.id, c.value);
        EXPECT_EQ(std::u16string(text.view()), winplat::AnsiToWide(c.expected))
            << c.text << " / " << (c.id ? c.id : "(null)");
    }
}

// A default _bstr_t holds no string; the suffix alone becomes its text.
TEST(AppendMSGIDTest, BstrNullTextGetsSuffix) {
    _bstr_t text;
    wFunctions::AppendMSGID(text, "N", 1);
    EXPECT_EQ(std::u16string(text.view()), u" (N:1)");
}

// Both overloads must leave AfxGetModuleState returning the pointer it returned before.
TEST(AppendMSGIDTest, CallersModuleStateIsCurrentAgainAfterwards) {
    AFX_MODULE_STATE* before = AfxGetModuleState();
    CString text("a");
    AppendMSGID(text, "b", 1);
    EXPECT_EQ(AfxGetModuleState(), before);
    _bstr_t wide("a");
    wFunctions::AppendMSGID(wide, "b", 1);
    EXPECT_EQ(AfxGetModuleState(), before);
}
