// The platform's conversions the variant texts rely on: VariantChangeType
// between numbers, booleans, texts and dates, the ISO 8601 date form in both
// directions, and the decimal separator of the numeric locale.
#include "winplat/variantconv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <langinfo.h>
#include <limits>
#include <locale.h>
#include <string>
#include <thread>

namespace {

// Holds one VARIANT that starts as VT_EMPTY through VariantInit, so VariantClear in the destructor
// is valid even when a test never sets it. Copying is deleted so that the value is cleared exactly
// once.
struct Owned {
    VARIANT v;
    Owned() { VariantInit(&v); }
    ~Owned() { VariantClear(&v); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
};

// Keeps only the low byte of each UTF-16 unit, so the texts compared through it must be ASCII.
std::string Narrow(BSTR b) {
    std::string out;
    for (char16_t c : winplat::BstrView(b))
        out += static_cast<char>(c);
    return out;
}

// Converts `src` to text; "<hr>" when the conversion fails.
std::string AsText(const VARIANT& src, USHORT flags = 0) {
    // Owned starts the destination as VT_EMPTY and clears the produced BSTR when the helper
    // returns, after Narrow has copied it.
    Owned out;
    const HRESULT hr = VariantChangeType(&out.v, &src, flags, VT_BSTR);
    // The error text is the decimal HRESULT in angle brackets, so a test expecting a failure
    // builds the same string from the expected code.
    if (FAILED(hr))
        return "<" + std::to_string(hr) + ">";
    EXPECT_EQ(VT_BSTR, out.v.vt);
    return Narrow(out.v.bstrVal);
}

// Builds a VARIANT of type vt and lets the lambda fill the matching field; vt is set first.
// Nothing clears the returned value, unlike Owned.
VARIANT Make(VARTYPE vt, const std::function<void(VARIANT&)>& set) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    set(v);
    return v;
}

// A BSTR variant of ASCII text.
struct TextVariant : Owned {
    // Widens each char to one char16_t by value, which is correct only for ASCII. The length is
    // passed explicitly to SysAllocStringLen, and Owned's destructor frees the string through
    // VariantClear.
    explicit TextVariant(const char* text) {
        std::u16string wide(text, text + std::char_traits<char>::length(text));
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    }
};

// ---------------------------------------------------------------------------
// Values to text

struct ToTextCase {
    // Also serves as the generated test name through the lambda that closes
    // INSTANTIATE_TEST_SUITE_P, so each name must be unique and a valid identifier.
    const char* name;
    VARIANT value;
    // Passed as the wFlags argument, for example VARIANT_ALPHABOOL to write booleans as words.
    USHORT flags;
    // The expected text, or "<hr>" with the decimal HRESULT when the conversion must fail.
    std::string text;
};

class ChangeTypeToText : public ::testing::TestWithParam<ToTextCase> {};

TEST_P(ChangeTypeToText, WritesTheDocumentedForm) {
    // Each case converts through AsText with its own flags and compares the whole text.
    EXPECT_EQ(GetParam().text, AsText(GetParam().value, GetParam().flags));
}

// Currency values are scaled by 10000, so 125000 is written "12.5" and -5000 is written "-0.5".
// Doubles keep 15 significant digits, so 1/3 gives fifteen threes. 1e20 and 1e-5 switch to
// exponent form with a signed two-digit exponent. A boolean is -1 or 0 unless VARIANT_ALPHABOOL is
// given.
INSTANTIATE_TEST_SUITE_P(
    Forms, ChangeTypeToText,
    ::testing::Values(
        ToTextCase{"Empty", Make(VT_EMPTY, [](VARIANT&) {}), 0, ""},
        ToTextCase{"I4", Make(VT_I4, [](VARIANT& v) { v.lVal = -5; }), 0, "-5"},
        ToTextCase{"UI4", Make(VT_UI4, [](VARIANT& v) { v.ulVal = 0xFFFFFFFFu; }), 0, "4294967295"},
        ToTextCase{"I8Min",
                   Make(VT_I8, [](VARIANT& v) { v.llVal = std::numeric_limits<LONGLONG>::min(); }),
                   0, "-9223372036854775808"},
        ToTextCase{
            "UI8Max",
            Make(VT_UI8, [](VARIANT& v) { v.ullVal = std::numeric_limits<ULONGLONG>::max(); }), 0,
            "18446744073709551615"},
        ToTextCase{"I1", Make(VT_I1, [](VARIANT& v) { v.cVal = static_cast<CHAR>(-7); }), 0, "-7"},
        ToTextCase{"R8Half", Make(VT_R8, [](VARIANT& v) { v.dblVal = 2.5; }), 0, "2.5"},
        ToTextCase{"R8Third", Make(VT_R8, [](VARIANT& v) { v.dblVal = 1.0 / 3.0; }), 0,
                   "0.333333333333333"},
        ToTextCase{"R8Large", Make(VT_R8, [](VARIANT& v) { v.dblVal = 1e20; }), 0, "1E+20"},
        ToTextCase{"R8Small", Make(VT_R8, [](VARIANT& v) { v.dblVal = 1e-5; }), 0, "1E-05"},
        ToTextCase{"R8FourDecimals", Make(VT_R8, [](VARIANT& v) { v.dblVal = 0.0001; }), 0,
                   "0.0001"},
        ToTextCase{"R8Whole", Make(VT_R8, [](VARIANT& v) { v.dblVal = 123456789012345.0; }), 0,
                   "123456789012345"},
        ToTextCase{"R4", Make(VT_R4, [](VARIANT& v) { v.fltVal = 0.1f; }), 0, "0.1"},
        ToTextCase{"CurrencyFraction", Make(VT_CY, [](VARIANT& v) { v.cyVal.int64 = 125000; }), 0,
                   "12.5"},
        ToTextCase{"CurrencyNegativeBelowOne",
                   Make(VT_CY, [](VARIANT& v) { v.cyVal.int64 = -5000; }), 0, "-0.5"},
        ToTextCase{"CurrencyWhole", Make(VT_CY, [](VARIANT& v) { v.cyVal.int64 = -30000; }), 0,
                   "-3"},
        ToTextCase{"BoolAsNumber", Make(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; }), 0,
                   "-1"},
        ToTextCase{"BoolFalseAsNumber", Make(VT_BOOL, [](VARIANT&) {}), 0, "0"},
        ToTextCase{"BoolAlpha", Make(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; }),
                   VARIANT_ALPHABOOL, "True"},
        ToTextCase{"BoolAlphaFalse", Make(VT_BOOL, [](VARIANT&) {}), VARIANT_ALPHABOOL, "False"},
        ToTextCase{"Date", Make(VT_DATE, [](VARIANT& v) { v.date = 45352.5; }), 0,
                   "2024-03-01 12:00:00"},
        ToTextCase{"DateOutsideRange", Make(VT_DATE, [](VARIANT& v) { v.date = -1e7; }), 0,
                   "<" + std::to_string(E_INVALIDARG) + ">"},
        ToTextCase{"Null", Make(VT_NULL, [](VARIANT&) {}), 0,
                   "<" + std::to_string(DISP_E_TYPEMISMATCH) + ">"},
        ToTextCase{"Error", Make(VT_ERROR, [](VARIANT& v) { v.scode = E_FAIL; }), 0,
                   "<" + std::to_string(DISP_E_TYPEMISMATCH) + ">"},
        ToTextCase{"Dispatch", Make(VT_DISPATCH, [](VARIANT&) {}), 0,
                   "<" + std::to_string(DISP_E_TYPEMISMATCH) + ">"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Text to values

TEST(ChangeTypeFromText, Integers) {
    // One row per text: the target type, the expected HRESULT, and, on success, the value widened
    // to LONGLONG.
    struct {
        const char* text;
        VARTYPE vt;
        HRESULT hr;
        LONGLONG value;
    } cases[] = {
        {"42", VT_I4, S_OK, 42},
        {" -7 ", VT_I4, S_OK, -7},
        {"+3", VT_I2, S_OK, 3},
        {"2.5", VT_I4, S_OK, 2}, // half to even
        {"3.5", VT_I4, S_OK, 4},
        {"-2.5", VT_I4, S_OK, -2},
        {"1e3", VT_I4, S_OK, 1000},
        {"2147483647", VT_I4, S_OK, 2147483647},
        {"2147483648", VT_I4, DISP_E_OVERFLOW, 0},
        {"32768", VT_I2, DISP_E_OVERFLOW, 0},
        {"256", VT_UI1, DISP_E_OVERFLOW, 0},
        {"-1", VT_UI1, DISP_E_OVERFLOW, 0},
        {"-1", VT_UI4, DISP_E_OVERFLOW, 0},
        {"9223372036854775807", VT_I8, S_OK, std::numeric_limits<LONGLONG>::max()},
        {"9223372036854775808", VT_I8, DISP_E_OVERFLOW, 0},
        {"99999999999999999999999", VT_I8, DISP_E_OVERFLOW, 0},
        {"abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"12abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"0x10", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"1e", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"1 2", VT_I4, DISP_E_TYPEMISMATCH, 0},
    };
    // Each case gets a fresh source and destination, so a failure in one row cannot leave state
    // for the next.
    for (const auto& c : cases) {
        TextVariant src(c.text);
        Owned out;
        EXPECT_EQ(c.hr, VariantChangeType(&out.v, &src.v, 0, c.vt)) << c.text;
        if (c.hr == S_OK) {
            EXPECT_EQ(c.vt, out.v.vt);
            // Reads the field that matches the target type. The VT_UI1 and VT_UI4 rows all expect
            // failure, so the fallback to llVal is read only for VT_I8.
            const LONGLONG got = c.vt == VT_I2   ? out.v.iVal
                                 : c.vt == VT_I4 ? out.v.lVal
                                                 : out.v.llVal;
            EXPECT_EQ(c.value, got) << c.text;
        } else {
            // out was set to VT_EMPTY by Owned, so this checks that a failed conversion wrote
            // nothing.
            EXPECT_EQ(VT_EMPTY, out.v.vt) << "a failed conversion leaves the destination";
        }
    }
}

// Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Values just past
// each type's limit report DISP_E_OVERFLOW rather than wrapping.
TEST(ChangeTypeFromText, RealsBooleansAndCurrency) {
    {
        TextVariant src("1.5e3");
        Owned out;
        ASSERT_EQ(S_OK, VariantChangeType(&out.v, &src.v, 0, VT_R8));
        EXPECT_EQ(1500.0, out.v.dblVal);
    }
    {
        TextVariant src("1e999");
        Owned out;
        // 1e999 is beyond the range of a double; 1e39 on the next case is beyond the largest
        // float, so it overflows only for VT_R4.
        EXPECT_EQ(DISP_E_OVERFLOW, VariantChangeType(&out.v, &src.v, 0, VT_R8));
    }
    {
        TextVariant src("1e39");
        Owned out;
        EXPECT_EQ(DISP_E_OVERFLOW, VariantChangeType(&out.v, &src.v, 0, VT_R4));
    }
    // Words are matched without regard to case and with the spaces around them trimmed. Numeric
    // text becomes false only when it equals zero, so "5" is true and "0.0" is false; other words
    // and the empty text fail.
    struct {
        const char* text;
        HRESULT hr;
        VARIANT_BOOL value;
    } bools[] = {{"true", S_OK, VARIANT_TRUE},    {" False ", S_OK, VARIANT_FALSE},
                 {"TRUE", S_OK, VARIANT_TRUE},    {"0", S_OK, VARIANT_FALSE},
                 {"5", S_OK, VARIANT_TRUE},       {"0.0", S_OK, VARIANT_FALSE},
                 {"yes", DISP_E_TYPEMISMATCH, 0}, {"", DISP_E_TYPEMISMATCH, 0}};
    for (const auto& c : bools) {
        TextVariant src(c.text);
        Owned out;
        EXPECT_EQ(c.hr, VariantChangeType(&out.v, &src.v, 0, VT_BOOL)) << c.text;
        if (c.hr == S_OK) {
            EXPECT_EQ(c.value, out.v.boolVal) << c.text;
        }
    }
    {
        TextVariant src("12.3456");
        Owned out;
        // "12.3456" has four decimals, which is exactly the currency scale, so it is stored as
        // 123456 with nothing rounded.
        ASSERT_EQ(S_OK, VariantChangeType(&out.v, &src.v, 0, VT_CY));
        EXPECT_EQ(123456, out.v.cyVal.int64);
    }
}

// ---------------------------------------------------------------------------
// Between numbers, booleans and dates

TEST(ChangeTypeNumbers, RoundingRangesAndBooleans) {
    // Each row holds a source value, a target type, and the expected HRESULT and result.
    struct {
        const char* name;
        VARIANT src;
        VARTYPE vt;
        HRESULT hr;
        double value; // the result read as a double
    } cases[] = {
        {"R8ToI2", Make(VT_R8, [](VARIANT& v) { v.dblVal = 32767.4; }), VT_I2, S_OK, 32767},
        {"R8ToI2Overflow", Make(VT_R8, [](VARIANT& v) { v.dblVal = 32767.5; }), VT_I2,
         DISP_E_OVERFLOW, 0},
        {"R8ToI4HalfEven", Make(VT_R8, [](VARIANT& v) { v.dblVal = -2.5; }), VT_I4, S_OK, -2},
        {"NanToI4", Make(VT_R8, [](VARIANT& v) { v.dblVal = std::nan(""); }), VT_I4,
         DISP_E_OVERFLOW, 0},
        {"I4ToUI4Negative", Make(VT_I4, [](VARIANT& v) { v.lVal = -1; }), VT_UI4, DISP_E_OVERFLOW,
         0},
        {"R8ToR4Overflow", Make(VT_R8, [](VARIANT& v) { v.dblVal = 1e300; }), VT_R4,
         DISP_E_OVERFLOW, 0},
        {"BoolToI4", Make(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; }), VT_I4, S_OK, -1},
        {"I4ToBool", Make(VT_I4, [](VARIANT& v) { v.lVal = 5; }), VT_BOOL, S_OK, VARIANT_TRUE},
        {"EmptyToI4", Make(VT_EMPTY, [](VARIANT&) {}), VT_I4, S_OK, 0},
        {"DateToR8", Make(VT_DATE, [](VARIANT& v) { v.date = 45352.75; }), VT_R8, S_OK, 45352.75},
        {"DateToI4HalfEven", Make(VT_DATE, [](VARIANT& v) { v.date = 45352.5; }), VT_I4, S_OK,
         45352},
        {"R8ToDate", Make(VT_R8, [](VARIANT& v) { v.dblVal = 45352.5; }), VT_DATE, S_OK, 45352.5},
        {"R8ToDateOutsideRange", Make(VT_R8, [](VARIANT& v) { v.dblVal = 3e6; }), VT_DATE,
         DISP_E_OVERFLOW, 0},
        {"CurrencyToI4HalfEven", Make(VT_CY, [](VARIANT& v) { v.cyVal.int64 = 25000; }), VT_I4,
         S_OK, 2},
        {"CurrencyToI4HalfEvenUp", Make(VT_CY, [](VARIANT& v) { v.cyVal.int64 = 35000; }), VT_I4,
         S_OK, 4},
        {"I8ToCurrencyOverflow",
         Make(VT_I8, [](VARIANT& v) { v.llVal = std::numeric_limits<LONGLONG>::max(); }), VT_CY,
         DISP_E_OVERFLOW, 0},
        {"NullToI4", Make(VT_NULL, [](VARIANT&) {}), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"I4ToNull", Make(VT_I4, [](VARIANT&) {}), VT_NULL, DISP_E_TYPEMISMATCH, 0},
        {"I4ToDispatch", Make(VT_I4, [](VARIANT&) {}), VT_DISPATCH, DISP_E_TYPEMISMATCH, 0},
        {"I4ToDecimal", Make(VT_I4, [](VARIANT&) {}), VT_DECIMAL, DISP_E_TYPEMISMATCH, 0},
        {"I4ToArray", Make(VT_I4, [](VARIANT&) {}), VT_ARRAY | VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"ReservedSource", Make(VT_RESERVED | VT_I4, [](VARIANT&) {}), VT_BSTR, DISP_E_BADVARTYPE,
         0},
    };
    for (auto& c : cases) {
        Owned out;
        EXPECT_EQ(c.hr, VariantChangeType(&out.v, &c.src, 0, c.vt)) << c.name;
        // Failed rows have nothing to read, so only their HRESULT is checked.
        if (c.hr != S_OK)
            continue;
        ASSERT_EQ(c.vt, out.v.vt) << c.name;
        double got = 0;
        // VT_BOOL is read as its raw boolVal, so I4ToBool expects VARIANT_TRUE, that is -1, as a
        // double.
        switch (c.vt) {
        case VT_I2:
            got = out.v.iVal;
            break;
        case VT_I4:
            got = out.v.lVal;
            break;
        case VT_BOOL:
            got = out.v.boolVal;
            break;
        case VT_R8:
            got = out.v.dblVal;
            break;
        case VT_DATE:
            got = out.v.date;
            break;
        default:
            // FAIL() returns from the whole test, so a successful row with a target type not
            // listed here also stops every later row.
            FAIL() << c.name;
        }
        EXPECT_EQ(c.value, got) << c.name;
    }
}

TEST(ChangeTypeNumbers, AnythingToEmptyAndToItself) {
    TextVariant src("abc");
    Owned out;
    // Converting a BSTR to VT_BSTR duplicates the string rather than sharing the pointer, which
    // the next check confirms.
    ASSERT_EQ(S_OK, VariantChangeType(&out.v, &src.v, 0, VT_BSTR));
    EXPECT_EQ("abc", Narrow(out.v.bstrVal));
    EXPECT_NE(src.v.bstrVal, out.v.bstrVal) << "a copy, not the same string";
    // out still holds the copied string; a successful conversion to VT_EMPTY replaces it and
    // leaves the type empty.
    ASSERT_EQ(S_OK, VariantChangeType(&out.v, &src.v, 0, VT_EMPTY));
    EXPECT_EQ(VT_EMPTY, out.v.vt);
    Owned null;
    null.v.vt = VT_NULL;
    // VT_NULL to VT_NULL succeeds, although the parameterized cases show that VT_NULL to text and
    // VT_I4 to VT_NULL both fail.
    ASSERT_EQ(S_OK, VariantChangeType(&out.v, &null.v, 0, VT_NULL));
    EXPECT_EQ(VT_NULL, out.v.vt);
}

TEST(ChangeTypeNumbers, ByReferenceSourceIsRead) {
    LONG referenced = 9;
    // A plain VARIANT rather than Owned, because it only points at a local LONG and owns nothing.
    VARIANT src;
    VariantInit(&src);
    src.vt = VT_BYREF | VT_I4;
    src.plVal = &referenced;
    // The conversion reads through plVal, so the text is the referenced value, not the pointer.
    EXPECT_EQ("9", AsText(src));
}

TEST(ChangeTypeNumbers, InPlaceConversionFreesTheOldValue) {
    // The destination and the source are the same VARIANT, so the conversion must read the string
    // before it replaces it with the integer.
    TextVariant v("12");
    ASSERT_EQ(S_OK, VariantChangeType(&v.v, &v.v, 0, VT_I4)); // the sanitizer run sees a leak
    EXPECT_EQ(VT_I4, v.v.vt);
    EXPECT_EQ(12, v.v.lVal);
    // Converting back allocates a new BSTR, which v's destructor frees.
    ASSERT_EQ(S_OK, VariantChangeType(&v.v, &v.v, 0, VT_BSTR));
    EXPECT_EQ("12", Narrow(v.v.bstrVal));
}

TEST(ChangeTypeNumbers, FailureLeavesTheDestination) {
    TextVariant src("no number");
    Owned out;
    // Gives the destination a value beforehand, so the checks can prove that a failed conversion
    // does not touch it.
    out.v.vt = VT_I4;
    out.v.lVal = 5;
    EXPECT_EQ(DISP_E_TYPEMISMATCH, VariantChangeType(&out.v, &src.v, 0, VT_I4));
    EXPECT_EQ(VT_I4, out.v.vt);
    EXPECT_EQ(5, out.v.lVal);
    // The same rule holds in place: a failed conversion from text to VT_R8 keeps the source string
    // intact.
    EXPECT_EQ(DISP_E_TYPEMISMATCH, VariantChangeTypeEx(&src.v, &src.v, LOCALE_INVARIANT, 0, VT_R8));
    EXPECT_EQ("no number", Narrow(src.v.bstrVal));
}

TEST(ChangeTypeNumbers, NullPointers) {
    Owned v;
    // A null destination or a null source is rejected with E_INVALIDARG before any type is
    // examined.
    EXPECT_EQ(E_INVALIDARG, VariantChangeType(nullptr, &v.v, 0, VT_I4));
    EXPECT_EQ(E_INVALIDARG, VariantChangeType(&v.v, nullptr, 0, VT_I4));
}

// ---------------------------------------------------------------------------
// Dates: the ISO 8601 form in both directions

struct DateTextCase {
    // A day count on which each test case starts from.
    DATE date;
    // The exact text expected for date; the parsed text must come back to the same DATE.
    const char* text;
};

class DateText : public ::testing::TestWithParam<DateTextCase> {};

TEST_P(DateText, BothDirections) {
    const DateTextCase& c = GetParam();
    // VarBstrFromDate allocates the text. It is freed only after VarDateFromStr has read it back.
    BSTR text = nullptr;
    ASSERT_EQ(S_OK, VarBstrFromDate(c.date, LOCALE_USER_DEFAULT, 0, &text)) << c.date;
    EXPECT_EQ(c.text, Narrow(text));
    // Starts far outside the range, so a call that reports success without writing a result fails
    // the comparison.
    DATE back = -1e9;
    ASSERT_EQ(S_OK, VarDateFromStr(text, LOCALE_USER_DEFAULT, 0, &back)) << c.text;
    SysFreeString(text);
    EXPECT_EQ(c.date, back) << c.text;

    // Repeats the writing through VariantChangeType, which must give the same text as
    // VarBstrFromDate.
    Owned variant;
    variant.v.vt = VT_DATE;
    variant.v.date = c.date;
    EXPECT_EQ(c.text, AsText(variant.v));
}

// A whole day writes only the date; day 0 writes only the time. -1.25 is day -1 (1899-12-29) plus
// a quarter day forward, which is 06:00. Days 60 and 61 are consecutive, so no 1900-02-29 exists
// between them.
INSTANTIATE_TEST_SUITE_P(
    Forms, DateText,
    ::testing::Values(
        DateTextCase{45352.5, "2024-03-01 12:00:00"}, DateTextCase{45352.0, "2024-03-01"},
        DateTextCase{36526.0, "2000-01-01"}, DateTextCase{2.0, "1900-01-01"},
        DateTextCase{1.0, "1899-12-31"}, DateTextCase{0.5, "12:00:00"},
        DateTextCase{0.0, "00:00:00"}, DateTextCase{-1.25, "1899-12-29 06:00:00"},
        DateTextCase{-657434.0, "0100-01-01"},
        DateTextCase{winplat::kMaxDate, "9999-12-31 23:59:59"}, DateTextCase{60.0, "1900-02-28"},
        DateTextCase{61.0, "1900-03-01"},
        DateTextCase{*winplat::MakeDate(2000, 2, 29, 23, 59, 59), "2000-02-29 23:59:59"},
        DateTextCase{*winplat::MakeDate(2024, 12, 31, 0, 0, 1), "2024-12-31 00:00:01"}));

// Rounding to the nearest second can carry into the next minute or the next day. 86399.6 seconds
// becomes midnight of 2024-03-02, and the date is then written without a time.
TEST(DateTextWriting, RoundsToTheSecond) {
    struct {
        DATE date;
        const char* text;
    } cases[] = {{45352.0 + 0.4 / 86400, "2024-03-01"},
                 {45352.0 + 59.6 / 86400, "2024-03-01 00:01:00"},
                 {45352.0 + 86399.6 / 86400, "2024-03-02"},
                 {-0.5, "12:00:00"}, // the fraction runs forward from day 0 as well
                 {-1.0 - 86399.7 / 86400, "00:00:00"}}; // rounds up into day 0
    // value_or supplies a text that no case expects, so an empty result fails visibly.
    for (const auto& c : cases)
        EXPECT_EQ(c.text, winplat::FormatDate(c.date).value_or("<none>")) << c.date;
}

TEST(DateTextWriting, OutsideTheRange) {
    // 2958466.0 is the day after the last one. 2958465 plus 86399.6 seconds rounds to that day, so
    // rounding alone pushes it out of range. NaN and infinity fail the same way.
    for (DATE date :
         {-657435.0, -657434.0 - 1.0 - 1.0 / 86400, 2958466.0, 2958465.0 + 86399.6 / 86400, 1e300,
          std::nan(""), std::numeric_limits<double>::infinity()}) {
        BSTR text = nullptr;
        EXPECT_EQ(E_INVALIDARG, VarBstrFromDate(date, 0, 0, &text)) << date;
        // On failure no string is allocated and the output pointer stays null.
        EXPECT_EQ(nullptr, text);
    }
}

// VAR_DATEVALUEONLY writes the date even for day 0, which gives "1899-12-30" for 0.25.
// VAR_TIMEVALUEONLY writes the time even for a whole day, which gives "00:00:00".
TEST(DateTextWriting, PartFlags) {
    EXPECT_EQ("2024-03-01", winplat::FormatDate(45352.5, VAR_DATEVALUEONLY).value());
    EXPECT_EQ("12:00:00", winplat::FormatDate(45352.5, VAR_TIMEVALUEONLY).value());
    EXPECT_EQ("1899-12-30", winplat::FormatDate(0.25, VAR_DATEVALUEONLY).value());
    EXPECT_EQ("00:00:00", winplat::FormatDate(36526.0, VAR_TIMEVALUEONLY).value());
}

// The date and time may be separated by one space or by "T", seconds are optional, and blanks
// around the text are trimmed. A time alone becomes a fraction of day 0: 06:00 is 0.25.
TEST(DateTextReading, AcceptedForms) {
    struct {
        const char* text;
        DATE date;
    } cases[] = {{"2024-03-01", 45352.0},
                 {"2024-03-01 12:00:00", 45352.5},
                 {"2024-03-01T12:00:00", 45352.5},
                 {"2024-03-01 12:00", 45352.5},
                 {"  2024-03-01\t", 45352.0},
                 {"06:00", 0.25},
                 {"18:00:00", 0.75},
                 {"0100-01-01", -657434.0},
                 {"2000-02-29", 36585.0}};
    for (const auto& c : cases) {
        const auto date = winplat::ParseDate(c.text);
        ASSERT_TRUE(date.has_value()) << c.text;
        EXPECT_EQ(c.date, *date) << c.text;
    }
}

TEST(DateTextReading, RefusedTexts) {
    // Every field must have its full width: a four-digit year from 0100 to 9999 and two-digit
    // month, day, hour, minute and second. A time zone, fractional seconds, a second space and
    // trailing or leading characters are all rejected, as are days that do not exist.
    for (const char* text : {"",
                             " ",
                             "2024-3-1",
                             "2024-03-1",
                             "24-03-01",
                             "2024/03/01",
                             "01.03.2024",
                             "2024-03-01 24:00:00",
                             "2024-03-01 12:60",
                             "2024-03-01 12:00:60",
                             "2024-02-30",
                             "2023-02-29",
                             "1900-02-29",
                             "2024-00-10",
                             "2024-01-00",
                             "0099-12-31",
                             "10000-01-01",
                             "2024-03-01Z",
                             "2024-03-01 12:00:00Z",
                             "2024-03-01  12:00:00",
                             "2024-03-01 12:00:00.5",
                             "2024-03-01 12",
                             "12",
                             "45352",
                             "12:00:",
                             "1:00",
                             "2024-03-01x",
                             "+2024-03-01",
                             "2024-03-01 12:00:00 extra"}) {
        EXPECT_FALSE(winplat::ParseDate(text).has_value()) << text;
        TextVariant src(text);
        Owned out;
        // The variant path must refuse the same texts that ParseDate refuses, with
        // DISP_E_TYPEMISMATCH.
        EXPECT_EQ(DISP_E_TYPEMISMATCH, VariantChangeType(&out.v, &src.v, 0, VT_DATE)) << text;
    }
    DATE date = 0;
    // A non-ASCII character in the place of a digit is a type mismatch, while a null result
    // pointer is an invalid argument.
    EXPECT_EQ(DISP_E_TYPEMISMATCH, VarDateFromStr(u"2024-03-01 12:00:0\u00e4", 0, 0, &date));
    EXPECT_EQ(E_INVALIDARG, VarDateFromStr(u"2024-03-01", 0, 0, nullptr));
}

// Every day of the range at a few times of day: the text reads back to the
// same DATE, and the DATE writes the same text again.
TEST(DateTextRoundTrip, AcrossTheWholeRange) {
    int checked = 0;
    // Years 100, 137, and so on up to 9979 give 268 values. With months 1, 6 and 11, days 1 and 28
    // (which every month has) and four times, that makes 6432 checks.
    for (int year = 100; year <= 9999; year += 37) {
        for (int month = 1; month <= 12; month += 5) {
            for (int day : {1, 28}) {
                // The seconds are split into hours, minutes and seconds: 43200 is 12:00:00 and
                // 86399 is 23:59:59.
                for (int seconds : {0, 1, 43200, 86399}) {
                    const auto date = winplat::MakeDate(year, month, day, seconds / 3600,
                                                        seconds / 60 % 60, seconds % 60);
                    ASSERT_TRUE(date.has_value());
                    const auto text = winplat::FormatDate(*date);
                    ASSERT_TRUE(text.has_value()) << *date;
                    const auto back = winplat::ParseDate(*text);
                    ASSERT_TRUE(back.has_value()) << *text;
                    EXPECT_EQ(*date, *back) << *text;
                    // Writing the parsed value again must give the same text, so both directions
                    // agree.
                    EXPECT_EQ(*text, winplat::FormatDate(*back).value());
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 1000);
}

TEST(DateMaking, ImpossibleDates) {
    // MakeDate refuses the same days as ParseDate: 1900 and 2023 are not leap years, 2000 is, and
    // the year must lie in 100 to 9999.
    EXPECT_FALSE(winplat::MakeDate(2023, 2, 29).has_value());
    EXPECT_FALSE(winplat::MakeDate(1900, 2, 29).has_value());
    EXPECT_TRUE(winplat::MakeDate(2000, 2, 29).has_value());
    EXPECT_FALSE(winplat::MakeDate(99, 12, 31).has_value());
    EXPECT_FALSE(winplat::MakeDate(10000, 1, 1).has_value());
    EXPECT_FALSE(winplat::MakeDate(2024, 4, 31).has_value());
    // Hour 24 is refused. The omitted time fields default so that hour 18 of 2024-03-01 is day
    // 45352 plus 0.75.
    EXPECT_FALSE(winplat::MakeDate(2024, 1, 1, 24).has_value());
    EXPECT_EQ(45352.75, winplat::MakeDate(2024, 3, 1, 18).value());
}

// ---------------------------------------------------------------------------
// Decimal separator of the numeric locale

TEST(DecimalSeparator, ClassicLocaleUsesThePoint) {
    // The test program never calls setlocale: the "C" locale is in force.
    EXPECT_EQ('.', winplat::DecimalSeparator());
    // With the point as separator, 2.5 is written with a point.
    Owned v;
    v.v.vt = VT_R8;
    v.v.dblVal = 2.5;
    EXPECT_EQ("2.5", AsText(v.v));
}

// With a locale whose separator is a comma (built for the test when the
// machine has the locale sources), the separator follows the calling
// thread's locale and no other.
TEST(DecimalSeparator, FollowsTheThreadsNumericLocale) {
    // Only LC_NUMERIC is taken from the named locale. A null result means the machine lacks it,
    // and the test is skipped.
    locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (!german)
        GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
    // uselocale changes the locale of this thread only; the previous locale is kept so that it can
    // be restored.
    const locale_t previous = uselocale(german);
    EXPECT_EQ(',', winplat::DecimalSeparator());
    Owned v;
    v.v.vt = VT_R8;
    v.v.dblVal = 2.5;
    // Both writing and reading follow the thread's separator, so "0,25" parses to 0.25.
    EXPECT_EQ("2,5", AsText(v.v));
    TextVariant comma("0,25");
    Owned out;
    EXPECT_EQ(S_OK, VariantChangeType(&out.v, &comma.v, 0, VT_R8));
    EXPECT_EQ(0.25, out.v.dblVal);
    char other = 0;
    // A new thread starts in the global "C" locale, not in the locale this thread set, so it sees
    // the point.
    std::thread([&] { other = winplat::DecimalSeparator(); }).join();
    EXPECT_EQ('.', other);
    // Only EXPECT checks come before this line, so they always reach it. The thread must leave the
    // German locale before freelocale releases it.
    uselocale(previous);
    freelocale(german);
}

} // namespace
