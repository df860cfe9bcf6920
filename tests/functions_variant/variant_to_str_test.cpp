// variant_VariantToStr: value texts and type descriptions of single values,
// by-reference and reserved codes, capacities, arrays of one to three
// dimensions, VARIANT-typed values and their nesting guard.
#include "variant_fixtures.h"

#include "winplat/variantconv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace {

using vartest::MakeArray;
using vartest::Owned;
using vartest::ToStr;
using vartest::ToStrOptions;

// ---------------------------------------------------------------------------
// Single values

struct ScalarCase {
    const char* name;
    std::function<void(VARIANT&)> set;
    // The return value of variant_VariantToStr. In these cases it is -2 when a value text was
    // written, 0 for an empty value and for by-reference values, and -1 when the value is refused;
    // a refusal still writes the type description.
    int code;
    const char* value;
    // The expected type description. Every description ends with a space, including the prefixed
    // forms such as "Reserved / 4-byte long ".
    const char* type;
};

// Stateless parameterised fixture; each case builds its own VARIANT inside the test body.
class ScalarToStr : public ::testing::TestWithParam<ScalarCase> {};

// Converts one single value with the fixture's default options: 1024-byte capacities, no index
// list and six-digit reals.
TEST_P(ScalarToStr, WritesValueAndDescription) {
    const ScalarCase& c = GetParam();
    // Default construction leaves the VARIANT as VT_EMPTY; the case's setter then overwrites the
    // type and value. Anything the setter allocates, such as a BSTR, is released by Owned's
    // VariantClear.
    Owned v;
    c.set(v.v);
    const auto r = ToStr(v.v);
    EXPECT_EQ(c.code, r.code);
    EXPECT_EQ(c.value, r.value);
    EXPECT_EQ(c.type, r.type);
    // Non-array values report zero dimensions. The fixture's -7 sentinel would show here if the
    // dimension output were left unwritten.
    EXPECT_EQ(0, r.dimensions);
    EXPECT_EQ(-7, r.elementType) << "only a VARIANT-typed value reports an element type";
}

// The name generator turns each case's name into the test-name suffix, so every name must be
// unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    EveryType, ScalarToStr,
    ::testing::Values(
        ScalarCase{"Empty", [](VARIANT& v) { v.vt = VT_EMPTY; }, 0, "", "empty "},
        ScalarCase{"I2Negative",
                   [](VARIANT& v) {
                       v.vt = VT_I2;
                       v.iVal = -1;
                   },
                   -2, "-1", "2-byte short "},
        ScalarCase{"I2Min",
                   [](VARIANT& v) {
                       v.vt = VT_I2;
                       // The most negative 2-byte value checks that the sign is printed without
                       // overflow when the value is widened.
                       v.iVal = -32768;
                   },
                   -2, "-32768", "2-byte short "},
        ScalarCase{"I4Negative",
                   [](VARIANT& v) {
                       v.vt = VT_I4;
                       v.lVal = -5;
                   },
                   -2, "-5", "4-byte long "},
        ScalarCase{"I4Min",
                   [](VARIANT& v) {
                       v.vt = VT_I4;
                       // LONG's minimum gives the longest 4-byte integer text, 11 characters. The
                       // capacity cases below reuse it.
                       v.lVal = std::numeric_limits<LONG>::min();
                   },
                   -2, "-2147483648", "4-byte long "},
        ScalarCase{"BoolTrue",
                   [](VARIANT& v) {
                       v.vt = VT_BOOL;
                       // VARIANT_TRUE is -1 as a VARIANT_BOOL. Booleans are printed as that
                       // number, not as a word.
                       v.boolVal = VARIANT_TRUE;
                   },
                   -2, "-1", "boolean "},
        ScalarCase{"BoolFalse",
                   [](VARIANT& v) {
                       v.vt = VT_BOOL;
                       v.boolVal = VARIANT_FALSE;
                   },
                   -2, "0", "boolean "},
        ScalarCase{"I1Negative",
                   [](VARIANT& v) {
                       v.vt = VT_I1;
                       // -128 stored in a CHAR must print as signed. An unsigned read of the same
                       // byte would give 128.
                       v.cVal = static_cast<CHAR>(-128);
                   },
                   -2, "-128", "1-byte char "},
        ScalarCase{"UI1",
                   [](VARIANT& v) {
                       v.vt = VT_UI1;
                       v.bVal = 200;
                   },
                   -2, "200", "1-byte byte "},
        ScalarCase{"UI2Max",
                   [](VARIANT& v) {
                       v.vt = VT_UI2;
                       v.uiVal = 65535;
                   },
                   -2, "65535", "2-byte word "},
        ScalarCase{"UI4AllBits",
                   [](VARIANT& v) {
                       v.vt = VT_UI4;
                       // With every bit set, the value must print as an unsigned number, not as
                       // -1.
                       v.ulVal = 0xFFFFFFFFu;
                   },
                   -2, "4294967295", "4-byte dword "},
        ScalarCase{"R4Two",
                   [](VARIANT& v) {
                       v.vt = VT_R4;
                       // An integral-valued real keeps a ".0" suffix, so real texts stay
                       // distinguishable from integer texts.
                       v.fltVal = 2.0f;
                   },
                   -2, "2.0", "4-byte float "},
        ScalarCase{"R8Third",
                   [](VARIANT& v) {
                       v.vt = VT_R8;
                       // The default precision keeps six significant digits, so one third prints
                       // as "0.333333".
                       v.dblVal = 1.0 / 3.0;
                   },
                   -2, "0.333333", "8-byte double "},
        ScalarCase{"Bstr",
                   [](VARIANT& v) {
                       v.vt = VT_BSTR;
                       v.bstrVal = SysAllocString(u"Hallo Welt");
                   },
                   -2, "Hallo Welt", "BSTR "},
        ScalarCase{"BstrUmlautsInAnsiCodePage",
                   [](VARIANT& v) {
                       v.vt = VT_BSTR;
                       // The expected bytes are the text converted to the narrow ANSI code page:
                       // five bytes for the five characters, not a multibyte UTF-8 form.
                       v.bstrVal = SysAllocString(u"Größe");
                   },
                   -2, "Gr\xF6\xDF"
                       "e",
                   "BSTR "},
        ScalarCase{"BstrNull", [](VARIANT& v) { v.vt = VT_BSTR; }, -2, "", "BSTR "},
        ScalarCase{"BstrEndsAtInnerZero",
                   [](VARIANT& v) {
                       v.vt = VT_BSTR;
                       // SysAllocStringLen stores all five characters, including the inner zero.
                       // The conversion stops at the first zero, so only "ab" appears.
                       v.bstrVal = SysAllocStringLen(u"ab\0cd", 5);
                   },
                   -2, "ab", "BSTR "},
        ScalarCase{"DateWithTime",
                   [](VARIANT& v) {
                       v.vt = VT_DATE;
                       // An OLE date counts whole days in its integer part and the time of day in
                       // its fraction. Here 0.5 is noon, so a time part is printed after the date.
                       v.date = 45352.5;
                   },
                   -2, "2024-03-01 12:00:00", "DATE "},
        ScalarCase{"DateAtMidnight",
                   [](VARIANT& v) {
                       v.vt = VT_DATE;
                       // With a zero fraction, the time part is left off and only the date is
                       // printed.
                       v.date = 36526.0;
                   },
                   -2, "2000-01-01", "DATE "},
        ScalarCase{"DateOutsideRange",
                   [](VARIANT& v) {
                       v.vt = VT_DATE;
                       // 1e9 days lies outside the convertible date range. The value text stays
                       // empty and the code is -1, but the description is still written.
                       v.date = 1e9;
                   },
                   -1, "", "DATE "},
        ScalarCase{"Null", [](VARIANT& v) { v.vt = VT_NULL; }, -1, "", "Null "},
        ScalarCase{"Currency",
                   [](VARIANT& v) {
                       v.vt = VT_CY;
                       // Currency has a description but no value conversion, so the call returns
                       // -1 with an empty text.
                       v.cyVal.int64 = 12345;
                   },
                   -1, "", "currency "},
        ScalarCase{"Dispatch", [](VARIANT& v) { v.vt = VT_DISPATCH; }, -1, "", "IDispatch* "},
        ScalarCase{"Error",
                   [](VARIANT& v) {
                       v.vt = VT_ERROR;
                       // VT_ERROR is described as "Return value", and its scode is not converted.
                       v.scode = E_FAIL;
                   },
                   -1, "", "Return value "},
        ScalarCase{"Unknown", [](VARIANT& v) { v.vt = VT_UNKNOWN; }, -1, "", "IUnknown FAR* "},
        ScalarCase{"Decimal", [](VARIANT& v) { v.vt = VT_DECIMAL; }, -1, "", "***unknown***(14) "},
        ScalarCase{"I8",
                   [](VARIANT& v) {
                       v.vt = VT_I8;
                       // A type code without a name is described by its number in parentheses.
                       // VT_I8 appears as 20 and its value is refused.
                       v.llVal = 5;
                   },
                   -1, "", "***unknown***(20) "},
        ScalarCase{"Void", [](VARIANT& v) { v.vt = VT_VOID; }, -1, "", "void "},
        ScalarCase{"Hresult", [](VARIANT& v) { v.vt = VT_HRESULT; }, -1, "", "HRESULT "},
        ScalarCase{"Vector", [](VARIANT& v) { v.vt = VT_VECTOR | VT_I4; }, -1, "",
                   "***unknown***(4099) "},
        // A VT_VARIANT that is neither an array nor a reference holds no
        // value: its dereferencing copy is refused.
        ScalarCase{"SingleVariant", [](VARIANT& v) { v.vt = VT_VARIANT; }, -1, "", "VARIANT "},
        ScalarCase{"ByRefI4",
                   [](VARIANT& v) {
                       // The static keeps the pointer valid after the setter returns. The
                       // referenced LONG is never followed: a by-reference value yields code 0, an
                       // empty text and the "By Ref / empty " description.
                       static LONG referenced = 42;
                       v.vt = VT_BYREF | VT_I4;
                       v.plVal = &referenced;
                   },
                   0, "", "By Ref / empty "},
        ScalarCase{"ByRefVariant",
                   [](VARIANT& v) {
                       // The same holds for a by-reference VARIANT. Its contained VT_I4 is neither
                       // converted nor described.
                       static VARIANT referenced{};
                       referenced.vt = VT_I4;
                       referenced.lVal = 3;
                       v.vt = VT_BYREF | VT_VARIANT;
                       v.pvarVal = &referenced;
                   },
                   0, "", "By Ref / empty "},
        ScalarCase{"ReservedI4",
                   [](VARIANT& v) {
                       // The reserved flag adds a "Reserved / " prefix to the description. The
                       // value is still converted from the base type, here giving "7".
                       v.vt = VT_RESERVED | VT_I4;
                       v.lVal = 7;
                   },
                   -2, "7", "Reserved / 4-byte long "},
        ScalarCase{"ReservedUnknownType", [](VARIANT& v) { v.vt = VT_RESERVED | VT_I8; }, -1, "",
                   "Reserved / ***unknown***(20) "},
        ScalarCase{"ReservedVariant", [](VARIANT& v) { v.vt = VT_RESERVED | VT_VARIANT; }, -1,
                   "", "Reserved / VARIANT "}),
    [](const auto& info) { return std::string(info.param.name); });

// With no VARIANT at all, the value text is emptied and the description is the same unknown-code
// text written for refused arrays below. The dimension output is still set to 0, while the
// element-type output is passed as null here.
TEST(VariantToStr, NullVariantIsRefused) {
    // Starting with "X" shows that the refusal overwrites the buffer with an empty string, rather
    // than leaving it as it was.
    char value[16] = "X";
    char type[64] = "X";
    int dims = -7;
    EXPECT_EQ(-1, wFunctions::variant_VariantToStr(value, sizeof value, nullptr, type, sizeof type,
                                                   nullptr, 0, &dims, nullptr, false, 0));
    EXPECT_STREQ("", value);
    EXPECT_STREQ("***unknown***(49151)* ", type);
    EXPECT_EQ(0, dims);
}

TEST(VariantToStr, OptionalOutputsMayBeNull) {
    Owned v(VT_I4);
    v.v.lVal = 9;
    char value[16];
    // A null type buffer with capacity 0, a null index list and null dimension and element-type
    // outputs are all accepted; the value text is still written.
    EXPECT_EQ(-2, wFunctions::variant_VariantToStr(value, sizeof value, &v.v, nullptr, 0, nullptr,
                                                   0, nullptr, nullptr, false, 0));
    EXPECT_STREQ("9", value);
    // Even with no value buffer, the return code is -2. The code follows from the variant's type,
    // not from whether any text was stored.
    EXPECT_EQ(-2, wFunctions::variant_VariantToStr(nullptr, 0, &v.v, nullptr, 0, nullptr, 0,
                                                   nullptr, nullptr, false, 0));
}

// The last argument is a tolerance. With full precision, 0.0 and 0.5 give identical texts.
TEST(VariantToStr, ToleranceChangesNothing) {
    Owned v(VT_R8);
    v.v.dblVal = 0.123456789;
    char a[32], b[32];
    wFunctions::variant_VariantToStr(a, sizeof a, &v.v, nullptr, 0, nullptr, 0, nullptr, nullptr,
                                     true, 0.0);
    wFunctions::variant_VariantToStr(b, sizeof b, &v.v, nullptr, 0, nullptr, 0, nullptr, nullptr,
                                     true, 0.5);
    EXPECT_STREQ(a, b);
}

// ---------------------------------------------------------------------------
// Real numbers

struct RealCase {
    double value;
    // Text expected with the default six significant digits, for both 4- and 8-byte reals.
    const char* six;      // 6 significant digits
    // Text expected when fullPrecision is set; only 8-byte reals honour it.
    const char* eighteen; // 18 significant digits (8-byte reals with fullPrecision)
};

class RealToStr : public ::testing::TestWithParam<RealCase> {};

// Each real is converted twice, once per precision, so one case pins down both forms.
TEST_P(RealToStr, EightByteRealInBothPrecisions) {
    const RealCase& c = GetParam();
    Owned v(VT_R8);
    v.v.dblVal = c.value;
    // Streaming the raw double makes a failing case identifiable in the test output.
    EXPECT_EQ(c.six, vartest::TextOf(v.v, false)) << c.value;
    EXPECT_EQ(c.eighteen, vartest::TextOf(v.v, true)) << c.value;
}

// Traced examples: 1234567.0 needs seven digits, so the six-digit form switches to an exponent
// with three exponent digits ("1.23457e+006"). A mantissa without fraction digits keeps its point
// ("5.e-002"). 9999999.0 rounds up to "1.e+007". With 18 digits, 1e17 still prints in fixed form
// with ".0", but 1e18 would need 19 digits and stays exponential.
INSTANTIATE_TEST_SUITE_P(
    Forms, RealToStr,
    ::testing::Values(
        RealCase{1.0, "1.0", "1.0"}, RealCase{0.5, "0.5", "0.5"}, RealCase{0.0, "0.0", "0.0"},
        RealCase{-2.5, "-2.5", "-2.5"}, RealCase{1234567.0, "1.23457e+006", "1234567.0"},
        RealCase{0.05, "5.e-002", "5.00000000000000028e-002"},
        RealCase{0.099, "9.9e-002", "9.90000000000000047e-002"},
        RealCase{1.0 / 3.0, "0.333333", "0.333333333333333315"},
        RealCase{2.0 / 3.0, "0.666667", "0.66666666666666663"},
        RealCase{0.1, "0.1", "0.100000000000000006"},
        RealCase{1e17, "1.e+017", "100000000000000000.0"}, RealCase{1e18, "1.e+018", "1.e+018"},
        RealCase{123456789.123, "1.23457e+008", "123456789.122999996"},
        RealCase{-2.5e-5, "-2.5e-005", "-2.50000000000000012e-005"},
        RealCase{1e-300, "1.e-300", "1.00000000000000003e-300"},
        RealCase{1.5e300, "1.5e+300", "1.50000000000000008e+300"},
        RealCase{12345.678, "12345.7", "12345.6779999999999"},
        RealCase{9999999.0, "1.e+007", "9999999.0"}, RealCase{123456.0, "123456.0", "123456.0"}));

// Non-finite doubles print as lower-case "inf", "-inf" and "nan", with no ".0" suffix.
TEST(RealToStrSpecial, NonFiniteValues) {
    Owned v(VT_R8);
    v.v.dblVal = std::numeric_limits<double>::infinity();
    EXPECT_EQ("inf", vartest::TextOf(v.v));
    v.v.dblVal = -std::numeric_limits<double>::infinity();
    EXPECT_EQ("-inf", vartest::TextOf(v.v));
    v.v.dblVal = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ("nan", vartest::TextOf(v.v));
}

// Full precision applies only to 8-byte reals. A float keeps six digits, so its widening error
// never shows.
TEST(RealToStrSpecial, FourByteRealKeepsSixDigitsWithFullPrecision) {
    Owned v(VT_R4);
    v.v.fltVal = 0.1f; // 0.100000001490116... when widened
    EXPECT_EQ("0.1", vartest::TextOf(v.v, true));
    v.v.fltVal = 1234567.0f;
    EXPECT_EQ("1.23457e+006", vartest::TextOf(v.v, true));
}

// ---------------------------------------------------------------------------
// Capacities: every form honours the capacity it is given.

struct CapacityCase {
    // Suffix for the test name; it must be unique among the cases.
    const char* name;
    std::function<void(VARIANT&)> set;
    // Capacity in bytes, counting the terminating zero. The text is cut to one byte less.
    int valueSize;
    const char* value;
};

class Capacity : public ::testing::TestWithParam<CapacityCase> {};

// Every conversion form is checked against its cut. For example, capacity 5 keeps four characters
// plus the terminator.
TEST_P(Capacity, ValueTextIsCutToCapacityMinusOne) {
    const CapacityCase& c = GetParam();
    Owned v;
    c.set(v.v);
    ToStrOptions options;
    options.valueSize = c.valueSize;
    const auto r = ToStr(v.v, options);
    EXPECT_EQ(c.value, r.value);
}

// Traced examples: capacity 5 keeps "-214" from LONG's 11-character minimum, and capacity 12 fits
// the whole text exactly. Capacity 1 leaves only the terminator. A 20-character BSTR at capacity
// 16 keeps 15 characters.
INSTANTIATE_TEST_SUITE_P(EveryForm, Capacity,
                         ::testing::Values(CapacityCase{"Integer",
                                                        [](VARIANT& v) {
                                                            v.vt = VT_I4;
                                                            v.lVal =
                                                                std::numeric_limits<LONG>::min();
                                                        },
                                                        5, "-214"},
                                           CapacityCase{"IntegerExactFit",
                                                        [](VARIANT& v) {
                                                            v.vt = VT_I4;
                                                            v.lVal =
                                                                std::numeric_limits<LONG>::min();
                                                        },
                                                        12, "-2147483648"},
                                           CapacityCase{"UnsignedCapacityOne",
                                                        [](VARIANT& v) {
                                                            v.vt = VT_UI4;
                                                            v.ulVal = 7;
                                                        },
                                                        1, ""},
                                           CapacityCase{"Real",
                                                        [](VARIANT& v) {
                                                            v.vt = VT_R8;
                                                            v.dblVal = 1.0 / 3.0;
                                                        },
                                                        5, "0.33"},
                                           CapacityCase{"Date",
                                                        [](VARIANT& v) {
                                                            v.vt = VT_DATE;
                                                            v.date = 45352.5;
                                                        },
                                                        16, "2024-03-01 12:0"},
                                           CapacityCase{"String",
                                                        [](VARIANT& v) {
                                                            v.vt = VT_BSTR;
                                                            v.bstrVal = SysAllocString(
                                                                u"0123456789abcdefghij");
                                                        },
                                                        16, "0123456789abcde"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A capacity of 0 or below writes nothing to either buffer, not even a terminator. The fixture's
// 'X' fill stays visible, and the return code is still -2.
TEST(CapacityEdges, ZeroOrNegativeCapacityWritesNothing) {
    Owned v(VT_I4);
    v.v.lVal = 12;
    for (int size : {0, -1}) {
        ToStrOptions options;
        options.valueSize = size;
        options.typeSize = size;
        const auto r = ToStr(v.v, options);
        EXPECT_EQ(-2, r.code);
        EXPECT_EQ('X', r.value[0]) << size;
        EXPECT_EQ('X', r.type[0]) << size;
    }
}

// The empty-array text is cut like any other: capacity 6 keeps the five characters "Empty" of
// "Empty Array".
TEST(CapacityEdges, EmptyArrayTextIsCut) {
    SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, 0, 0);
    ASSERT_NE(nullptr, psa);
    Owned v(VT_ARRAY | VT_I4);
    v.v.parray = psa;
    // Ten zero indices are more than a one-dimensional array needs. Entries beyond the array's
    // dimensions are ignored.
    std::vector<LONG> indices(10, 0);
    ToStrOptions options;
    options.indices = &indices;
    options.valueSize = 6;
    EXPECT_EQ("Empty", ToStr(v.v, options).value);
}

// Capacity 5 keeps four characters of "4-byte long ". Capacity 1 leaves an empty description.
TEST(CapacityEdges, TypeTextIsCut) {
    Owned v(VT_I4);
    ToStrOptions options;
    options.typeSize = 5;
    EXPECT_EQ("4-by", ToStr(v.v, options).type);
    options.typeSize = 1;
    EXPECT_EQ("", ToStr(v.v, options).type);
}

// The callers in the library keep a larger buffer than the capacity they
// pass; nothing beyond the capacity may be touched.
TEST(CapacityEdges, NothingIsWrittenBeyondTheCapacity) {
    Owned v(VT_DATE);
    v.v.date = 45352.5;
    // The buffer is four times larger than the capacity passed below. The '#' fill reveals any
    // byte stored past the capacity.
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    wFunctions::variant_VariantToStr(buffer, 8, &v.v, nullptr, 0, nullptr, 0, nullptr, nullptr,
                                     false, 0);
    // Seven characters of the date text plus the terminator fill exactly the 8-byte capacity.
    EXPECT_STREQ("2024-03", buffer);
    for (std::size_t i = 8; i < sizeof buffer; ++i)
        EXPECT_EQ('#', buffer[i]) << i;
}

// ---------------------------------------------------------------------------
// Arrays

struct ArrayElementCase {
    const char* name;
    VARTYPE vt;
    // Writes one element into the array at the given index, using the representation
    // SafeArrayPutElement expects for that element type.
    std::function<void(SAFEARRAY*, LONG*)> put;
    const char* value;
    const char* type;
};

class ArrayElementToStr : public ::testing::TestWithParam<ArrayElementCase> {};

// The value is put at index 2 rather than 0. An element read with the wrong element size would
// then land on a different offset and show a wrong value.
TEST_P(ArrayElementToStr, ElementsReadAtTheirOwnWidth) {
    const ArrayElementCase& c = GetParam();
    // One dimension of 4 elements with lower bound 0. The unwritten elements stay zero from
    // SafeArrayCreate.
    SAFEARRAY* psa = MakeArray(c.vt, {{4, 0}});
    ASSERT_NE(nullptr, psa);
    LONG index = 2;
    c.put(psa, &index);
    // VT_ARRAY | c.vt is an int, so it is narrowed back to VARTYPE for the constructor.
    Owned v(static_cast<VARTYPE>(VT_ARRAY | c.vt));
    v.v.parray = psa;
    std::vector<LONG> indices(10, 0);
    indices[0] = 2;
    ToStrOptions options;
    options.indices = &indices;
    const auto r = ToStr(v.v, options);
    EXPECT_EQ(-2, r.code);
    EXPECT_EQ(c.value, r.value);
    EXPECT_EQ(c.type, r.type);
    // A one-dimensional array reports 1 dimension, whatever the element type.
    EXPECT_EQ(1, r.dimensions);
}

// The lambda captures a copy of the value and is mutable, because SafeArrayPutElement takes a
// non-const pointer to it.
template <typename T> std::function<void(SAFEARRAY*, LONG*)> Put(T value) {
    return [value](SAFEARRAY* psa, LONG* index) mutable {
        ASSERT_EQ(S_OK, SafeArrayPutElement(psa, index, &value));
    };
}

// Each element type appears once. The date case uses a negative OLE date, whose fraction magnitude
// 0.25 prints as 06:00:00.
INSTANTIATE_TEST_SUITE_P(
    EveryType, ArrayElementToStr,
    ::testing::Values(
        ArrayElementCase{"I2", VT_I2, Put<SHORT>(-1), "-1", "Array / 2-byte short "},
        ArrayElementCase{"I4", VT_I4, Put<LONG>(-70000), "-70000", "Array / 4-byte long "},
        ArrayElementCase{"Bool", VT_BOOL, Put<VARIANT_BOOL>(VARIANT_TRUE), "-1",
                         "Array / boolean "},
        ArrayElementCase{"I1", VT_I1, Put<signed char>(-3), "-3", "Array / 1-byte char "},
        ArrayElementCase{"UI1", VT_UI1, Put<BYTE>(200), "200", "Array / 1-byte byte "},
        ArrayElementCase{"UI2", VT_UI2, Put<USHORT>(65535), "65535", "Array / 2-byte word "},
        ArrayElementCase{"UI4", VT_UI4, Put<ULONG>(0xFFFFFFFFu), "4294967295",
                         "Array / 4-byte dword "},
        ArrayElementCase{"R4", VT_R4, Put<float>(2.0f), "2.0", "Array / 4-byte float "},
        ArrayElementCase{"R8", VT_R8, Put<double>(0.05), "5.e-002", "Array / 8-byte double "},
        ArrayElementCase{"Date", VT_DATE, Put<double>(-1.25), "1899-12-29 06:00:00",
                         "Array / DATE "},
        ArrayElementCase{"Bstr", VT_BSTR,
                         [](SAFEARRAY* psa, LONG* index) {
                             BSTR text = SysAllocString(u"Element");
                             // For BSTR arrays, SafeArrayPutElement takes the BSTR itself and
                             // stores its own copy. The local string is therefore freed right
                             // after.
                             ASSERT_EQ(S_OK, SafeArrayPutElement(psa, index, text));
                             SysFreeString(text);
                         },
                         "Element", "Array / BSTR "}),
    [](const auto& info) { return std::string(info.param.name); });

// An index outside the array's bounds is moved to the nearest bound before the element is read.
// The moved value is stored back into the caller's list.
TEST(ArrayToStr, IndexIsClampedAndWrittenBack) {
    SAFEARRAY* psa = MakeArray(VT_I4, {{10, 0}});
    ASSERT_NE(nullptr, psa);
    for (LONG i = 0; i < 10; ++i) {
        // Element i holds 100 + i, so the text shows which element was actually read.
        LONG value = 100 + i;
        ASSERT_EQ(S_OK, SafeArrayPutElement(psa, &i, &value));
    }
    Owned v(VT_ARRAY | VT_I4);
    v.v.parray = psa;

    struct {
        LONG given;
        LONG clamped;
        const char* value;
    } cases[] = {{15, 9, "109"}, {9, 9, "109"}, {0, 0, "100"}, {-3, 0, "100"}, {4, 4, "104"}};
    for (const auto& c : cases) {
        // A fresh list is made for each case, because the call writes the clamped index back into
        // it.
        std::vector<LONG> indices(10, 0);
        indices[0] = c.given;
        ToStrOptions options;
        options.indices = &indices;
        const auto r = ToStr(v.v, options);
        EXPECT_EQ(-2, r.code) << c.given;
        EXPECT_EQ(c.value, r.value) << c.given;
        EXPECT_EQ(c.clamped, indices[0]) << c.given;
        EXPECT_EQ(0, indices[1]) << "entries beyond the dimensions stay";
    }
}

// Fills a 2-D array, bounds 1..3 and -2..1, with 10 * i + j.
SAFEARRAY* TwoDimensional() {
    // Bounds are given first dimension first: 3 elements from 1 (indices 1..3) and 4 from -2
    // (indices -2..1).
    SAFEARRAY* psa = MakeArray(VT_I4, {{3, 1}, {4, -2}});
    for (LONG i = 1; i <= 3; ++i) {
        for (LONG j = -2; j <= 1; ++j) {
            // Index entries follow the same order as the bounds passed to MakeArray.
            LONG index[2] = {i, j};
            LONG value = 10 * i + j;
            // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a
            // function that returns a value.
            EXPECT_EQ(S_OK, SafeArrayPutElement(psa, index, &value));
        }
    }
    return psa;
}

TEST(ArrayToStr, TwoDimensionsWithNonZeroLowerBounds) {
    Owned v(VT_ARRAY | VT_I4);
    v.v.parray = TwoDimensional();
    ASSERT_NE(nullptr, v.v.parray);
    for (LONG i = 1; i <= 3; ++i) {
        for (LONG j = -2; j <= 1; ++j) {
            // Exactly two indices; the index count defaults to the list's size, 2.
            std::vector<LONG> indices = {i, j};
            ToStrOptions options;
            options.indices = &indices;
            const auto r = ToStr(v.v, options);
            EXPECT_EQ(-2, r.code);
            // For example, i = 3 and j = -2 give the element 28.
            EXPECT_EQ(std::to_string(10 * i + j), r.value) << i << "," << j;
            EXPECT_EQ(2, r.dimensions);
            EXPECT_EQ("Array / 4-byte long ", r.type);
        }
    }
    // Each dimension is clamped into its own bounds.
    std::vector<LONG> indices = {0, 7, 99};
    // Three entries for two dimensions. 0 is clamped up to 1 and 7 down to 1, which reads 10 * 1 +
    // 1 = 11; the third entry is left as it is.
    ToStrOptions options;
    options.indices = &indices;
    EXPECT_EQ("11", ToStr(v.v, options).value);
    EXPECT_EQ(1, indices[0]);
    EXPECT_EQ(1, indices[1]);
    EXPECT_EQ(99, indices[2]);
}

TEST(ArrayToStr, ThreeDimensionsWithNonZeroLowerBounds) {
    // Bounds 5..6, -1..1 and 10..11, so every dimension has a lower bound other than zero.
    SAFEARRAY* psa = MakeArray(VT_I2, {{2, 5}, {3, -1}, {2, 10}});
    ASSERT_NE(nullptr, psa);
    auto valueAt = [](LONG i, LONG j, LONG k) {
        // This gives a distinct SHORT per cell. For example, (5, -1, 10) gives -50 and (6, 1, 11)
        // gives 100 + 20 + 1 - 50 = 71.
        return static_cast<SHORT>(100 * (i - 5) + 10 * (j + 1) + (k - 10) - 50);
    };
    for (LONG i = 5; i <= 6; ++i)
        for (LONG j = -1; j <= 1; ++j)
            for (LONG k = 10; k <= 11; ++k) {
                LONG index[3] = {i, j, k};
                SHORT value = valueAt(i, j, k);
                ASSERT_EQ(S_OK, SafeArrayPutElement(psa, index, &value));
            }
    Owned v(VT_ARRAY | VT_I2);
    v.v.parray = psa;
    for (LONG i = 5; i <= 6; ++i)
        for (LONG j = -1; j <= 1; ++j)
            for (LONG k = 10; k <= 11; ++k) {
                std::vector<LONG> indices = {i, j, k};
                ToStrOptions options;
                options.indices = &indices;
                const auto r = ToStr(v.v, options);
                EXPECT_EQ(std::to_string(valueAt(i, j, k)), r.value) << i << j << k;
                EXPECT_EQ(3, r.dimensions);
            }
    // Below every lower bound: clamped to the first element.
    std::vector<LONG> indices = {-100, -100, -100};
    ToStrOptions options;
    options.indices = &indices;
    // Every index is raised to its lower bound, so the first cell (5, -1, 10), valued -50, is
    // read.
    EXPECT_EQ(std::to_string(valueAt(5, -1, 10)), ToStr(v.v, options).value);
    EXPECT_EQ((std::vector<LONG>{5, -1, 10}), indices);
}

TEST(ArrayToStr, TooFewIndicesIsADimensionError) {
    Owned v(VT_ARRAY | VT_I4);
    v.v.parray = TwoDimensional();
    std::vector<LONG> indices = {2, 0};
    ToStrOptions options;
    options.indices = &indices;
    // The count overrides the list's size: only one index is passed for a two-dimensional array.
    options.indexCount = 1;
    const auto r = ToStr(v.v, options);
    // Fewer indices than dimensions is refused before any index is clamped. The description gets
    // an "Array dim-error / " prefix, and the dimension count is still reported.
    EXPECT_EQ(-1, r.code);
    EXPECT_EQ("", r.value);
    EXPECT_EQ("Array dim-error / ***unknown***(49151)* ", r.type);
    EXPECT_EQ(2, r.dimensions);
    EXPECT_EQ(2, indices[0]) << "no index is clamped";
}

// Without an index list, an array is refused with the same description as a null variant. No
// "Array" prefix is added and 0 dimensions are reported.
TEST(ArrayToStr, NoIndexListIsRefusedWithoutPrefix) {
    Owned v(VT_ARRAY | VT_I4);
    v.v.parray = TwoDimensional();
    const auto r = ToStr(v.v);
    EXPECT_EQ(-1, r.code);
    EXPECT_EQ("***unknown***(49151)* ", r.type);
    EXPECT_EQ(0, r.dimensions);
}

TEST(ArrayToStr, ArrayWithoutDescriptorIsRefused) {
    // A raw VARIANT is used, and it is never cleared, since it holds no descriptor.
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_I4;
    v.parray = nullptr;
    std::vector<LONG> indices(10, 0);
    ToStrOptions options;
    options.indices = &indices;
    const auto r = ToStr(v, options);
    EXPECT_EQ(-1, r.code);
    // An array without a descriptor gets the same refusal text as having no index list.
    EXPECT_EQ("***unknown***(49151)* ", r.type);
}

// An array with no elements is not refused. It returns -2, and its value text is "Empty Array".
TEST(ArrayToStr, EmptyArrays) {
    std::vector<LONG> indices(10, 0);
    ToStrOptions options;
    options.indices = &indices;
    {
        Owned v(VT_ARRAY | VT_I4);
        // Lower bound 0 and 0 elements.
        v.v.parray = SafeArrayCreateVector(VT_I4, 0, 0);
        const auto r = ToStr(v.v, options);
        EXPECT_EQ(-2, r.code);
        EXPECT_EQ("Empty Array", r.value);
        EXPECT_EQ("Array / 4-byte long ", r.type);
    }
    // Whichever dimension has no elements, there is no element to read.
    for (auto bounds : {std::vector<SAFEARRAYBOUND>{{3, 0}, {0, 0}},
                        std::vector<SAFEARRAYBOUND>{{0, 1}, {3, 0}}}) {
        Owned v(VT_ARRAY | VT_BSTR);
        v.v.parray = MakeArray(VT_BSTR, bounds);
        ASSERT_NE(nullptr, v.v.parray);
        const auto r = ToStr(v.v, options);
        EXPECT_EQ(-2, r.code);
        EXPECT_EQ("Empty Array", r.value);
    }
    // Dates and variants have no "Empty Array" text: there is no element.
    for (VARTYPE vt : {VT_DATE, VT_VARIANT}) {
        Owned v(static_cast<VARTYPE>(VT_ARRAY | vt));
        v.v.parray = SafeArrayCreateVector(vt, 0, 0);
        const auto r = ToStr(v.v, options);
        EXPECT_EQ(-1, r.code) << vt;
        EXPECT_EQ("", r.value) << vt;
    }
}

TEST(ArrayToStr, UnsupportedElementTypes) {
    std::vector<LONG> indices(10, 0);
    ToStrOptions options;
    options.indices = &indices;
    Owned v(VT_ARRAY | VT_CY);
    // The vector holds two elements, so index 0 is valid; the element type alone causes the
    // refusal, while the description and dimension count are still written.
    v.v.parray = SafeArrayCreateVector(VT_CY, 0, 2);
    const auto r = ToStr(v.v, options);
    EXPECT_EQ(-1, r.code);
    EXPECT_EQ("Array / currency ", r.type);
    EXPECT_EQ(1, r.dimensions);
}

// The variant's type code is a claim; elements are only read when the
// array's layout fits it.
TEST(ArrayToStr, ElementLayoutMustFitTheTypeCode) {
    std::vector<LONG> indices(10, 0);
    ToStrOptions options;
    options.indices = &indices;
    struct {
        // The type code the VARIANT claims for its elements.
        VARTYPE claimed;
        // The element type the array was actually created with.
        VARTYPE actual;
    } cases[] = {{VT_R8, VT_I2},
                 {VT_BSTR, VT_R8},
                 {VT_I4, VT_BSTR},
                 {VT_VARIANT, VT_R8},
                 {VT_I2, VT_VARIANT}};
    for (const auto& c : cases) {
        // Three elements, so index 0 exists. Only the mismatch between the claimed and actual
        // element type matters.
        SAFEARRAY* psa = SafeArrayCreateVector(c.actual, 0, 3);
        ASSERT_NE(nullptr, psa);
        VARIANT v;
        VariantInit(&v);
        v.vt = static_cast<VARTYPE>(VT_ARRAY | c.claimed);
        v.parray = psa;
        const auto r = ToStr(v, options);
        EXPECT_EQ(-1, r.code) << c.claimed << " on " << c.actual;
        EXPECT_EQ("", r.value);
        // The descriptor is released with SafeArrayDestroy directly, and the raw VARIANT holding
        // the mismatched claim is never cleared.
        SafeArrayDestroy(psa);
    }
}

TEST(ArrayToStr, ArrayByReferenceIsReadThroughTheReference) {
    SAFEARRAY* psa = MakeArray(VT_I4, {{3, 1}});
    // Bounds {3, 1} give indices 1..3, so 3 is the last element.
    LONG index = 3;
    LONG value = 33;
    ASSERT_EQ(S_OK, SafeArrayPutElement(psa, &index, &value));
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_BYREF | VT_I4;
    // pparray points at the local descriptor pointer. The VARIANT does not own the array, so the
    // array is destroyed explicitly at the end instead of by clearing the VARIANT.
    v.pparray = &psa;
    std::vector<LONG> indices = {3};
    ToStrOptions options;
    options.indices = &indices;
    const auto r = ToStr(v, options);
    // Reading through the reference gives the same code and description as a direct array. No "By
    // Ref" prefix is added.
    EXPECT_EQ(-2, r.code);
    EXPECT_EQ("33", r.value);
    EXPECT_EQ("Array / 4-byte long ", r.type);
    SafeArrayDestroy(psa);
}

// ---------------------------------------------------------------------------
// VARIANT-typed values

// A vector of VARIANTs; element i is a copy of what `set(i, element)` made,
// which is cleared afterwards.
SAFEARRAY* VariantVector(LONG count, const std::function<void(LONG, VARIANT&)>& set) {
    SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(count));
    for (LONG i = 0; i < count; ++i) {
        VARIANT element;
        VariantInit(&element);
        set(i, element);
        // For VT_VARIANT arrays, SafeArrayPutElement stores a copy of the VARIANT, so the local
        // element can be cleared right after. EXPECT is used because the function returns a value.
        EXPECT_EQ(S_OK, SafeArrayPutElement(psa, &i, &element));
        VariantClear(&element);
    }
    return psa;
}

// The description of an element appends the contained value's description after "Array / VARIANT
// ". The element-type output reports the contained type.
TEST(VariantElements, ContainedValueIsConvertedAndDescribed) {
    Owned v(VT_ARRAY | VT_VARIANT);
    v.v.parray = VariantVector(5, [](LONG i, VARIANT& e) {
        switch (i) {
        case 0:
            e.vt = VT_I4;
            e.lVal = 42;
            break;
        case 1:
            e.vt = VT_BSTR;
            e.bstrVal = SysAllocString(u"abc");
            break;
        case 2:
            e.vt = VT_R8;
            e.dblVal = 2.5;
            break;
        case 3:
            e.vt = VT_DATE;
            // 0.75 days is 18 hours. With a zero date part, only the time is printed.
            e.date = 0.75;
            break;
        default:
            // An empty contained value gives code 0 and an empty text, just as an empty single
            // value does.
            e.vt = VT_EMPTY;
            break;
        }
    });
    struct {
        int code;
        const char* value;
        const char* type;
        int elementType;
    } expected[] = {{-2, "42", "Array / VARIANT 4-byte long ", VT_I4},
                    {-2, "abc", "Array / VARIANT BSTR ", VT_BSTR},
                    {-2, "2.5", "Array / VARIANT 8-byte double ", VT_R8},
                    {-2, "18:00:00", "Array / VARIANT DATE ", VT_DATE},
                    {0, "", "Array / VARIANT empty ", VT_EMPTY}};
    for (LONG i = 0; i < 5; ++i) {
        std::vector<LONG> indices(10, 0);
        indices[0] = i;
        ToStrOptions options;
        options.indices = &indices;
        const auto r = ToStr(v.v, options);
        EXPECT_EQ(expected[i].code, r.code) << i;
        EXPECT_EQ(expected[i].value, r.value) << i;
        EXPECT_EQ(expected[i].type, r.type) << i;
        EXPECT_EQ(expected[i].elementType, r.elementType) << i;
        // The dimension count is the outer vector's, in every case.
        EXPECT_EQ(1, r.dimensions);
    }
}

// A contained two-dimensional array is read at its first element. The outer index list is used
// only for the outer vector.
TEST(VariantElements, ContainedArrayIsReadAtItsFirstElement) {
    SAFEARRAY* inner = MakeArray(VT_I4, {{2, 0}, {2, 0}});
    // The first element of both 0-based dimensions.
    LONG first[2] = {0, 0};
    LONG value = 17;
    ASSERT_EQ(S_OK, SafeArrayPutElement(inner, first, &value));
    Owned v(VT_ARRAY | VT_VARIANT);
    v.v.parray = VariantVector(1, [&](LONG, VARIANT& e) {
        e.vt = VT_ARRAY | VT_I4;
        e.parray = inner; // the vector stores a copy; this one is cleared with `e`
    });
    std::vector<LONG> indices(10, 0);
    ToStrOptions options;
    options.indices = &indices;
    const auto r = ToStr(v.v, options);
    EXPECT_EQ(-2, r.code);
    EXPECT_EQ("17", r.value);
    EXPECT_EQ("Array / VARIANT Array / 4-byte long ", r.type);
    // The element type keeps the array flag together with the contained element type.
    EXPECT_EQ(VT_ARRAY | VT_I4, r.elementType);
    EXPECT_EQ(1, r.dimensions) << "the dimensions are the outer array's";
}

// A variant array whose element holds a variant array: the third level is
// refused, and the guard is released afterwards.
SAFEARRAY* ThreeLevels() {
    // The innermost level is a variant vector holding one VT_I4.
    SAFEARRAY* innermost = VariantVector(1, [](LONG, VARIANT& e) {
        e.vt = VT_I4;
        e.lVal = 5;
    });
    // Its only element is a variant array, so the array wrapped around it by the test has three
    // levels of VARIANT arrays.
    SAFEARRAY* outer = VariantVector(1, [&](LONG, VARIANT& e) {
        e.vt = VT_ARRAY | VT_VARIANT;
        e.parray = innermost; // cleared with `e` once the vector holds a copy
    });
    return outer;
}

TEST(VariantElements, VariantInsideVariantInsideVariantIsRefused) {
    Owned v(VT_ARRAY | VT_VARIANT);
    v.v.parray = ThreeLevels();
    std::vector<LONG> indices(10, 0);
    ToStrOptions options;
    options.indices = &indices;
    const auto r = ToStr(v.v, options);
    // The third level is refused with -1 and an empty text. The description stops after two "Array
    // / VARIANT " parts, and the element type is the outer element's.
    EXPECT_EQ(-1, r.code);
    EXPECT_EQ("", r.value);
    EXPECT_EQ("Array / VARIANT Array / VARIANT ", r.type);
    EXPECT_EQ(VT_ARRAY | VT_VARIANT, r.elementType);

    // The guard was released: two levels convert again on this thread.
    Owned two(VT_ARRAY | VT_VARIANT);
    two.v.parray = VariantVector(1, [](LONG, VARIANT& e) {
        e.vt = VT_I2;
        e.iVal = -4;
    });
    // The same options are reused: the index list holds only zeros, which clamping leaves
    // unchanged.
    EXPECT_EQ(-2, ToStr(two.v, options).code);
    EXPECT_EQ("-4", ToStr(two.v, options).value);
}

TEST(VariantElements, NestedDescriptionIsCutToTheTypeCapacity) {
    Owned v(VT_ARRAY | VT_VARIANT);
    v.v.parray = VariantVector(1, [](LONG, VARIANT& e) {
        e.vt = VT_I4;
        e.lVal = 1;
    });
    std::vector<LONG> indices(10, 0);
    ToStrOptions options;
    options.indices = &indices;
    // Capacity 12 keeps the 11 characters "Array / VAR". The nested description is cut to the same
    // capacity as the outer one.
    options.typeSize = 12;
    const auto r = ToStr(v.v, options);
    EXPECT_EQ(-2, r.code);
    EXPECT_EQ("Array / VAR", r.type);
}

// The guard belongs to the thread: two threads converting variant-typed
// elements at the same time never refuse each other.
TEST(VariantElements, GuardIsPerThread) {
    Owned v(VT_ARRAY | VT_VARIANT);
    v.v.parray = VariantVector(2, [](LONG i, VARIANT& e) {
        e.vt = VT_I4;
        e.lVal = 1000 + i;
    });
    // Many rounds make overlapping conversions on the two threads likely.
    constexpr int kRounds = 20000;
    // The barrier holds both threads until each is ready, so their loops start together.
    std::barrier start(2);
    std::atomic<int> failures{0};
    auto work = [&](LONG index) {
        start.arrive_and_wait();
        const std::string expected = std::to_string(1000 + index);
        for (int round = 0; round < kRounds; ++round) {
            // The first index selects the thread's own element; the other nine entries are zero
            // and are ignored for a one-dimensional array.
            LONG indices[10] = {index};
            char value[32];
            char type[64];
            int elementType = 0;
            const int code =
                wFunctions::variant_VariantToStr(value, sizeof value, &v.v, type, sizeof type,
                                                 indices, 10, nullptr, &elementType, false, 0);
            // Failures are counted in an atomic and checked once, after both threads have joined.
            if (code != -2 || expected != value || elementType != VT_I4)
                ++failures;
        }
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    a.join();
    b.join();
    EXPECT_EQ(0, failures.load());
}

} // namespace
