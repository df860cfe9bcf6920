// variant_StrToVariant: every target type with valid, malformed and
// out-of-range texts, array elements of one to three dimensions,
// VARIANT-typed targets, refusals, and round trips through
// variant_VariantToStr.
#include "variant_fixtures.h"

#include "winplat/variantconv.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <barrier>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>

namespace {

using vartest::MakeArray;
using vartest::Owned;

// Gives back the library's result: in these tests, -2 when a value was stored and -1 when the call
// was refused. indices and elementType matter only for arrays.
int Parse(const char* text, VARIANT& v, const LONG* indices = nullptr, int elementType = 0) {
    return wFunctions::variant_StrToVariant(text, &v, indices, elementType);
}

// ---------------------------------------------------------------------------
// Integers

struct IntegerCase {
    VARTYPE vt;
    const char* text;
    std::int64_t stored; // the value as the type reads it
};

// Reads the member that matches vt and widens it, so cases of every width compare as one 64-bit
// number. VT_I1 is cast to signed char so that 200 reads as -56 whatever the signedness of plain
// char. VT_BOOL reads the signed 2-byte boolVal, so -1 stays -1.
std::int64_t Stored(const VARIANT& v) {
    switch (v.vt) {
    case VT_I1:
        return static_cast<signed char>(v.cVal);
    case VT_UI1:
        return v.bVal;
    case VT_I2:
        return v.iVal;
    case VT_UI2:
        return v.uiVal;
    case VT_I4:
        return v.lVal;
    case VT_UI4:
        return v.ulVal;
    case VT_BOOL:
        return v.boolVal;
    default:
        ADD_FAILURE() << "not an integer type: " << v.vt;
        return 0;
    }
}

class IntegerParse : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerParse, StoresTheLowBitsOfTheSaturatedValue) {
    const IntegerCase& c = GetParam();
    Owned v(c.vt);
    v.v.llVal = 0x5A5A5A5A5A5A5A5A; // bytes beyond the type's width stay
    EXPECT_EQ(-2, Parse(c.text, v.v));
    EXPECT_EQ(c.vt, v.v.vt);
    EXPECT_EQ(c.stored, Stored(v.v)) << "\"" << c.text << "\" as " << c.vt;
    // These are the widths in bytes the parser may write: 1, 2 (VT_BOOL included) or 4. The loop
    // checks that the 0x5A pattern survived in the rest of the 8 bytes.
    const std::size_t width = c.vt == VT_I1 || c.vt == VT_UI1                      ? 1
                              : c.vt == VT_I2 || c.vt == VT_UI2 || c.vt == VT_BOOL ? 2
                                                                                   : 4;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&v.v.llVal);
    for (std::size_t i = width; i < 8; ++i)
        EXPECT_EQ(0x5A, bytes[i]) << "byte " << i << " of \"" << c.text << "\"";
}

// Texts are read as C integers: 0x means hex, a leading 0 means octal ("08" stops after the 0),
// leading whitespace and one sign are allowed, and reading stops at the first other character. The
// 32-bit result saturates and is then cut to the width. So "40000" as 2 bytes is 40000 - 65536 =
// -25536, "-129" as 1 byte is 0x7F = 127, and "0xFFFFFFFF" saturates to 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Signed, IntegerParse,
    ::testing::Values(IntegerCase{VT_I4, "0x1F", 31}, IntegerCase{VT_I4, "0X1f", 31},
                      IntegerCase{VT_I4, "010", 8}, IntegerCase{VT_I4, "12abc", 12},
                      IntegerCase{VT_I4, "abc", 0}, IntegerCase{VT_I4, "", 0},
                      IntegerCase{VT_I4, " \t\n-42", -42}, IntegerCase{VT_I4, "+7", 7},
                      IntegerCase{VT_I4, "0x", 0}, IntegerCase{VT_I4, "08", 0},
                      IntegerCase{VT_I4, "-0x10", -16}, IntegerCase{VT_I4, "- 5", 0},
                      IntegerCase{VT_I4, "2147483647", 2147483647},
                      IntegerCase{VT_I4, "2147483648", 2147483647},
                      IntegerCase{VT_I4, "-2147483648", -2147483647 - 1},
                      IntegerCase{VT_I4, "-2147483649", -2147483647 - 1},
                      IntegerCase{VT_I4, "99999999999999999999999", 2147483647},
                      IntegerCase{VT_I4, "0xFFFFFFFF", 2147483647}, IntegerCase{VT_I2, "-1", -1},
                      IntegerCase{VT_I2, "40000", -25536}, IntegerCase{VT_I2, "70000", 4464},
                      IntegerCase{VT_I2, "0x7FFF", 32767}, IntegerCase{VT_I1, "200", -56},
                      IntegerCase{VT_I1, "-129", 127}, IntegerCase{VT_I1, "-128", -128}));

// A minus sign negates the unsigned 32-bit value modulo 2^32, so "-5" is 4294967291. Anything
// beyond 32 bits, "-4294967296" included, saturates to 4294967295. Then the low bits are kept:
// "300" as one byte is 300 - 256 = 44, and "0x1FF" is 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Unsigned, IntegerParse,
    ::testing::Values(IntegerCase{VT_UI1, "300", 44}, IntegerCase{VT_UI1, "255", 255},
                      IntegerCase{VT_UI1, "-1", 255}, IntegerCase{VT_UI1, "0x1FF", 255},
                      IntegerCase{VT_UI1, "0377", 255}, IntegerCase{VT_UI2, "65536", 0},
                      IntegerCase{VT_UI2, "-1", 65535}, IntegerCase{VT_UI2, "1234xyz", 1234},
                      IntegerCase{VT_UI4, "4294967295", 4294967295},
                      IntegerCase{VT_UI4, "4294967296", 4294967295},
                      IntegerCase{VT_UI4, "99999999999", 4294967295},
                      IntegerCase{VT_UI4, "-1", 4294967295}, IntegerCase{VT_UI4, "-5", 4294967291},
                      IntegerCase{VT_UI4, "-4294967296", 4294967295},
                      IntegerCase{VT_UI4, "0xFFFFFFFF", 4294967295},
                      IntegerCase{VT_UI4, "nothing", 0}));

// The word true in any case gives 1. Other texts are read as decimal up to the first non-digit: -1
// stays -1, any other non-zero value gives 1, and zero gives 0. So "true " with a trailing blank
// gives 0, and "0x10" stops at the x.
INSTANTIATE_TEST_SUITE_P(
    Boolean, IntegerParse,
    ::testing::Values(IntegerCase{VT_BOOL, "true", 1}, IntegerCase{VT_BOOL, "TRUE", 1},
                      IntegerCase{VT_BOOL, "tRuE", 1}, IntegerCase{VT_BOOL, "-1", -1},
                      IntegerCase{VT_BOOL, "  -1", -1}, IntegerCase{VT_BOOL, "5", 1},
                      IntegerCase{VT_BOOL, "-2", 1}, IntegerCase{VT_BOOL, "99999999999", 1},
                      IntegerCase{VT_BOOL, "-1xyz", -1}, IntegerCase{VT_BOOL, "FALSE", 0},
                      IntegerCase{VT_BOOL, "false", 0}, IntegerCase{VT_BOOL, "0", 0},
                      IntegerCase{VT_BOOL, "", 0}, IntegerCase{VT_BOOL, "true ", 0},
                      IntegerCase{VT_BOOL, "0x10", 0}));

// ---------------------------------------------------------------------------
// Reals

struct RealCase {
    const char* text;
    double value;
};

class RealParse : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealParse, EightByteReal) {
    const RealCase& c = GetParam();
    Owned v(VT_R8);
    // 99 must be overwritten, even by the 0 that a text with no number gives.
    v.v.dblVal = 99;
    EXPECT_EQ(-2, Parse(c.text, v.v));
    EXPECT_EQ(VT_R8, v.v.vt);
    // Infinities are compared exactly, and other values within a few units in the last place.
    if (std::isinf(c.value)) {
        EXPECT_EQ(c.value, v.v.dblVal) << c.text;
    } else {
        EXPECT_DOUBLE_EQ(c.value, v.v.dblVal) << c.text;
    }
}

// Reals accept only the point, so "1,5" stops at the comma and gives 1. An exponent with no
// digits, as in "1e" or "1e+", is ignored. Hex, "inf" and "nan" give 0. Overflow gives plus or
// minus HUGE_VAL, and underflow gives 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, RealParse,
    ::testing::Values(RealCase{"3.25", 3.25}, RealCase{"  -1.5e3xyz", -1500.0},
                      RealCase{"abc", 0.0}, RealCase{"", 0.0}, RealCase{".5", 0.5},
                      RealCase{"5.", 5.0}, RealCase{"1e", 1.0}, RealCase{"1e+", 1.0},
                      RealCase{"2E-2", 0.02}, RealCase{"+.25", 0.25}, RealCase{".", 0.0},
                      RealCase{"-", 0.0}, RealCase{"1e999", HUGE_VAL},
                      RealCase{"-1e999", -HUGE_VAL}, RealCase{"1e-999", 0.0}, RealCase{"0x10", 0.0},
                      RealCase{"inf", 0.0}, RealCase{"nan", 0.0}, RealCase{"1,5", 1.0},
                      RealCase{"0.1", 0.1},
                      RealCase{"123456789012345678901234567890", 1.2345678901234568e29}));

TEST(RealParseSingle, FourByteRealIsRoundedAndSaturates) {
    Owned v(VT_R4);
    EXPECT_EQ(-2, Parse("0.1", v.v));
    EXPECT_EQ(0.1f, v.v.fltVal);
    // 1e39 lies beyond the range of float, so it saturates to infinity instead of being refused.
    EXPECT_EQ(-2, Parse("1e39", v.v));
    EXPECT_EQ(std::numeric_limits<float>::infinity(), v.v.fltVal);
    EXPECT_EQ(-2, Parse("-1e39", v.v));
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), v.v.fltVal);
    // A text with no number stores 0 and still counts as a success.
    EXPECT_EQ(-2, Parse("garbage", v.v));
    EXPECT_EQ(0.0f, v.v.fltVal);
}

// ---------------------------------------------------------------------------
// Dates

TEST(DateParse, IsoTextsAreStored) {
    // A date is a count of days from day 0 of the DATE type, with the time of day as the fraction,
    // so 45352.5 is noon. "12:00" alone is day 0 at noon, which is 0.5. Before day 0 the day
    // counts down but the fraction still adds time, so one day back at 06:00 is -1.25. Blanks
    // around the text are skipped.
    struct {
        const char* text;
        DATE date;
    } cases[] = {{"2024-03-01", 45352.0},        {"2024-03-01 12:00:00", 45352.5},
                 {"2024-03-01T18:00", 45352.75}, {"12:00", 0.5},
                 {"1899-12-29 06:00:00", -1.25}, {" 2000-01-01 ", 36526.0}};
    for (const auto& c : cases) {
        Owned v(VT_DATE);
        EXPECT_EQ(-2, Parse(c.text, v.v)) << c.text;
        EXPECT_EQ(VT_DATE, v.v.vt);
        EXPECT_DOUBLE_EQ(c.date, v.v.date) << c.text;
    }
}

TEST(DateParse, TextThatIsNoDateIsRefusedAndLeavesTheValue) {
    // These are refused with -1 and leave 123.25 in place: a month of 13, 29 February of a
    // non-leap year, hour 24, another order of day and month, and a bare day count.
    for (const char* text :
         {"", "garbage", "2024-13-01", "2023-02-29", "2024-03-01 24:00", "01.03.2024", "45352"}) {
        Owned v(VT_DATE);
        v.v.date = 123.25;
        EXPECT_EQ(-1, Parse(text, v.v)) << text;
        EXPECT_EQ(VT_DATE, v.v.vt);
        EXPECT_EQ(123.25, v.v.date) << text;
    }
}

// ---------------------------------------------------------------------------
// Strings

std::u16string Text(BSTR b) {
    // Copying into a u16string keeps the text comparable after the BSTR is freed.
    return std::u16string(winplat::BstrView(b));
}

TEST(StringParse, NewStringFromTheAnsiCodePage) {
    struct {
        const char* text;
        std::u16string expected;
    } cases[] = {{"Hallo", u"Hallo"},
                 {"Gr\xF6\xDF"
                  "e",
                  u"Größe"},
                 {"", u""},
                 {"  blanks stay  ", u"  blanks stay  "}};
    for (const auto& c : cases) {
        Owned v(VT_BSTR);
        EXPECT_EQ(-2, Parse(c.text, v.v)) << c.text;
        ASSERT_EQ(VT_BSTR, v.v.vt);
        ASSERT_NE(nullptr, v.v.bstrVal) << "an empty text is an empty string, not null";
        EXPECT_EQ(c.expected, Text(v.v.bstrVal));
    }
}

// The string a single value held before is the caller's to free: it must
// still be valid after the call (the sanitizer run sees a double free or a
// use after free otherwise).
TEST(StringParse, PreviousStringStaysTheCallers) {
    // The test frees previous itself after checking that it still reads "old".
    BSTR previous = SysAllocString(u"old");
    Owned v(VT_BSTR);
    v.v.bstrVal = previous;
    EXPECT_EQ(-2, Parse("new", v.v));
    EXPECT_NE(previous, v.v.bstrVal);
    EXPECT_EQ(u"new", Text(v.v.bstrVal));
    EXPECT_EQ(u"old", Text(previous));
    SysFreeString(previous);
}

// ---------------------------------------------------------------------------
// Refusals and the empty type

TEST(ParseRefusals, TypesWithoutParserLeaveTheValue) {
    // Each listed type has no parser, including the vector, by-reference and reserved-flag forms.
    // The call gives -1, and both vt and all 8 value bytes stay as they were set.
    for (VARTYPE vt :
         {static_cast<VARTYPE>(VT_NULL), static_cast<VARTYPE>(VT_CY),
          static_cast<VARTYPE>(VT_DISPATCH), static_cast<VARTYPE>(VT_ERROR),
          static_cast<VARTYPE>(VT_UNKNOWN), static_cast<VARTYPE>(VT_DECIMAL),
          static_cast<VARTYPE>(VT_I8), static_cast<VARTYPE>(VT_UI8), static_cast<VARTYPE>(VT_INT),
          static_cast<VARTYPE>(VT_VOID), static_cast<VARTYPE>(VT_HRESULT),
          static_cast<VARTYPE>(VT_VECTOR | VT_I4), static_cast<VARTYPE>(VT_BYREF | VT_I4),
          static_cast<VARTYPE>(VT_BYREF | VT_VARIANT), static_cast<VARTYPE>(VT_RESERVED | VT_I4)}) {
        VARIANT v;
        VariantInit(&v);
        v.vt = vt;
        v.llVal = 0x1122334455667788;
        EXPECT_EQ(-1, Parse("42", v)) << vt;
        EXPECT_EQ(vt, v.vt);
        EXPECT_EQ(0x1122334455667788, v.llVal) << vt;
    }
}

TEST(ParseRefusals, NullTextOrVariant) {
    Owned v(VT_I4);
    v.v.lVal = 3;
    // A null text is refused and the value stays 3. A null VARIANT is refused as well.
    EXPECT_EQ(-1, Parse(nullptr, v.v));
    EXPECT_EQ(3, v.v.lVal);
    EXPECT_EQ(-1, wFunctions::variant_StrToVariant("1", nullptr, nullptr, 0));
}

TEST(ParseRefusals, EmptyTypeStoresNothing) {
    Owned v(VT_EMPTY);
    v.v.llVal = 77;
    // VT_EMPTY counts as success (-2), but neither vt nor the value bits change.
    EXPECT_EQ(-2, Parse("42", v.v));
    EXPECT_EQ(VT_EMPTY, v.v.vt);
    EXPECT_EQ(77, v.v.llVal);
}

// ---------------------------------------------------------------------------
// VARIANT-typed single values

TEST(VariantParse, SingleValueBecomesTheContainedVariant) {
    // For a VT_VARIANT single value, the text decides the type. An empty text, or one starting
    // with a digit, becomes a VT_I4 read as a C integer up to the first other character, so "3.5"
    // is 3 and "0x10" is 16. A first character that is a sign, a blank or a letter makes a VT_BSTR
    // of the whole text.
    struct {
        const char* text;
        VARTYPE vt;
        LONG number;
        std::u16string string;
    } cases[] = {{"42", VT_I4, 42, u""},    {"abc", VT_BSTR, 0, u"abc"}, {"", VT_I4, 0, u""},
                 {"0x10", VT_I4, 16, u""},  {"3.5", VT_I4, 3, u""},      {"-5", VT_BSTR, 0, u"-5"},
                 {" 7", VT_BSTR, 0, u" 7"}, {"7 days", VT_I4, 7, u""}};
    for (const auto& c : cases) {
        Owned v(VT_VARIANT);
        EXPECT_EQ(-2, Parse(c.text, v.v)) << c.text;
        ASSERT_EQ(c.vt, v.v.vt) << c.text;
        if (c.vt == VT_I4) {
            EXPECT_EQ(c.number, v.v.lVal) << c.text;
        } else {
            EXPECT_EQ(c.string, Text(v.v.bstrVal)) << c.text;
        }
    }
}

// ---------------------------------------------------------------------------
// Arrays

TEST(ArrayParse, ElementIsWrittenInPlace) {
    Owned v(VT_ARRAY | VT_I4);
    // The array has ten elements at indices 0 to 9, all zero at first.
    v.v.parray = MakeArray(VT_I4, {{10, 0}});
    SAFEARRAY* before = v.v.parray;
    const LONG index[] = {3};
    EXPECT_EQ(-2, Parse("77", v.v, index));
    EXPECT_EQ(before, v.v.parray) << "the caller's array stays the same array";
    for (LONG i = 0; i < 10; ++i) {
        LONG value = -1;
        ASSERT_EQ(S_OK, SafeArrayGetElement(v.v.parray, &i, &value));
        EXPECT_EQ(i == 3 ? 77 : 0, value) << i;
    }
}

TEST(ArrayParse, IndexOutsideTheBoundsIsRefused) {
    Owned v(VT_ARRAY | VT_I2);
    // The read-back loops below take the indices 1 to 3 in the first dimension and -2 to 1 in the
    // second.
    v.v.parray = MakeArray(VT_I2, {{3, 1}, {4, -2}});
    const LONG inside[] = {3, 1};
    EXPECT_EQ(-2, Parse("5", v.v, inside));
    for (auto outside : {std::array<LONG, 2>{0, 0}, std::array<LONG, 2>{4, 0},
                         std::array<LONG, 2>{1, -3}, std::array<LONG, 2>{1, 2}}) {
        EXPECT_EQ(-1, Parse("9", v.v, outside.data())) << outside[0] << "," << outside[1];
    }
    EXPECT_EQ(-1, Parse("9", v.v, nullptr)) << "an array needs indices";
    // Only the accepted write happened.
    for (LONG i = 1; i <= 3; ++i)
        for (LONG j = -2; j <= 1; ++j) {
            const LONG index[] = {i, j};
            SHORT value = -1;
            ASSERT_EQ(S_OK, SafeArrayGetElement(v.v.parray, index, &value));
            EXPECT_EQ(i == 3 && j == 1 ? 5 : 0, value) << i << "," << j;
        }
}

TEST(ArrayParse, EveryElementOfAThreeDimensionalArray) {
    Owned v(VT_ARRAY | VT_R8);
    v.v.parray = MakeArray(VT_R8, {{2, 5}, {3, -1}, {2, 10}});
    for (LONG i = 5; i <= 6; ++i)
        for (LONG j = -1; j <= 1; ++j)
            for (LONG k = 10; k <= 11; ++k) {
                const LONG index[] = {i, j, k};
                // The text encodes its own index. For example, i = 5, k = 10, j = -1 gives
                // "5.10e-1", which is 0.51. Each element can then be checked against (i + k / 100)
                // * 10^j.
                const std::string text =
                    std::to_string(i) + "." + std::to_string(k) + "e" + std::to_string(j);
                ASSERT_EQ(-2, Parse(text.c_str(), v.v, index)) << text;
            }
    for (LONG i = 5; i <= 6; ++i)
        for (LONG j = -1; j <= 1; ++j)
            for (LONG k = 10; k <= 11; ++k) {
                const LONG index[] = {i, j, k};
                double value = 0;
                ASSERT_EQ(S_OK, SafeArrayGetElement(v.v.parray, index, &value));
                EXPECT_DOUBLE_EQ((i + k / 100.0) * std::pow(10.0, j), value);
            }
}

TEST(ArrayParse, ElementOfEveryType) {
    struct Case {
        VARTYPE vt;
        const char* text;
        const char* shown; // the element read back as text
    } cases[] = {{VT_I1, "-3", "-3"},      {VT_UI1, "300", "44"},
                 {VT_I2, "-1", "-1"},      {VT_UI2, "-1", "65535"},
                 {VT_I4, "0x10", "16"},    {VT_UI4, "-1", "4294967295"},
                 {VT_R4, "2", "2.0"},      {VT_R8, "0.05", "5.e-002"},
                 {VT_BOOL, "TRUE", "1"},   {VT_DATE, "2024-03-01 12:00:00", "2024-03-01 12:00:00"},
                 {VT_BSTR, "text", "text"}};
    // Each type is written at index 2 of a vector with indices 1 to 3 and read back through
    // variant_VariantToStr, whose indices array holds 10 entries with only the first set. 300 as
    // one byte shows as 44, and 0.05 shows in the short real form "5.e-002".
    for (const Case& c : cases) {
        Owned v(static_cast<VARTYPE>(VT_ARRAY | c.vt));
        v.v.parray = SafeArrayCreateVector(c.vt, 1, 3);
        const LONG index[] = {2};
        EXPECT_EQ(-2, Parse(c.text, v.v, index)) << c.vt;
        LONG indices[10] = {2};
        char shown[64];
        EXPECT_EQ(-2, wFunctions::variant_VariantToStr(shown, sizeof shown, &v.v, nullptr, 0,
                                                       indices, 10, nullptr, nullptr, false, 0));
        EXPECT_STREQ(c.shown, shown) << c.vt;
    }
}

TEST(ArrayParse, StringElementGetsItsOwnCopyAndTheOldOneIsFreed) {
    Owned v(VT_ARRAY | VT_BSTR);
    v.v.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
    const LONG index[] = {1};
    EXPECT_EQ(-2, Parse("first", v.v, index));
    EXPECT_EQ(-2, Parse("second", v.v, index)); // a leak shows in the sanitizer run
    BSTR element = nullptr;
    // SafeArrayGetElement hands back its own copy of the string, which the test frees.
    ASSERT_EQ(S_OK, SafeArrayGetElement(v.v.parray, index, &element));
    EXPECT_EQ(u"second", Text(element));
    SysFreeString(element);
}

TEST(ArrayParse, FailedParseLeavesTheElement) {
    Owned v(VT_ARRAY | VT_DATE);
    v.v.parray = SafeArrayCreateVector(VT_DATE, 0, 1);
    const LONG index[] = {0};
    ASSERT_EQ(-2, Parse("2000-01-01", v.v, index));
    // The refused text leaves the element at 36526, which is 2000-01-01.
    EXPECT_EQ(-1, Parse("no date", v.v, index));
    DATE date = 0;
    ASSERT_EQ(S_OK, SafeArrayGetElement(v.v.parray, index, &date));
    EXPECT_EQ(36526.0, date);
}

TEST(ArrayParse, ElementLayoutMustFitTheTypeCode) {
    SAFEARRAY* psa = SafeArrayCreateVector(VT_I2, 0, 2);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_R8; // claims 8-byte elements on an array of 2-byte ones
    v.parray = psa;
    const LONG index[] = {1};
    // The array holds 2-byte elements, so the 8-byte type code is refused, and both elements stay
    // 0 because no 8-byte value lands in them.
    EXPECT_EQ(-1, Parse("1.5", v, index));
    SHORT values[2] = {-1, -1};
    for (LONG i = 0; i < 2; ++i)
        ASSERT_EQ(S_OK, SafeArrayGetElement(psa, &i, &values[i]));
    EXPECT_EQ(0, values[0]);
    EXPECT_EQ(0, values[1]);
    // v is a plain VARIANT here, so the test destroys the array itself.
    SafeArrayDestroy(psa);
}

TEST(ArrayParse, ArrayByReferenceIsWrittenThroughTheReference) {
    SAFEARRAY* psa = SafeArrayCreateVector(VT_UI2, 0, 2);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_BYREF | VT_UI2;
    // With VT_BYREF, the element is written in the array that pparray points to. A reference to a
    // null array is refused.
    v.pparray = &psa;
    const LONG index[] = {1};
    EXPECT_EQ(-2, Parse("513", v, index));
    USHORT value = 0;
    ASSERT_EQ(S_OK, SafeArrayGetElement(psa, index, &value));
    EXPECT_EQ(513, value);
    SAFEARRAY* none = nullptr;
    v.pparray = &none;
    EXPECT_EQ(-1, Parse("1", v, index));
    SafeArrayDestroy(psa);
}

// ---------------------------------------------------------------------------
// VARIANT-typed array elements

TEST(VariantArrayParse, ElementReceivesAVariantOfTheGivenType) {
    // In a VT_VARIANT array, elementType picks the type of the stored VARIANT. 256 as one byte
    // keeps its low bits, 0. VT_EMPTY stores an empty VARIANT, shown as an empty text.
    // variant_VariantToStr reports the element's type both as text and as a code; the code starts
    // at -7 so that a write is seen.
    struct {
        int elementType;
        const char* text;
        const char* shown;
        const char* type;
    } cases[] = {{VT_I4, "0x20", "32", "Array / VARIANT 4-byte long "},
                 {VT_BSTR, "Wert", "Wert", "Array / VARIANT BSTR "},
                 {VT_R8, "2.5", "2.5", "Array / VARIANT 8-byte double "},
                 {VT_DATE, "2024-03-01", "2024-03-01", "Array / VARIANT DATE "},
                 {VT_BOOL, "true", "1", "Array / VARIANT boolean "},
                 {VT_UI1, "256", "0", "Array / VARIANT 1-byte byte "},
                 {VT_EMPTY, "42", "", "Array / VARIANT empty "}};
    for (const auto& c : cases) {
        Owned v(VT_ARRAY | VT_VARIANT);
        v.v.parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
        const LONG index[] = {1};
        EXPECT_EQ(-2, Parse(c.text, v.v, index, c.elementType)) << c.text;
        LONG indices[10] = {1};
        char shown[64];
        char type[64];
        int elementType = -7;
        wFunctions::variant_VariantToStr(shown, sizeof shown, &v.v, type, sizeof type, indices, 10,
                                         nullptr, &elementType, false, 0);
        EXPECT_STREQ(c.shown, shown) << c.text;
        EXPECT_STREQ(c.type, type) << c.text;
        EXPECT_EQ(c.elementType, elementType) << c.text;
    }
}

TEST(VariantArrayParse, ElementTypesWithoutParserAreRefused) {
    // The list covers VARIANT itself, by-reference and array forms, currency, the reserved flag,
    // and a value with bits outside the type codes. Each one is refused.
    for (int elementType :
         {static_cast<int>(VT_VARIANT), static_cast<int>(VT_BYREF | VT_I4),
          static_cast<int>(VT_ARRAY | VT_I4), static_cast<int>(VT_ARRAY | VT_VARIANT),
          static_cast<int>(VT_CY), static_cast<int>(VT_RESERVED | VT_I4), 0x12345}) {
        Owned v(VT_ARRAY | VT_VARIANT);
        v.v.parray = SafeArrayCreateVector(VT_VARIANT, 0, 1);
        const LONG index[] = {0};
        // Storing an I2 5 first lets the test see that the refused write leaves the element as it
        // was.
        ASSERT_EQ(-2, Parse("5", v.v, index, VT_I2));
        EXPECT_EQ(-1, Parse("9", v.v, index, elementType)) << elementType;
        VARIANT element;
        VariantInit(&element);
        ASSERT_EQ(S_OK, SafeArrayGetElement(v.v.parray, index, &element));
        EXPECT_EQ(VT_I2, element.vt) << elementType;
        EXPECT_EQ(5, element.iVal) << elementType;
        // VariantClear releases the copy that SafeArrayGetElement made.
        VariantClear(&element);
    }
}

// Parsing into VARIANT-typed elements on two threads at once: neither is
// refused because the other is inside its nested parse.
TEST(VariantArrayParse, GuardIsPerThread) {
    Owned v(VT_ARRAY | VT_VARIANT);
    v.v.parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    constexpr int kRounds = 20000;
    // The barrier makes both threads start together, so their nested parses overlap.
    std::barrier start(2);
    std::atomic<int> failures{0};
    auto work = [&](LONG index) {
        start.arrive_and_wait();
        // A long real keeps each nested parse busy for a while.
        const std::string text = "1234567890.12345678901234567890e-5";
        // Each thread writes only its own index, so the two never write the same element.
        const LONG indices[] = {index};
        for (int round = 0; round < kRounds; ++round) {
            // Any result other than -2 counts as a failure.
            if (wFunctions::variant_StrToVariant(text.c_str(), &v.v, indices, VT_R8) != -2)
                ++failures;
        }
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    a.join();
    b.join();
    EXPECT_EQ(0, failures.load());
    for (LONG i = 0; i < 2; ++i) {
        VARIANT element;
        VariantInit(&element);
        ASSERT_EQ(S_OK, SafeArrayGetElement(v.v.parray, &i, &element));
        EXPECT_EQ(VT_R8, element.vt);
        // The text 1234567890.12345678901234567890e-5 is 12345.6789012345678901..., and the
        // nearest double to it is 12345.678901234568.
        EXPECT_DOUBLE_EQ(12345.678901234568, element.dblVal);
    }
}

// ---------------------------------------------------------------------------
// Round trips: the text of a value parses back to the same value.

TEST(RoundTrip, EightByteRealsAtFullPrecision) {
    // The values include the smallest subnormal, 4.9e-324, and the largest double. Full precision
    // must give enough digits for each to return exactly.
    for (double value : {1.0 / 3.0, 0.1, -2.5e-5, 1e-300, 1.5e300, 123456789.123, 4.9e-324,
                         std::numeric_limits<double>::max(), -0.0, 6.02214076e23}) {
        Owned v(VT_R8);
        v.v.dblVal = value;
        const std::string text = vartest::TextOf(v.v, true);
        Owned back(VT_R8);
        EXPECT_EQ(-2, Parse(text.c_str(), back.v));
        EXPECT_EQ(value, back.v.dblVal) << text;
    }
}

TEST(RoundTrip, IntegersOfEveryWidth) {
    struct {
        VARTYPE vt;
        std::int64_t value;
    } cases[] = {{VT_I1, -128},       {VT_I1, 127},         {VT_UI1, 255},
                 {VT_I2, -32768},     {VT_UI2, 65535},      {VT_I4, -2147483647 - 1},
                 {VT_I4, 2147483647}, {VT_UI4, 4294967295}, {VT_BOOL, -1},
                 {VT_BOOL, 0}};
    for (const auto& c : cases) {
        Owned v(c.vt);
        // llVal sets all 8 bytes, so the narrower member holds the low bits; for example, -128 as
        // one byte is 0x80. Stored reads both values at the type's width.
        v.v.llVal = c.value;
        const std::string text = vartest::TextOf(v.v);
        Owned back(c.vt);
        EXPECT_EQ(-2, Parse(text.c_str(), back.v));
        EXPECT_EQ(Stored(v.v), Stored(back.v)) << text;
    }
}

TEST(RoundTrip, DatesToTheSecond) {
    // MakeDate returns an optional, which is empty for a date it cannot make. The list includes
    // the second after and the second before day 0, the years 100 and 9999, and a leap day.
    for (auto date :
         {winplat::MakeDate(2024, 3, 1, 12, 34, 56), winplat::MakeDate(1899, 12, 30, 0, 0, 1),
          winplat::MakeDate(1899, 12, 29, 23, 59, 59), winplat::MakeDate(100, 1, 1),
          winplat::MakeDate(9999, 12, 31, 23, 59, 59), winplat::MakeDate(1970, 1, 1),
          winplat::MakeDate(2000, 2, 29, 6, 0, 0)}) {
        ASSERT_TRUE(date.has_value());
        Owned v(VT_DATE);
        v.v.date = *date;
        const std::string text = vartest::TextOf(v.v);
        Owned back(VT_DATE);
        EXPECT_EQ(-2, Parse(text.c_str(), back.v)) << text;
        // The text holds whole seconds, and every date here has whole seconds, so the value must
        // come back equal.
        EXPECT_EQ(*date, back.v.date) << text;
    }
}

} // namespace
