// The reference type information component's date/time checker: which IEC
// 61131-3 literals it accepts, how it reports the others, and what its two
// narrowing arguments do.
#include "ITypeInfoComponent.h"
#include "refsymbol/IecDateTime.h"
#include "refsymbol/TypeInfoComponent.h"

#include "winplat/com.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>

using refsymbol::CheckIecLiteral;
using refsymbol::IECLIT_KIND;
using refsymbol::IECLIT_RANGE;
using refsymbol::IECLIT_SYNTAX;
using refsymbol::IECLIT_VALID;
using refsymbol::IecLiteralKind;

namespace {

// Outcome for a literal that must pass: the kind CheckIecLiteral must report alongside
// IECLIT_VALID.
struct Accepted {
    const char* text;
    IecLiteralKind kind;
};

// Compares both verdict and kind for each row, so a literal accepted as the wrong kind also fails
// the test.
void ExpectValid(const Accepted* begin, const Accepted* end) {
    for (const Accepted* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->text);
        const auto check = CheckIecLiteral(c->text);
        EXPECT_EQ(check.verdict, IECLIT_VALID);
        EXPECT_EQ(check.kind, c->kind);
    }
}

// A rejected literal and its expected verdict. text is a std::string so a row can hold an embedded
// zero byte.
struct Rejected {
    std::string text;
    LONG verdict;
};

// Compares the verdict alone; the kind reported for a rejected literal is not checked.
void ExpectRejected(const Rejected* begin, const Rejected* end) {
    for (const Rejected* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->text);
        EXPECT_EQ(CheckIecLiteral(c->text).verdict, c->verdict);
    }
}

constexpr auto kDuration = IecLiteralKind::Duration;
constexpr auto kDate = IecLiteralKind::Date;
constexpr auto kTod = IecLiteralKind::TimeOfDay;
constexpr auto kDt = IecLiteralKind::DateAndTime;

// Durations take T# or TIME# in any case and an optional sign. Units run from d down to ms in
// descending order, with optional underscores between them, and the last unit may carry a
// fraction. Only later units are held to their range, so the first may hold a number far beyond 32
// bits. Underscores may also split digits.
TEST(IecLiterals, ValidDurations) {
    const Accepted cases[] = {
        {"T#5s", kDuration},
        {"t#5S", kDuration},
        {"TIME#5s", kDuration},
        {"time#1h", kDuration},
        {"T#14ms", kDuration},
        {"T#14.7s", kDuration},
        {"TIME#-14.7s", kDuration},
        {"T#+5s", kDuration},
        {"T#-0s", kDuration},
        {"T#1d_2h_3m_4s_5ms", kDuration},
        {"T#1d2h3m4s5ms", kDuration},
        {"T#1D_2H3M", kDuration}, // underscores are optional per unit
        {"T#1d_5s", kDuration},   // units may be left out in between
        {"T#5d14h12m18s3.5ms", kDuration},
        // the first unit may exceed its range
        {"T#25h_15m", kDuration},
        {"T#90m", kDuration},
        {"T#1500ms", kDuration},
        {"T#100d", kDuration},
        {"T#"
         "99999999999999999999999999s",
         kDuration},
        // a fraction on the last unit
        {"T#1.5h", kDuration},
        {"T#1m_2.25s", kDuration},
        {"T#1h_59.99m", kDuration},
        {"T#1s_999.9ms", kDuration},
        // underscores between digits
        {"T#1_000ms", kDuration},
        {"T#1_0.2_5s", kDuration},
        {"T#007s", kDuration},
        {"T#23h_59m_59s_999ms", kDuration},
    };
    ExpectValid(std::begin(cases), std::end(cases));
}

// Anything outside that grammar is a syntax error. That includes white space, a zero byte,
// microseconds, long-duration prefixes, a second sign, and an underscore not between digits or
// components. A later unit past its range (24 h, 60 m, 60 s, 1000 ms) is a range error. When both
// faults occur, the syntax error is reported.
TEST(IecLiterals, InvalidDurations) {
    const Rejected cases[] = {
        {"T#", IECLIT_SYNTAX},
        {"T#-", IECLIT_SYNTAX},
        {"T#5", IECLIT_SYNTAX}, // a number without unit
        {"T#s", IECLIT_SYNTAX}, // a unit without number
        {"T#5x", IECLIT_SYNTAX},
        {"T#5us", IECLIT_SYNTAX}, // microseconds do not fit milliseconds
        {"T#5ns", IECLIT_SYNTAX},
        {"LT#5s", IECLIT_SYNTAX}, // long durations are not asked for
        {"LTIME#5s", IECLIT_SYNTAX},
        {"T#2s_1m", IECLIT_SYNTAX}, // units out of order
        {"T#1ms_1s", IECLIT_SYNTAX},
        {"T#1h_1h", IECLIT_SYNTAX},    // twice
        {"T#1.5h_30m", IECLIT_SYNTAX}, // a fraction only on the last unit
        {"T#1.s", IECLIT_SYNTAX},
        {"T#.5s", IECLIT_SYNTAX},
        {"T#1,5s", IECLIT_SYNTAX},
        {"T#1h_", IECLIT_SYNTAX}, // '_' only between components
        {"T#1h__2m", IECLIT_SYNTAX},
        {"T#_1h", IECLIT_SYNTAX},
        {"T#1_h", IECLIT_SYNTAX},
        {"T#1__0s", IECLIT_SYNTAX},
        {"T#10_s", IECLIT_SYNTAX},
        {"T#--5s", IECLIT_SYNTAX},
        {"T#-+5s", IECLIT_SYNTAX},
        {"T#5-s", IECLIT_SYNTAX},
        {"T#1h-5m", IECLIT_SYNTAX}, // a sign only at the start
        {"T#5s ", IECLIT_SYNTAX},   // no white space anywhere
        {" T#5s", IECLIT_SYNTAX},
        {"T# 5s", IECLIT_SYNTAX},
        {"T#5 s", IECLIT_SYNTAX},
        {"T #5s", IECLIT_SYNTAX},
        {"5s", IECLIT_SYNTAX},
        {"#5s", IECLIT_SYNTAX},
        {"T##5s", IECLIT_SYNTAX},
        {"TI#5s", IECLIT_SYNTAX},
        {std::string("T#5s\0", 5), IECLIT_SYNTAX},
        // later components within their unit
        {"T#1d_24h", IECLIT_RANGE},
        {"T#1h_60m", IECLIT_RANGE},
        {"T#1m_60s", IECLIT_RANGE},
        {"T#1s_1000ms", IECLIT_RANGE},
        {"T#1h_60.5m", IECLIT_RANGE},
        {"T#1h_99999999999999999999999m", IECLIT_RANGE},
        // a syntax fault outweighs a range fault
        {"T#1h_60m_x", IECLIT_SYNTAX},
    };
    ExpectRejected(std::begin(cases), std::end(cases));
}

// Dates are year-month-day with one or more digits per field, leading zeros allowed, for years 1
// to 9999. A time of day needs hours, minutes and seconds, with an optional fraction. The combined
// form joins the two with a hyphen. Prefixes are case-insensitive, and underscores may split
// digits.
TEST(IecLiterals, ValidDatesTimesOfDayAndDatesWithTimes) {
    const Accepted cases[] = {
        {"D#2024-02-29", kDate},
        {"DATE#1984-06-25", kDate},
        {"date#2010-09-22", kDate},
        {"d#2024-1-9", kDate},
        {"D#2_024-01-01", kDate},
        {"D#0001-01-01", kDate},
        {"D#9999-12-31", kDate},
        {"D#02024-002-009", kDate},
        {"TOD#00:00:00", kTod},
        {"TOD#23:59:59", kTod},
        {"TOD#23:59:59.999", kTod},
        {"TIME_OF_DAY#15:36:30.123", kTod},
        {"tod#1:2:3", kTod},
        {"Time_Of_Day#12:00:00.5_5", kTod},
        {"DT#2024-02-29-23:59:59.999", kDt},
        {"DATE_AND_TIME#1984-06-25-15:36:55.360227400", kDt},
        {"dt#1-1-1-0:0:0", kDt},
    };
    ExpectValid(std::begin(cases), std::end(cases));
}

// Missing fields, other separators, signs, trailing characters and long forms are syntax errors. A
// field with the right shape but outside its calendar or clock range is a range error. A literal
// with a syntax fault as well gets the syntax verdict, as the last row without seconds shows.
TEST(IecLiterals, InvalidDatesTimesOfDayAndDatesWithTimes) {
    const Rejected cases[] = {
        {"D#2024-02", IECLIT_SYNTAX},
        {"D#2024/02/01", IECLIT_SYNTAX},
        {"D#2024-02-01-", IECLIT_SYNTAX},
        {"D#-2024-01-01", IECLIT_SYNTAX},
        {"D#2024-01-01_", IECLIT_SYNTAX},
        {"D#_2024-01-01", IECLIT_SYNTAX},
        {"D#2024-01-01 ", IECLIT_SYNTAX},
        {"D#24-1-1x", IECLIT_SYNTAX},
        {"DATE#", IECLIT_SYNTAX},
        {"2024-01-01", IECLIT_SYNTAX},
        {"TOD#12:00", IECLIT_SYNTAX}, // seconds are required
        {"TOD#12:00:00.", IECLIT_SYNTAX},
        {"TOD#12:00:00Z", IECLIT_SYNTAX},
        {"TOD#12:00:00-", IECLIT_SYNTAX},
        {"TOD#12.5:00:00", IECLIT_SYNTAX},
        {"TOD#-1:00:00", IECLIT_SYNTAX},
        {"DT#2024-01-01", IECLIT_SYNTAX},
        {"DT#2024-01-01 12:00:00", IECLIT_SYNTAX},
        {"DT#2024-01-01T12:00:00", IECLIT_SYNTAX},
        {"DATE_AND_TIME#", IECLIT_SYNTAX},
        {"LDT#2024-01-01-12:00:00", IECLIT_SYNTAX},
        {"LTOD#12:00:00", IECLIT_SYNTAX},
        {"D#0000-01-01", IECLIT_RANGE},
        {"D#10000-01-01", IECLIT_RANGE},
        {"D#2024-00-10", IECLIT_RANGE},
        {"D#2024-13-01", IECLIT_RANGE},
        {"D#2024-01-00", IECLIT_RANGE},
        {"TOD#24:00:00", IECLIT_RANGE}, // the end of the day is no time of day
        {"TOD#23:60:00", IECLIT_RANGE},
        {"TOD#23:59:60", IECLIT_RANGE}, // no leap seconds
        {"TOD#23:59:60.5", IECLIT_RANGE},
        {"DT#2023-02-29-12:00:00", IECLIT_RANGE},
        {"DT#2024-02-29-24:00:00", IECLIT_RANGE},
        {"DT#2024-13-01-12:00", IECLIT_SYNTAX},
    };
    ExpectRejected(std::begin(cases), std::end(cases));
}

// Tests the Gregorian rule through February 29: years divisible by 4 are leap years unless
// divisible by 100 but not by 400, so 1700, 1800, 1900 and 2100 are not. February 28 is valid and
// February 30 a range error in every year. %04d pads small years, so year 4 becomes
// "D#0004-02-29".
TEST(IecLiterals, LeapYears) {
    const struct {
        int year;
        bool leap;
    } cases[] = {
        {1600, true},  {1700, false}, {1800, false}, {1900, false}, {1996, true},
        {2000, true},  {2001, false}, {2004, true},  {2023, false}, {2024, true},
        {2100, false}, {2400, true},  {4, true},     {1, false},    {9996, true},
    };
    for (const auto& c : cases) {
        char text[32];
        std::snprintf(text, sizeof text, "D#%04d-02-29", c.year);
        SCOPED_TRACE(text);
        EXPECT_EQ(CheckIecLiteral(text).verdict, c.leap ? IECLIT_VALID : IECLIT_RANGE);
        std::snprintf(text, sizeof text, "D#%04d-02-28", c.year);
        EXPECT_EQ(CheckIecLiteral(text).verdict, IECLIT_VALID);
        std::snprintf(text, sizeof text, "D#%04d-02-30", c.year);
        EXPECT_EQ(CheckIecLiteral(text).verdict, IECLIT_RANGE);
    }
}

TEST(IecLiterals, MonthLengths) {
    // Days per month in a common year; February gains one day in 2024, the only leap year tried.
    const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int year : {2023, 2024}) {
        for (int month = 1; month <= 12; ++month) {
            const int last = days[month - 1] + (month == 2 && year == 2024 ? 1 : 0);
            char text[48];
            std::snprintf(text, sizeof text, "D#%d-%02d-%02d", year, month, last);
            SCOPED_TRACE(text);
            EXPECT_EQ(CheckIecLiteral(text).verdict, IECLIT_VALID);
            // Uses the combined form with midnight, so the day after each month's end must also
            // fail inside a date and time, as in DT#2023-04-31-00:00:00.
            std::snprintf(text, sizeof text, "DT#%d-%02d-%02d-00:00:00", year, month, last + 1);
            EXPECT_EQ(CheckIecLiteral(text).verdict, IECLIT_RANGE) << text;
        }
    }
}

// Type names map to kinds regardless of case but must match whole. TOD and DT count, while "T",
// the empty name and a trailing space give None.
TEST(IecLiterals, TypeNames) {
    const struct {
        const char* name;
        IecLiteralKind kind;
    } cases[] = {
        {"TIME", kDuration},
        {"time", kDuration},
        {"DATE", kDate},
        {"TIME_OF_DAY", kTod},
        {"TOD", kTod},
        {"DATE_AND_TIME", kDt},
        {"dt", kDt},
        {"T", IecLiteralKind::None},
        {"", IecLiteralKind::None},
        {"BOOL", IecLiteralKind::None},
        {"TIME ", IecLiteralKind::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refsymbol::IecKindOfTypeName(c.name), c.kind) << c.name;
}

// ---------------------------------------------------------------------------
// The interface, as the library reaches it through the class registry.

class DateTimeInterface : public ::testing::Test {
protected:
    // Creates the checker the way the library does, through CoCreateInstance under
    // CLSID_TypeInfoComponent. ReleaseAndGetVoidAddress lets the call store the new interface in
    // checker_.
    void SetUp() override {
        ASSERT_EQ(refsymbol::RegisterTypeInfoComponent(&cookie_), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_TypeInfoComponent, nullptr, TYPEINFO_DATETIME_CLSCTX,
                                   IID_ITypeInfoDateTime, checker_.ReleaseAndGetVoidAddress()),
                  S_OK);
    }
    // checker_ is reset first, so the count of live components can reach zero before it is
    // checked. Revoking then removes the registration.
    void TearDown() override {
        checker_.Reset();
        EXPECT_EQ(refsymbol::TypeInfoComponentsAlive(), 0);
        refsymbol::RevokeTypeInfoComponent(cookie_);
    }

    DWORD cookie_ = 0;
    winplat::ComPtr<ITypeInfoDateTime> checker_;
};

// Code 30 with an empty or null name lets any kind through and reports the literal's own verdict.
// Code 18 allows durations, 19 dates, and 21 allows DT while 20 does not. A name such as TIME or
// tod narrows the same way. A literal of another kind gets IECLIT_KIND, but a range error is
// reported first. A name and code that disagree, a name of no date or time type, or the codes 7
// and 0 return E_INVALIDARG and still write IECLIT_SYNTAX.
TEST_F(DateTimeInterface, NameAndTypeCodeNarrowTheKinds) {
    const struct {
        const char* name; // null: no name
        LONG spec;
        const char* text;
        HRESULT hr;
        LONG result;
    } cases[] = {
        // what the library passes: any kind
        {"", 30, "T#5s", S_OK, IECLIT_VALID},
        {"", 30, "D#2024-02-29", S_OK, IECLIT_VALID},
        {"", 30, "TOD#12:00:00", S_OK, IECLIT_VALID},
        {"", 30, "DT#2024-02-29-12:00:00", S_OK, IECLIT_VALID},
        {nullptr, 30, "T#5s", S_OK, IECLIT_VALID},
        {"", 30, "D#2023-02-29", S_OK, IECLIT_RANGE},
        {"", 30, "heute", S_OK, IECLIT_SYNTAX},
        // a type code of one kind
        {"", 18, "T#5s", S_OK, IECLIT_VALID},
        {"", 18, "D#2024-01-01", S_OK, IECLIT_KIND},
        {"", 19, "D#2024-01-01", S_OK, IECLIT_VALID},
        {"", 20, "DT#2024-01-01-00:00:00", S_OK, IECLIT_KIND},
        {"", 21, "DT#2024-01-01-00:00:00", S_OK, IECLIT_VALID},
        {"", 19, "D#2024-13-01", S_OK, IECLIT_RANGE}, // range before kind
        // a type name
        {"TIME", 30, "T#5s", S_OK, IECLIT_VALID},
        {"TIME", 30, "TOD#12:00:00", S_OK, IECLIT_KIND},
        {"tod", 30, "TOD#12:00:00", S_OK, IECLIT_VALID},
        {"DATE_AND_TIME", 21, "DT#2024-01-01-00:00:00", S_OK, IECLIT_VALID},
        // arguments that make no sense
        {"DATE", 18, "D#2024-01-01", E_INVALIDARG, IECLIT_SYNTAX},
        {"BOOL", 30, "T#5s", E_INVALIDARG, IECLIT_SYNTAX},
        {"", 7, "T#5s", E_INVALIDARG, IECLIT_SYNTAX},
        {"", 0, "T#5s", E_INVALIDARG, IECLIT_SYNTAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.name ? c.name : "<null>") << " " << c.spec << " " << c.text);
        // Preset to 77 so the comparison catches a row whose call leaves result unwritten.
        LONG result = 77;
        EXPECT_EQ(checker_->CheckDateTime(c.name, c.text, c.spec, &result), c.hr);
        EXPECT_EQ(result, c.result);
    }
}

// A null text or a null result pointer makes the call return E_POINTER.
TEST_F(DateTimeInterface, MissingPointersAreRefused) {
    LONG result = 77;
    EXPECT_EQ(checker_->CheckDateTime("", nullptr, 30, &result), E_POINTER);
    EXPECT_EQ(checker_->CheckDateTime("", "T#5s", 30, nullptr), E_POINTER);
}

// The date/time checker also answers ITypeInfoComponent and reports 4 bytes for ES_TOD. Asking
// that interface for ITypeInfoDateTime again returns the very pointer held in checker_.
TEST_F(DateTimeInterface, TheSameObjectAnswersBothInterfaces) {
    winplat::ComPtr<ITypeInfoComponent> sizes;
    ASSERT_EQ(checker_.As(sizes), S_OK);
    ESTypeSpec spec = ES_TOD;
    LONG size = 0;
    LONG status = 0;
    EXPECT_EQ(sizes->GetMemSizeForType(GUID_NULL, 1, &spec, &size, &status), S_OK);
    EXPECT_EQ(size, 4);
    winplat::ComPtr<ITypeInfoDateTime> back;
    ASSERT_EQ(sizes.As(back), S_OK);
    EXPECT_EQ(back.Get(), checker_.Get());
}

} // namespace
