// The numeric text validators: ranges, white space, signs, exponents, what
// they leave in the value and in the caller's text.
#include "synchecks_fixtures.h"

#include "ModuleState.h"

#include "winplat/module.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace {

using syntest::ExpectTextAfter;
using syntest::RunOn;
using wEKMSynChecks::ValidateDouble;
using wEKMSynChecks::ValidateFloat;
using wEKMSynChecks::ValidateLong;
using wEKMSynChecks::ValidateUnsignedLong;

constexpr double kInf = std::numeric_limits<double>::infinity();

// The shortest text that reads back as `v`.
std::string Text(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

template <class T> struct Case {
    std::string text;
    int result;
    T value;
};

// ---------------------------------------------------------------------------
// ValidateLong

TEST(ValidateLong, Cases) {
    const Case<LONG> cases[] = {
        // Range boundaries: the value of an out-of-range text is the limit on
        // its side.
        {"0", 1, 0},
        {"2147483647", 1, INT32_MAX},
        {"2147483648", 0, INT32_MAX},
        {"-2147483648", 1, INT32_MIN},
        {"-2147483649", 0, INT32_MIN},
        {"4294967295", 0, INT32_MAX},
        {"4294967296", 0, INT32_MAX},
        {"9223372036854775808", 0, INT32_MAX},
        {"-9223372036854775809", 0, INT32_MIN},
        {"99999999999999999999999999999", 0, INT32_MAX},
        // Signs
        {"+42", 1, 42},
        {"-42", 1, -42},
        {"-0", 1, 0},
        {"+0", 1, 0},
        {"+", 0, 0},
        {"-", 0, 0},
        {"+-1", 0, 0},
        {"--1", 0, 0},
        {"- 1", 0, 0},
        {"1-", 0, 1},
        // Leading zeros are digits like any other.
        {"0000000000000000000000000042", 1, 42},
        {"-00002147483648", 1, INT32_MIN},
        // White space around the number, and inside it.
        {"  12  ", 1, 12},
        {"\t\n\v\f\r7\r\f\v\n\t", 1, 7},
        {"12 ", 1, 12},
        {" -5", 1, -5},
        {"1 2", 0, 1},
        {"12 x", 0, 12},
        {"- 5", 0, 0},
        // Bytes above 127 are never white space (no-break space, next line).
        {"\xA0"
         "12",
         0, 0},
        {"12\xA0", 0, 12},
        {"12\x85", 0, 12},
        // Only decimal digits: no base prefix, no exponent, no fraction, no
        // grouping.
        {"0x1A", 0, 0},
        {"0X10", 0, 0},
        {"1e3", 0, 1},
        {"1.5", 0, 1},
        {"1,000", 0, 1},
        {"1'000", 0, 1},
        {"12abc", 0, 12},
        // Empty, blank and garbage texts.
        {"", 0, 0},
        {"   ", 0, 0},
        {"\t\r\n", 0, 0},
        {"abc", 0, 0},
        {"x12", 0, 0},
        {".5", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        const auto run = RunOn<LONG>(ValidateLong, c.text, 77);
        EXPECT_EQ(c.result, run.result);
        EXPECT_EQ(c.value, run.value);
        ExpectTextAfter(c.text, run, c.result);
    }
}

// ---------------------------------------------------------------------------
// ValidateUnsignedLong

TEST(ValidateUnsignedLong, Cases) {
    const Case<ULONG> cases[] = {
        {"0", 1, 0u},
        {"4294967295", 1, 4294967295u},
        {"4294967296", 0, 4294967295u},
        {"2147483648", 1, 2147483648u},
        {"18446744073709551615", 0, 4294967295u},
        {"18446744073709551616", 0, 4294967295u},
        {"99999999999999999999999999999", 0, 4294967295u},
        // A '-' negates modulo 2^32; a magnitude beyond the range is out of
        // range whatever the sign.
        {"-1", 1, 4294967295u},
        {"-2", 1, 4294967294u},
        {"-2147483648", 1, 2147483648u},
        {"-4294967295", 1, 1u},
        {"-4294967296", 0, 4294967295u},
        {"-0", 1, 0u},
        {"+7", 1, 7u},
        {"+", 0, 0u},
        {"-", 0, 0u},
        {"+-1", 0, 0u},
        {"000000000000000000000004294967295", 1, 4294967295u},
        {"  5  ", 1, 5u},
        {"\v\f5\r\n", 1, 5u},
        {"5 5", 0, 5u},
        {"5\xA0", 0, 5u},
        {"0x10", 0, 0u},
        {"1e3", 0, 1u},
        {"3.0", 0, 3u},
        {"12abc", 0, 12u},
        {"", 0, 0u},
        {"  ", 0, 0u},
        {"abc", 0, 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        const auto run = RunOn<ULONG>(ValidateUnsignedLong, c.text, 77u);
        EXPECT_EQ(c.result, run.result);
        EXPECT_EQ(c.value, run.value);
        ExpectTextAfter(c.text, run, c.result);
    }
}

// ---------------------------------------------------------------------------
// ValidateDouble

TEST(ValidateDouble, Cases) {
    const double denormMin = std::numeric_limits<double>::denorm_min();
    const Case<double> cases[] = {
        // Forms of the number
        {"0", 1, 0.0},
        {"1.5", 1, 1.5},
        {".5", 1, 0.5},
        {"5.", 1, 5.0},
        {"-.25", 1, -0.25},
        {"+.5e1", 1, 5.0},
        {"1e3", 1, 1000.0},
        {"1E3", 1, 1000.0},
        {"1e+3", 1, 1000.0},
        {"1e-3", 1, 0.001},
        {"2.5E-1", 1, 0.25},
        {"1e0003", 1, 1000.0},
        {"0.1", 1, 0.1},
        {"123456789012345678901234567890", 1, 123456789012345678901234567890.0},
        // An exponent mark without digits is not part of the number.
        {"1e", 0, 1.0},
        {"1e+", 0, 1.0},
        {"1E-", 0, 1.0},
        {"1e+-3", 0, 1.0},
        {"1e3.5", 0, 1000.0},
        {".", 0, 0.0},
        {"+.", 0, 0.0},
        {".e1", 0, 0.0},
        {"e5", 0, 0.0},
        {"1.5.5", 0, 1.5},
        {"1..5", 0, 1.0},
        // In the "C" locale the separator is the point only.
        {"1,5", 0, 1.0},
        // Largest finite values: texts that round to the largest double are
        // valid, beyond that the value is an infinity of the sign.
        {"1.7976931348623157e308", 1, DBL_MAX},
        {"1.7976931348623158e308", 1, DBL_MAX},
        {"-1.7976931348623157e308", 1, -DBL_MAX},
        {"1.7976931348623159e308", 0, kInf},
        {"-1.7976931348623159e308", 0, -kInf},
        {"1e309", 0, kInf},
        {"-1e309", 0, -kInf},
        {"1e99999999999999999999", 0, kInf},
        // Small values: the smallest normal and the denormals are valid; a
        // number that is not zero but rounds to zero is not.
        {"2.2250738585072014e-308", 1, DBL_MIN},
        {"1e-310", 1, 1e-310},
        {"4.9406564584124654e-324", 1, denormMin},
        {"3e-324", 1, denormMin},
        {"-4.9406564584124654e-324", 1, -denormMin},
        {"2e-324", 0, 0.0},
        {"1e-400", 0, 0.0},
        {"-1e-400", 0, -0.0},
        {"1e-99999999999999999999", 0, 0.0},
        // Zero written with a large exponent is zero.
        {"0e-400", 1, 0.0},
        {"0.000e99999", 1, 0.0},
        {"0e99999999999999999999", 1, 0.0},
        // Texts the C library reads as numbers that are no typed-in decimals.
        {"0x1p3", 0, 0.0},
        {"0x10", 0, 0.0},
        {"inf", 0, 0.0},
        {"-infinity", 0, 0.0},
        {"nan", 0, 0.0},
        {"NAN(123)", 0, 0.0},
        // White space
        {"  2.5  ", 1, 2.5},
        {"\t-1e2\n", 1, -100.0},
        {"1 e3", 0, 1.0},
        {"1e 3", 0, 1.0},
        {"- 1", 0, 0.0},
        {"1.5\xA0", 0, 1.5},
        {"\xA0"
         "1.5",
         0, 0.0},
        {"1.5 x", 0, 1.5},
        {"12abc", 0, 12.0},
        // Empty, blank and garbage texts.
        {"", 0, 0.0},
        {"   ", 0, 0.0},
        {"abc", 0, 0.0},
        {"++1", 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        const auto run = RunOn<double>(ValidateDouble, c.text, 77.0);
        EXPECT_EQ(c.result, run.result);
        EXPECT_EQ(c.value, run.value);
        EXPECT_EQ(std::signbit(c.value), std::signbit(run.value));
        ExpectTextAfter(c.text, run, c.result);
    }
}

TEST(ValidateDouble, NegativeZeroKeepsItsSign) {
    const auto run = RunOn<double>(ValidateDouble, "-0.0", 77.0);
    EXPECT_EQ(1, run.result);
    EXPECT_EQ(0.0, run.value);
    EXPECT_TRUE(std::signbit(run.value));
}

TEST(ValidateDouble, ValuesNextToTheBoundariesReadBackExactly) {
    // Every finite double, written with 17 digits, is valid and reads back
    // as itself; the next ones outside show where the range ends.
    const double values[] = {DBL_MAX,
                             std::nextafter(DBL_MAX, 0.0),
                             DBL_MIN,
                             std::nextafter(DBL_MIN, 0.0),
                             std::numeric_limits<double>::denorm_min(),
                             1.0 / 3.0,
                             -123.456e-200};
    for (double v : values) {
        for (double signedValue : {v, -v}) {
            const std::string text = Text(signedValue);
            SCOPED_TRACE(text);
            const auto run = RunOn<double>(ValidateDouble, text, 77.0);
            EXPECT_EQ(1, run.result);
            EXPECT_EQ(signedValue, run.value);
        }
    }
}

// ---------------------------------------------------------------------------
// ValidateFloat

TEST(ValidateFloat, Cases) {
    const double aboveMax = std::nextafter(static_cast<double>(FLT_MAX), kInf);
    const double belowMin = std::nextafter(static_cast<double>(FLT_MIN), 0.0);
    const Case<float> cases[] = {
        {"0", 1, 0.0f},
        {"0.0", 1, 0.0f},
        {"1.5", 1, 1.5f},
        {"-2.5e3", 1, -2500.0f},
        {"0.1", 1, 0.1f},
        {"16777217", 1, 16777216.0f}, // rounded to the nearest four-byte real
        // Largest finite four-byte real, compared as an eight-byte real: a
        // number above it is rejected even when it would round down to it.
        {"3.4028234663852886e38", 1, FLT_MAX},
        {"-3.4028234663852886e38", 1, -FLT_MAX},
        {Text(aboveMax), 0, 0.0f},
        {"-" + Text(aboveMax), 0, 0.0f},
        {"3.4028235e38", 0, 0.0f},
        {"1e39", 0, 0.0f},
        {"-1e39", 0, 0.0f},
        {"1e309", 0, 0.0f},
        // Smallest normalised four-byte real; four-byte denormals are out of
        // range.
        {"1.1754943508222875e-38", 1, FLT_MIN},
        {"-1.1754943508222875e-38", 1, -FLT_MIN},
        {Text(belowMin), 0, 0.0f},
        {"1e-40", 0, 0.0f},
        {"1.4e-45", 0, 0.0f},
        {"1e-310", 0, 0.0f},
        {"1e-400", 0, 0.0f},
        // Whatever ValidateDouble rejects; the value is always 0 then.
        {"12abc", 0, 0.0f},
        {"1e", 0, 0.0f},
        {"inf", 0, 0.0f},
        {"0x1p3", 0, 0.0f},
        {"  2.5  ", 1, 2.5f},
        {"2.5 x", 0, 0.0f},
        {"", 0, 0.0f},
        {" \t ", 0, 0.0f},
        {"abc", 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        const auto run = RunOn<float>(ValidateFloat, c.text, 77.0f);
        EXPECT_EQ(c.result, run.result);
        EXPECT_EQ(c.value, run.value);
        EXPECT_EQ(std::signbit(c.value), std::signbit(run.value));
        ExpectTextAfter(c.text, run, c.result);
    }
}

TEST(ValidateFloat, NegativeZeroIsValid) {
    const auto run = RunOn<float>(ValidateFloat, "-0.0", 77.0f);
    EXPECT_EQ(1, run.result);
    EXPECT_EQ(0.0f, run.value);
    EXPECT_TRUE(std::signbit(run.value));
}

// A number that is valid as an eight-byte real but outside the four-byte
// range is rejected with the caller's text as it was: its trailing white
// space is not cut off.
TEST(ValidateFloat, RejectedNumberLeavesTheTextWhole) {
    for (const std::string text : {"1e39  ", "  1e-40\t", "-3.5e38 "}) {
        SCOPED_TRACE(text);
        const auto run = RunOn<float>(ValidateFloat, text, 77.0f);
        EXPECT_EQ(0, run.result);
        EXPECT_EQ(text, std::string(run.buffer.data()));
    }
}

// ---------------------------------------------------------------------------
// All four

// The caller's text after an accepted call ends directly behind the number;
// the leading white space stays.
TEST(AllValidators, CutTheTextBehindTheNumber) {
    const std::string text = "  12  ";
    const auto l = RunOn<LONG>(ValidateLong, text, 0);
    const auto u = RunOn<ULONG>(ValidateUnsignedLong, text, 0u);
    const auto d = RunOn<double>(ValidateDouble, text, 0.0);
    const auto f = RunOn<float>(ValidateFloat, text, 0.0f);
    EXPECT_EQ(1, l.result);
    EXPECT_EQ(1, u.result);
    EXPECT_EQ(1, d.result);
    EXPECT_EQ(1, f.result);
    EXPECT_STREQ("  12", l.buffer.data());
    EXPECT_STREQ("  12", u.buffer.data());
    EXPECT_STREQ("  12", d.buffer.data());
    EXPECT_STREQ("  12", f.buffer.data());
    EXPECT_EQ(12, l.value);
    EXPECT_EQ(12u, u.value);
    EXPECT_EQ(12.0, d.value);
    EXPECT_EQ(12.0f, f.value);
}

TEST(AllValidators, NullTextIsRejected) {
    LONG l = 5;
    ULONG u = 5;
    double d = 5;
    float f = 5;
    EXPECT_EQ(0, ValidateLong(nullptr, l));
    EXPECT_EQ(0, ValidateUnsignedLong(nullptr, u));
    EXPECT_EQ(0, ValidateDouble(nullptr, d));
    EXPECT_EQ(0, ValidateFloat(nullptr, f));
    EXPECT_EQ(0, l);
    EXPECT_EQ(0u, u);
    EXPECT_EQ(0.0, d);
    EXPECT_EQ(0.0f, f);
}

// A text that needs no cut is not written to at all, so that a number in
// memory the caller cannot write is checked as well.
TEST(AllValidators, TextEndingInTheNumberIsNotWritten) {
    std::string text = "42";
    const auto check = [&](auto validate, auto value) {
        EXPECT_EQ(1, validate(text.data(), value));
        EXPECT_EQ("42", text);
    };
    check(ValidateLong, LONG{});
    check(ValidateUnsignedLong, ULONG{});
    check(ValidateDouble, double{});
    check(ValidateFloat, float{});
}

// Long texts: white space, leading zeros, many digits in the mantissa and
// in the exponent.
TEST(AllValidators, VeryLongTexts) {
    const std::string blanks(1 << 20, ' ');
    const std::string zeros(100000, '0');
    const std::string nines(100000, '9');
    struct {
        std::string text;
        int longResult, unsignedResult, doubleResult, floatResult;
        double doubleValue;
    } cases[] = {
        {blanks + "5" + blanks, 1, 1, 1, 1, 5.0},
        {blanks, 0, 0, 0, 0, 0.0},
        {blanks + "5" + blanks + "x", 0, 0, 0, 0, 5.0},
        {zeros + "1", 1, 1, 1, 1, 1.0},
        {"-" + zeros + "1", 1, 1, 1, 1, -1.0},
        {nines, 0, 0, 0, 0, kInf},
        {"1" + std::string(308, '0'), 0, 0, 1, 0, 1e308},
        {"1" + std::string(309, '0'), 0, 0, 0, 0, kInf},
        {"0." + std::string(300, '0') + "1", 0, 0, 1, 0, 1e-301},
        {"0." + zeros + "1", 0, 0, 0, 0, 0.0},
        {"1." + zeros + "1", 0, 0, 1, 1, 1.0},
        {"1" + zeros + "e-100000", 0, 0, 1, 1, 1.0},
        {"1e" + std::string(50, '0') + "3", 0, 0, 1, 1, 1000.0},
        {"1e-" + std::string(50, '0') + "400", 0, 0, 0, 0, 0.0},
        {"0." + zeros, 0, 0, 1, 1, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text of " + std::to_string(c.text.size()) + " bytes starting \"" +
                     c.text.substr(0, 16) + "\"");
        const auto l = RunOn<LONG>(ValidateLong, c.text, 77);
        const auto u = RunOn<ULONG>(ValidateUnsignedLong, c.text, 77u);
        const auto d = RunOn<double>(ValidateDouble, c.text, 77.0);
        const auto f = RunOn<float>(ValidateFloat, c.text, 77.0f);
        EXPECT_EQ(c.longResult, l.result);
        EXPECT_EQ(c.unsignedResult, u.result);
        EXPECT_EQ(c.doubleResult, d.result);
        EXPECT_EQ(c.floatResult, f.result);
        EXPECT_EQ(c.doubleValue, d.value);
        ExpectTextAfter(c.text, l, c.longResult);
        ExpectTextAfter(c.text, u, c.unsignedResult);
        ExpectTextAfter(c.text, d, c.doubleResult);
        ExpectTextAfter(c.text, f, c.floatResult);
    }
}

TEST(AllValidators, RestoreTheCallersModuleState) {
    AFX_MODULE_STATE* before = AfxGetModuleState();
    ASSERT_NE(before, AfxGetStaticModuleState());
    for (std::string text : {"7", "7x", "", "1e39"}) {
        LONG l;
        ULONG u;
        double d;
        float f;
        ValidateLong(text.data(), l);
        EXPECT_EQ(before, AfxGetModuleState());
        ValidateUnsignedLong(text.data(), u);
        EXPECT_EQ(before, AfxGetModuleState());
        ValidateDouble(text.data(), d);
        EXPECT_EQ(before, AfxGetModuleState());
        ValidateFloat(text.data(), f);
        EXPECT_EQ(before, AfxGetModuleState());
    }
}

} // namespace
