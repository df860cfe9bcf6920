// GUIDs: brace text parsing and printing, memory order, comparison.
#include "winplat/com.h"
#include "winplat/guid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

// GuidLiteral is usable in a constant expression, which the static_assert below relies on.
constexpr GUID kSample = winplat::GuidLiteral("{01234567-89AB-CDEF-0123-456789ABCDEF}");

DEFINE_GUID(kSampleByParts, 0x01234567, 0x89AB, 0xCDEF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD,
            0xEF);

// Both compile-time ways of defining a constant give the same GUID.
static_assert(kSample == kSampleByParts);
// Checks a few fields of the platform's constants against the well-known IDs: Data1 is 0 for
// IUnknown and 1 for IClassFactory, and Data4 starts with 0xC0 and ends with 0x46.
static_assert(IID_IUnknown.Data1 == 0 && IID_IUnknown.Data4[0] == 0xC0 &&
              IID_IUnknown.Data4[7] == 0x46);
static_assert(IID_IClassFactory.Data1 == 1);

GUID Garbage() {
    GUID g;
    // Every byte becomes 0xA5, so the result differs from GUID_NULL and a test can tell whether a
    // call overwrote its output.
    std::memset(&g, 0xA5, sizeof g);
    return g;
}

TEST(GuidLayout, MemoryOrderIsLittleEndianFieldsThenDataBytes) {
    // The first three fields are stored little-endian: 0x01234567 becomes 67 45 23 01, 0x89AB
    // becomes AB 89 and 0xCDEF becomes EF CD. The eight Data4 bytes follow in written order.
    const unsigned char expected[16] = {0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD,
                                        0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(0, std::memcmp(&kSample, expected, 16));
}

TEST(GuidCompare, EveryByteTakesPart) {
    for (int byte = 0; byte < 16; ++byte) {
        GUID other = kSample;
        // Flips the low bit of one byte at a time, so a comparison that skipped any of the 16
        // positions would report a match.
        reinterpret_cast<unsigned char*>(&other)[byte] ^= 0x01;
        EXPECT_FALSE(IsEqualGUID(kSample, other)) << "byte " << byte;
        EXPECT_TRUE(kSample != other) << "byte " << byte;
    }
    GUID same = kSample;
    EXPECT_TRUE(IsEqualGUID(kSample, same));
    EXPECT_TRUE(kSample == same);
    EXPECT_FALSE(IsEqualGUID(kSample, GUID_NULL));
}

struct ParseCase {
    const char* name;
    std::u16string text;
    bool valid;
};

// The valid rows all spell kSample. Each invalid row changes one feature of the exact braced,
// dashed form of 38 characters.
const ParseCase kParseCases[] = {
    {"upper", u"{01234567-89AB-CDEF-0123-456789ABCDEF}", true},
    {"lower", u"{01234567-89ab-cdef-0123-456789abcdef}", true},
    {"mixed", u"{01234567-89aB-CdEf-0123-456789AbCdeF}", true},
    {"one short", u"{01234567-89AB-CDEF-0123-456789ABCDE}", false},
    {"one long", u"{01234567-89AB-CDEF-0123-456789ABCDEF0}", false},
    {"trailing text", u"{01234567-89AB-CDEF-0123-456789ABCDEF}x", false},
    {"no braces", u"01234567-89AB-CDEF-0123-456789ABCDEF", false},
    {"no closing brace", u"{01234567-89AB-CDEF-0123-456789ABCDEF", false},
    {"closing brace replaced", u"{01234567-89AB-CDEF-0123-456789ABCDEF)", false},
    {"parentheses", u"(01234567-89AB-CDEF-0123-456789ABCDEF)", false},
    {"leading blank", u" {01234567-89AB-CDEF-0123-456789ABCDEF}", false},
    {"letter G", u"{01234567-89AB-CDEF-0123-456789ABCDEG}", false},
    {"blank for digit", u"{0123456 -89AB-CDEF-0123-456789ABCDEF}", false},
    {"sign in group", u"{+1234567-89AB-CDEF-0123-456789ABCDEF}", false},
    {"dash moved left", u"{0123456-789AB-CDEF-0123-456789ABCDEF}", false},
    {"dash moved right", u"{01234567-89ABC-DEF-0123-456789ABCDEF}", false},
    {"last dash moved", u"{01234567-89AB-CDEF-01234-56789ABCDEF}", false},
    {"dash missing", u"{01234567-89AB-CDEF-01230456789ABCDEF}", false},
    {"all dashes", u"{------------------------------------}", false},
    {"empty", u"", false},
    // A 16-bit character whose low byte is a hex digit is not a digit.
    {"wide char with digit low byte", u"{0123456\u0137-89AB-CDEF-0123-456789ABCDEF}", false},
    {"fullwidth digit", u"{0123456\uFF17-89AB-CDEF-0123-456789ABCDEF}", false},
    {"wide brace", u"\u017B01234567-89AB-CDEF-0123-456789ABCDEF}", false},
};

class GuidParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(GuidParse, ClsidIidAndEightBitParsersAgree) {
    const ParseCase& c = GetParam();
    GUID clsid = Garbage();
    GUID iid = Garbage();
    // For the same bad text, CLSIDFromString reports CO_E_CLASSSTRING while IIDFromString reports
    // E_INVALIDARG, and both set the output to GUID_NULL.
    HRESULT hrClsid = CLSIDFromString(c.text.c_str(), &clsid);
    HRESULT hrIid = IIDFromString(c.text.c_str(), &iid);
    if (c.valid) {
        EXPECT_EQ(S_OK, hrClsid);
        EXPECT_EQ(S_OK, hrIid);
        EXPECT_EQ(kSample, clsid);
        EXPECT_EQ(kSample, iid);
        ASSERT_TRUE(winplat::ParseGuid(std::u16string_view(c.text)).has_value());
        EXPECT_EQ(kSample, *winplat::ParseGuid(std::u16string_view(c.text)));
    } else {
        EXPECT_EQ(CO_E_CLASSSTRING, hrClsid);
        EXPECT_EQ(E_INVALIDARG, hrIid);
        EXPECT_EQ(GUID_NULL, clsid) << "a failed parse leaves GUID_NULL";
        EXPECT_EQ(GUID_NULL, iid);
        EXPECT_FALSE(winplat::ParseGuid(std::u16string_view(c.text)).has_value());
    }
    // The 8-bit parser agrees for the texts that are plain ASCII.
    bool ascii = true;
    std::string narrow;
    for (char16_t ch : c.text) {
        ascii = ascii && ch < 0x80;
        // Narrowing truncates each character, so the 8-bit check runs only on ASCII texts. U+0137
        // would become 0x37, the digit 7, and turn an invalid text into a valid one.
        narrow += static_cast<char>(ch);
    }
    if (ascii) {
        EXPECT_EQ(c.valid, winplat::ParseGuid(narrow).has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GuidParse, ::testing::ValuesIn(kParseCases), [](const auto& info) {
    // Test names allow only letters, digits and underscores, so "one short" becomes one_short.
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

TEST(GuidParseText, StopsAtTheTerminator) {
    // A zero inside the text ends it: what follows is not read.
    std::u16string text = u"{01234567-89AB-CDEF-0123-456789ABCDEF}";
    // Index 20 is the first digit after the third dash, so the parser sees only
    // "{01234567-89AB-CDEF-", which is too short.
    text[20] = 0;
    GUID g = Garbage();
    EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromString(text.c_str(), &g));
    EXPECT_EQ(GUID_NULL, g);
}

TEST(GuidParseText, NullTextIsTheNullGuidAndNullOutputIsRefused) {
    GUID g = Garbage();
    // Null text is accepted and gives GUID_NULL with S_OK, while a null output is refused.
    EXPECT_EQ(S_OK, CLSIDFromString(nullptr, &g));
    EXPECT_EQ(GUID_NULL, g);
    g = Garbage();
    EXPECT_EQ(S_OK, IIDFromString(nullptr, &g));
    EXPECT_EQ(GUID_NULL, g);
    EXPECT_EQ(E_INVALIDARG, CLSIDFromString(u"{01234567-89AB-CDEF-0123-456789ABCDEF}", nullptr));
    EXPECT_EQ(E_INVALIDARG, IIDFromString(u"{01234567-89AB-CDEF-0123-456789ABCDEF}", nullptr));
}

TEST(GuidPrint, StringFromGuid2WritesUpperCaseWithTerminator) {
    const GUID lower = winplat::GuidLiteral("{abcdef01-abcd-ef01-abcd-ef0123456789}");
    OLECHAR buffer[40];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // The result 39 counts 38 characters plus the terminator, and lower-case input is printed in
    // upper case.
    EXPECT_EQ(39, StringFromGUID2(lower, buffer, 40));
    EXPECT_EQ(std::u16string(u"{ABCDEF01-ABCD-EF01-ABCD-EF0123456789}"), std::u16string(buffer));
    EXPECT_EQ(u'#', buffer[39]) << "nothing is written after the terminator";
}

TEST(GuidPrint, StringFromGuid2NeedsRoomForTheTerminator) {
    OLECHAR buffer[39];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // 38 characters leave no room for the terminator, so the call returns 0 and writes nothing.
    EXPECT_EQ(0, StringFromGUID2(kSample, buffer, 38));
    EXPECT_EQ(u'#', buffer[0]) << "a refused call writes nothing";
    EXPECT_EQ(0, StringFromGUID2(kSample, nullptr, 39));
    EXPECT_EQ(39, StringFromGUID2(kSample, buffer, 39));
    EXPECT_EQ(0, buffer[38]);
}

TEST(GuidPrint, RoundTripThroughBothTextForms) {
    // The samples include all-ones and values with the top bit set in each field, so any sign
    // extension in the printing or the parsing would show up.
    const GUID samples[] = {GUID_NULL, kSample, IID_IUnknown,
                            winplat::GuidLiteral("{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"),
                            winplat::GuidLiteral("{80000001-8001-0080-00FF-7F0000000001}")};
    for (const GUID& g : samples) {
        std::string narrow = winplat::GuidToString(g);
        // The length is 38: two braces, 32 hex digits and four dashes.
        EXPECT_EQ(38u, narrow.size());
        EXPECT_EQ(g, winplat::ParseGuid(narrow).value()) << narrow;

        OLECHAR wide[39];
        ASSERT_EQ(39, StringFromGUID2(g, wide, 39));
        EXPECT_EQ(winplat::GuidToWideString(g), std::u16string(wide));
        GUID back = Garbage();
        EXPECT_EQ(S_OK, CLSIDFromString(wide, &back));
        EXPECT_EQ(g, back) << narrow;
    }
    EXPECT_EQ("{01234567-89AB-CDEF-0123-456789ABCDEF}", winplat::GuidToString(kSample));
}

TEST(GuidPrint, StringFromClsidUsesTheTaskAllocator) {
    LPOLESTR text = nullptr;
    // The text is allocated with the task allocator, so it is given back with CoTaskMemFree.
    ASSERT_EQ(S_OK, StringFromCLSID(kSample, &text));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(std::u16string(u"{01234567-89AB-CDEF-0123-456789ABCDEF}"), std::u16string(text));
    CoTaskMemFree(text);
    ASSERT_EQ(S_OK, StringFromIID(IID_IClassFactory, &text));
    EXPECT_EQ(std::u16string(u"{00000001-0000-0000-C000-000000000046}"), std::u16string(text));
    CoTaskMemFree(text);
    EXPECT_EQ(E_INVALIDARG, StringFromCLSID(kSample, nullptr));
}

} // namespace
