// Value syntax checks: binary, hexadecimal and decimal input by type,
// durations, date and time literals through the type information
// component, and strings against the server's maximum length.
#include "value_test_support.h"

#include "ITypeInfoComponent.h"
#include "refsymbol/ReferenceSymbolServer.h"
#include "refsymbol/TypeInfoComponent.h"

#include "winplat/com.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using refsymbol::ReferenceSymbolServer;
using refsymbol::ServerSymbol;
using valtest::HostTexts;
using valtest::Repeat;
using valtest::ValueSymbol;

namespace {

// One row of a syntax table. typ names the type the fresh symbol is built with. value is a
// std::string so a row can carry embedded zero bytes. expected is what CheckValueSyntax must
// return: 1 for accepted and 0 for rejected.
struct CheckCase {
    const char* typ;
    std::string value;
    int expected;
};

class ValueCheck : public HostTexts {
protected:
    // Runs each row against its own ValueSymbol, so no state carries over between rows. It always
    // passes a null server, so string lengths are never checked here. The trace names the type,
    // value and format of a failing row.
    void Expect(const CString& format, const std::vector<CheckCase>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.typ) + " '" + c.value + "' in '" + format.str() + "'");
            ValueSymbol s(c.typ);
            EXPECT_EQ(s.CheckValueSyntax(CString(c.value), format, nullptr), c.expected);
        }
    }
};

// An untyped symbol rejects even the empty value in every format, while a typed one, even of the
// unknown type "X", accepts the empty value in each of the six formats, the empty format included.
TEST_F(ValueCheck, WithoutTypeNothingIsValidAndAnEmptyValueAlwaysIs) {
    ValueSymbol untyped;
    for (const CString& format : {BIN(), DEZ(), HEX(), TEXT(), BOOLF(), CString()}) {
        SCOPED_TRACE(format.str());
        // An untyped symbol rejects "1" even in TEXT and BOOLF, which accept anything from a typed
        // symbol.
        EXPECT_EQ(untyped.CheckValueSyntax("1", format, nullptr), 0);
        EXPECT_EQ(untyped.CheckValueSyntax("", format, nullptr), 0);
        for (const char* typ : {"BOOL", "BYTE", "INT", "REAL", "TIME", "DATE", "STRING", "X"}) {
            ValueSymbol s(typ);
            EXPECT_EQ(s.CheckValueSyntax("", format, nullptr), 1) << typ;
        }
    }
}

// TEXT and BOOLF decide before any type rule: every type, known or not, accepts arbitrary text
// that contains a control character.
TEST_F(ValueCheck, ListedFormatsAcceptAnyInput) {
    for (const char* typ : {"BOOL", "BYTE", "DINT", "REAL", "TIME", "DATE", "STRING", "MeinTyp"})
        for (const CString& format : {TEXT(), BOOLF()}) {
            SCOPED_TRACE(std::string(typ) + " " + format.str());
            ValueSymbol s(typ);
            EXPECT_EQ(s.CheckValueSyntax("irgendwas \x01", format, nullptr), 1);
        }
}

// Binary digit counts are capped by type width: 8 for BOOL and the 8-bit types, 16 for the 16-bit
// ones and 32 for the 32-bit ones. There is no cap for the 64-bit types, REAL or TIME. Only 0 and
// 1 are allowed, with no prefix, sign or surrounding space. The 2 in "1012" fails it for STRING
// too. The last row puts a zero byte between two ones, three characters in all, and must fail.
TEST_F(ValueCheck, Binary) {
    Expect(BIN(), {
                      {"BYTE", "11111111", 1},
                      {"BYTE", "111111111", 0},
                      {"BYTE", "2", 0},
                      {"BYTE", "0b1", 0},
                      {"BYTE", " 1", 0},
                      {"BYTE", "1 ", 0},
                      {"BYTE", "-1", 0},
                      {"BYTE", "+1", 0},
                      {"BOOL", "00000001", 1},
                      {"BOOL", "000000001", 0},
                      {"SINT", Repeat('1', 8), 1},
                      {"USINT", Repeat('0', 9), 0},
                      {"WORD", Repeat('1', 16), 1},
                      {"INT", Repeat('1', 17), 0},
                      {"UINT", Repeat('0', 16), 1},
                      {"DWORD", Repeat('1', 32), 1},
                      {"DINT", Repeat('1', 33), 0},
                      {"UDINT", Repeat('1', 32), 1},
                      // no limit for the 64-bit and all other types
                      {"LWORD", Repeat('1', 64), 1},
                      {"LINT", Repeat('1', 100), 1},
                      {"ULINT", Repeat('1', 65), 1},
                      {"REAL", "101", 1},
                      {"TIME", Repeat('0', 40), 1},
                      {"STRING", "1012", 0},
                      {"INT",
                       std::string("1\0"
                                   "1",
                                   3),
                       0},
                  });
}

// Hexadecimal follows the same pattern with two, four and eight digits for the 8-, 16- and 32-bit
// types, and no cap for 64-bit types or REAL. Digits may be upper or lower case. A 0x prefix, a
// sign or a leading space is refused. The 'g' fails "abcdefg" for STRING just as it fails "g" for
// BYTE.
TEST_F(ValueCheck, Hexadecimal) {
    Expect(HEX(), {
                      {"BYTE", "FF", 1},
                      {"BYTE", "ff", 1},
                      {"BYTE", "aB", 1},
                      {"BYTE", "100", 0},
                      {"BYTE", "0x1", 0},
                      {"BYTE", "g", 0},
                      {"BYTE", " ff", 0},
                      {"BYTE", "+f", 0},
                      {"BOOL", "01", 1},
                      {"SINT", "80", 1},
                      {"USINT", "fff", 0},
                      {"WORD", "ffff", 1},
                      {"INT", "10000", 0},
                      {"UINT", "0000", 1},
                      {"DWORD", "deadbeef", 1},
                      {"DINT", "123456789", 0},
                      {"UDINT", "FFFFFFFF", 1},
                      {"LWORD", Repeat('f', 16), 1},
                      {"LINT", Repeat('f', 40), 1},
                      {"REAL", "3f800000", 1},
                      {"STRING", "abcdefg", 0},
                  });
}

// Decimal values are range-checked per type. Unsigned 32-bit parsing wraps, so "-1" becomes
// 4294967295: that fits DWORD but not BYTE. The 64-bit types share the 32-bit limits, 4294967295
// unsigned and 2147483647 signed. REAL must fit a float, so 1e39, above its largest finite value,
// fails, and 1e-40 is refused too while 0.0 passes. LREAL takes 1e39 but not 1e309, beyond a
// double.
TEST_F(ValueCheck, DecimalRangesByType) {
    Expect(DEZ(), {
                      // unsigned 8 and 16 bit
                      {"BYTE", "255", 1},
                      {"BYTE", "256", 0},
                      {"BYTE", "0", 1},
                      {"BYTE", "-1", 0}, // wraps to 4294967295
                      {"USINT", "255", 1},
                      {"USINT", "300", 0},
                      {"WORD", "65535", 1},
                      {"WORD", "65536", 0},
                      {"UINT", "65535", 1},
                      {"UINT", "70000", 0},
                      // unsigned 32 bit: the validator accepts a sign and wraps
                      {"DWORD", "-1", 1},
                      {"DWORD", "4294967295", 1},
                      {"DWORD", "4294967296", 0},
                      {"UDINT", "4294967295", 1},
                      {"UDINT", "+7", 1},
                      // 64-bit types are validated in 32 bits
                      {"LWORD", "4294967295", 1},
                      {"LWORD", "4294967296", 0},
                      {"ULINT", "4294967296", 0},
                      {"LINT", "2147483647", 1},
                      {"LINT", "2147483648", 0},
                      // signed
                      {"SINT", "-128", 1},
                      {"SINT", "-129", 0},
                      {"SINT", "127", 1},
                      {"SINT", "128", 0},
                      {"INT", "-32768", 1},
                      {"INT", "-32769", 0},
                      {"INT", "32767", 1},
                      {"INT", "32768", 0},
                      {"DINT", "2147483647", 1},
                      {"DINT", "2147483648", 0},
                      {"DINT", "-2147483648", 1},
                      {"DINT", "-2147483649", 0},
                      // reals
                      {"INT", "1e3", 0},
                      {"REAL", "1e3", 1},
                      {"REAL", "-1.5", 1},
                      {"REAL", "1e39", 0},
                      {"LREAL", "1e39", 1},
                      {"REAL", "1e-40", 0},
                      {"REAL", "0.0", 1},
                      {"LREAL", "1e309", 0},
                      {"REAL", "abc", 0},
                  });
}

// Decimal input may carry white space on either side, but not inside it, not as the whole value,
// and not next to foreign characters. An embedded zero byte fails the value even when the
// characters before it, "12" or "1", would pass on their own.
TEST_F(ValueCheck, DecimalWhiteSpaceAndForeignCharacters) {
    Expect(DEZ(), {
                      {"INT", "  12  ", 1},
                      {"INT", "12\t\r\n", 1},
                      {"INT", "12 a", 0},
                      {"INT", "12a", 0},
                      {"INT", "   ", 0},
                      {"INT", "0x10", 0},
                      {"INT", "1 2", 0},
                      {"REAL", " 1.5 ", 1},
                      // a zero byte would hide what follows it
                      {"INT",
                       std::string("12\0"
                                   "abc",
                                   6),
                       0},
                      {"REAL", std::string("1\0", 2), 0},
                  });
    // The caller's value keeps its white space.
    ValueSymbol s("INT");
    // Checked outside the table so the caller's own object can be compared afterwards: the
    // trimming that lets "  12  " pass must not change it.
    const CString value("  12  ");
    EXPECT_EQ(s.CheckValueSyntax(value, DEZ(), nullptr), 1);
    EXPECT_EQ(value, "  12  ");
}

// DEZ rejects every type without a numeric decimal form. This covers BOOL for both 0 and 1, TIME,
// DATE, STRING, VOID, SYSADDR and unknown types.
TEST_F(ValueCheck, DecimalInputIsRejectedForTypesWithoutDecimalForm) {
    Expect(DEZ(), {
                      {"BOOL", "1", 0},
                      {"BOOL", "0", 0},
                      {"VOID", "0", 0},
                      {"TIME", "5", 0},
                      {"DATE", "1", 0},
                      {"STRING", "1", 0},
                      {"SYSADDR", "1", 0},
                      {"MeinTyp", "1", 0},
                  });
}

// Types that are neither durations, dates nor strings accept anything in a
// format other than the five.
TEST_F(ValueCheck, OtherFormatsAcceptOtherTypes) {
    // Both a default-constructed CString and an arbitrary name such as "Oktal" count as other
    // formats. "1,5" passing for REAL shows that no number parsing happens in them.
    for (const CString& format : {CString(), CString("Oktal")})
        Expect(format, {
                           {"INT", "abc", 1},
                           {"BOOL", "vielleicht", 1},
                           {"REAL", "1,5", 1},
                           {"STRING", Repeat('x', 1000), 1}, // no server
                       });
}

// ---------------------------------------------------------------------------
// Durations, with no type information component registered: the date/time
// check passes, so the duration rules alone decide.

TEST_F(ValueCheck, DurationRules) {
    // Durations are limited to 4294967295 ms, the largest 32-bit unsigned value. 49 days are
    // 4233600000 ms, 17 hours add 61200000, 2 minutes 120000, 47 seconds 47000, and 295 ms reach
    // exactly 4294967295. So one more millisecond, second, minute or hour fails, and 50 days alone
    // (4320000000) fails too. Each unit also has its own ceiling: 23 H, 59 M, 59 S, 999 MS. Unit
    // letters may be either case. Where underscores may stand is pinned down row by row.
    Expect("", {
                   {"TIME", "T#49D_17H_2M_47S_295MS", 1},
                   {"TIME", "T#49D_17H_2M_47S_296MS", 0},
                   {"TIME", "T#49d17h2m47s295ms", 1},
                   {"TIME", "T#49D_17H_2M_48S", 0},
                   {"TIME", "T#49D_17H_3M", 0},
                   {"TIME", "T#49D_18H", 0},
                   {"TIME", "T#49D", 1},
                   {"TIME", "T#50D", 0},
                   {"TIME", "t#5s", 1},
                   {"TIME", "T#1D2H", 1},
                   {"TIME", "T#1D_2H", 1},
                   {"TIME", "T#1D_2H3M", 0}, // underscores, and a digit right after H
                   {"TIME", "T#1D2H_3M", 0},
                   {"TIME", "T#", 1},
                   {"TIME", "T#24H", 0},
                   {"TIME", "T#23H", 1},
                   {"TIME", "T#60M", 0},
                   {"TIME", "T#60S", 0},
                   {"TIME", "T#59S", 1},
                   {"TIME", "T#1000MS", 0},
                   {"TIME", "T#999ms", 1},
                   {"TIME", "T#5", 1},      // a number without unit sets nothing
                   {"TIME", "T#S", 1},      // nor does a unit without number
                   {"TIME", "T#5S_1D", 1},  // units in any order
                   {"TIME", "T#5S_7S", 1},  // the later one counts
                   {"TIME", "T#70S_5S", 1}, // ... even when the earlier was too big
                   {"TIME", "T#5S_70S", 0},
                   {"TIME", "T#1MS_2S", 0}, // the '_' after MS is not skipped
                   {"TIME", "T#1MS2S", 1},
                   {"TIME", "T#5H_3", 1},
                   {"TIME", "T#5D_", 1},
                   // not in the character set
                   {"TIME", "T#-5s", 0},
                   {"TIME", "T#1.5s", 0},
                   {"TIME", "T#5s ", 0},
                   {"TIME", "TIME#5s", 0},
                   {"TIME", "T#5us", 0},
                   // not beginning with T#
                   {"TIME", "5s", 0},
                   {"TIME", "#T5s", 0},
                   {"TIME", "TT#5s", 0},
               });
}

// Digit runs too long for 32 bits must not wrap round to a small number.
TEST_F(ValueCheck, DurationNumbersDoNotWrap) {
    // Digit runs must be read without wrapping at 32 bits. 4294967296 days is 2^32 and would wrap
    // to 0 days, and 4294967345 seconds would wrap to 49 seconds; either would pass on its own.
    // Sixty nines must fail, while sixty zeros before a 5 still give 5 seconds.
    Expect("", {
                   {"TIME", "T#4294967296D", 0},  // 2^32 days
                   {"TIME", "T#4294967345S", 0},  // 2^32 + 49 seconds
                   {"TIME", "T#4294967296MS", 0}, // 2^32 ms
                   {"TIME", "T#" + Repeat('9', 60) + "H", 0},
                   {"TIME", "T#" + Repeat('0', 60) + "5S", 1}, // leading zeros are fine
               });
}

// ---------------------------------------------------------------------------
// Date and time literals through the registered reference component.

class DateTimeCheck : public ValueCheck {
protected:
    // Registers the reference type information component. The assertion stops the test if
    // registration fails, so no check runs without the checker.
    void SetUp() override {
        ValueCheck::SetUp();
        ASSERT_EQ(refsymbol::RegisterTypeInfoComponent(&cookie_), S_OK);
    }
    // Revoking with the cookie from SetUp keeps the registration out of later tests, such as
    // WithoutAnyComponentDatesPass, which need no component registered.
    void TearDown() override { EXPECT_EQ(refsymbol::RevokeTypeInfoComponent(cookie_), S_OK); }

    // Registration cookie; zero until SetUp stores the one it gets.
    DWORD cookie_ = 0;
};

// With the checker present, a duration must pass both the checker and the 32-bit duration rules.
// The checker refuses empty, unit-less, reordered, repeated and underscore-ended literals. The
// duration rules refuse 24 hours, 1500 ms as a single unit, and anything past 4294967295 ms.
TEST_F(DateTimeCheck, DurationsMustSatisfyTheCheckerAndTheDurationRules) {
    Expect("", {
                   {"TIME", "T#5s", 1},
                   {"TIME", "T#1D2H", 1},
                   {"TIME", "T#1d_2h_3m_4s_5ms", 1},
                   {"TIME", "T#49D_17H_2M_47S_295MS", 1},
                   // the checker rejects these, the duration rules would not
                   {"TIME", "T#", 0},
                   {"TIME", "T#5", 0},
                   {"TIME", "T#5S_1D", 0},
                   {"TIME", "T#5D_", 0},
                   {"TIME", "T#5S_7S", 0},
                   // the checker accepts these, the duration rules do not
                   {"TIME", "T#24H", 0},
                   {"TIME", "T#1500ms", 0},
                   {"TIME", "T#49D_17H_2M_47S_296MS", 0},
               });
}

// Dates follow the Gregorian leap rule (2000 is a leap year, 1900 is not) and need a D# or DATE#
// prefix. A time of day needs seconds and stops before 24:00:00. The last two rows pass because
// the checker is asked whether the text is any date or time literal, not one of the symbol's own
// type.
TEST_F(DateTimeCheck, DatesAndTimesOfDay) {
    Expect("", {
                   {"DATE", "D#2024-02-29", 1},
                   {"DATE", "D#2023-02-29", 0},
                   {"DATE", "D#1900-02-29", 0},
                   {"DATE", "D#2000-02-29", 1},
                   {"DATE", "DATE#2024-04-31", 0},
                   {"DATE", "2024-01-01", 0},
                   {"TOD", "TOD#23:59:59.999", 1},
                   {"TOD", "TOD#24:00:00", 0},
                   {"TOD", "TIME_OF_DAY#12:00", 0},
                   {"DT", "DT#2024-02-29-12:30:00", 1},
                   {"DT", "DT#2024-02-30-12:30:00", 0},
                   // the checker is asked for any date or time type
                   {"DATE", "TOD#12:00:00", 1},
                   {"TOD", "T#5s", 1},
               });
    // Decimal input is never a date.
    ValueSymbol date("DATE");
    // Returns 0 before any date rule matters: DEZ refuses DATE as it refuses all decimal input for
    // the type, even with a checker registered.
    EXPECT_EQ(date.CheckValueSyntax("D#2024-02-29", DEZ(), nullptr), 0);
}

// One new component instance is made for each TIME or DATE check that reaches the checker, whether
// the value passes or not. None is made for a duration failing the character set or for an INT.
// TypeInfoComponentsAlive being zero shows each instance was released.
TEST_F(DateTimeCheck, EachCheckCreatesAndReleasesOneComponent) {
    // A baseline, because the counter runs on across tests; only differences from it are compared.
    const LONG before = refsymbol::TypeInfoComponentsCreated();
    ValueSymbol time("TIME");
    ValueSymbol date("DATE");
    EXPECT_EQ(time.CheckValueSyntax("T#5s", "", nullptr), 1);
    EXPECT_EQ(date.CheckValueSyntax("D#2024-01-01", "", nullptr), 1);
    EXPECT_EQ(date.CheckValueSyntax("kein Datum", "", nullptr), 0);
    // Three checks, three instances: the valid TIME, the valid DATE and the rejected DATE each
    // created one.
    EXPECT_EQ(refsymbol::TypeInfoComponentsCreated() - before, 3);
    // A duration with foreign characters is rejected before the checker is
    // asked; other types never ask it.
    EXPECT_EQ(time.CheckValueSyntax("T#5s!", "", nullptr), 0);
    ValueSymbol number("INT");
    EXPECT_EQ(number.CheckValueSyntax("12", "", nullptr), 1);
    EXPECT_EQ(refsymbol::TypeInfoComponentsCreated() - before, 3);
    EXPECT_EQ(refsymbol::TypeInfoComponentsAlive(), 0);
}

// ---------------------------------------------------------------------------
// Date and time checks against stand-in components registered by the test.

// What the stand-in checker saw and what it answers.
struct CheckerScript {
    // HRESULT that CheckDateTime returns.
    HRESULT hr = S_OK;
    // When false, the checker leaves *result as the caller set it.
    bool setResult = true;
    // Written to *result when setResult is true.
    LONG result = 0;
    // Number of CheckDateTime calls since the last reset.
    int calls = 0;
    // Type name the checker received, or "<null>" for a null pointer, so an empty name can be told
    // apart from a missing one.
    std::string typeName;
    // Text the checker received, with the same "<null>" mapping.
    std::string text;
    // Stays -1 until a call stores the code it received.
    LONG typeSpec = -1;
    // Live ScriptedChecker instances, raised by the constructor and lowered by the destructor.
    // Zero after a check shows the library released its instance.
    int alive = 0;
};
// Global because the class factory builds checkers with no arguments, so the script reaches them
// only this way. WithComponent::SetUp resets it before each test.
CheckerScript g_script;

// Date/time checker that records each call in g_script and answers with what g_script holds. Its
// three reserved slots return E_NOTIMPL.
class ScriptedChecker final : public winplat::ComObject<ITypeInfoDateTime> {
public:
    ScriptedChecker() { ++g_script.alive; }
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    // Stores the arguments first, so they are recorded even when the scripted answer is a failure.
    // It then writes the scripted result if setResult allows and returns the scripted HRESULT.
    HRESULT CheckDateTime(const char* typeName, const char* text, LONG typeSpec,
                          LONG* result) override {
        ++g_script.calls;
        g_script.typeName = typeName ? typeName : "<null>";
        g_script.text = text ? text : "<null>";
        g_script.typeSpec = typeSpec;
        if (g_script.setResult)
            *result = g_script.result;
        return g_script.hr;
    }

protected:
    // Protected, so code outside the class hierarchy cannot delete the object directly. Lowering
    // alive here lets tests see each release.
    ~ScriptedChecker() override { --g_script.alive; }
};

// A component that knows memory sizes but has no date/time interface.
class SizesOnly final : public winplat::ComObject<ITypeInfoComponent> {
public:
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    // Reports every type as 4 bytes with status 0, ignoring the GUID, the count and the type
    // specification.
    HRESULT GetMemSizeForType(GUID, LONG, ESTypeSpec*, LONG* size, LONG* status) override {
        *size = 4;
        *status = 0;
        return S_OK;
    }
};

// Fixture template that registers a class factory for Component under CLSID_TypeInfoComponent.
// Requests the library makes for the type information component then get a Component.
template <class Component> class WithComponent : public ValueCheck {
protected:
    void SetUp() override {
        ValueCheck::SetUp();
        // Reset before registering, so counts and scripted answers start fresh for every test.
        g_script = CheckerScript{};
        // CoRegisterClassObject takes its own reference, so the local factory pointer may go when
        // SetUp ends. REGCLS_MULTIPLEUSE lets this one registration serve every creation request
        // in the test.
        auto factory = winplat::MakeComObject<winplat::ClassFactory<Component>>();
        ASSERT_EQ(CoRegisterClassObject(CLSID_TypeInfoComponent, factory.Get(), CLSCTX_ALL,
                                        REGCLS_MULTIPLEUSE, &cookie_),
                  S_OK);
    }
    // Removing the factory keeps later tests from reaching this Component.
    void TearDown() override { CoRevokeClassObject(cookie_); }

    DWORD cookie_ = 0;
};

using ScriptedDateTime = WithComponent<ScriptedChecker>;
using SizesOnlyComponent = WithComponent<SizesOnly>;

// Shows what the library passes: an empty type name, the value unchanged, and the code 30. It also
// shows the checker is released before CheckValueSyntax returns.
TEST_F(ScriptedDateTime, TheCheckerGetsAnEmptyFirstTextTheValueAnd30) {
    ValueSymbol s("DT");
    EXPECT_EQ(s.CheckValueSyntax("DT#2024-01-01-00:00:00", "", nullptr), 1);
    EXPECT_EQ(g_script.calls, 1);
    EXPECT_EQ(g_script.typeName, "");
    EXPECT_EQ(g_script.text, "DT#2024-01-01-00:00:00");
    EXPECT_EQ(g_script.typeSpec, 30);
    EXPECT_EQ(g_script.alive, 0); // released before the check returned
}

// A date or time value passes only when the call succeeds, S_FALSE included, and the result is 0.
// Any other result, a failing HRESULT, or a result left unwritten fails it. TIME literals the
// duration rules accept get the same verdict.
TEST_F(ScriptedDateTime, OnlyASuccessfulCallWithResult0Passes) {
    const struct {
        HRESULT hr;
        bool setResult;
        LONG result;
        int expected;
    } cases[] =
        {
            {S_OK, true, 0, 1},  {S_FALSE, true, 0, 1}, {S_OK, true, 1, 0},
            {S_OK, true, -1, 0}, {E_FAIL, true, 0, 0},  {E_INVALIDARG, true, 0, 0},
            {S_OK, false, 0, 0}, // a checker that never sets the result judges nothing
        };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.hr << " result " << c.result
                                        << (c.setResult ? "" : " unset"));
        g_script.hr = c.hr;
        g_script.setResult = c.setResult;
        g_script.result = c.result;
        for (const char* typ : {"DATE", "TOD", "DT"}) {
            ValueSymbol s(typ);
            // The same text serves all three types because the scripted checker ignores it.
            EXPECT_EQ(s.CheckValueSyntax("D#2024-01-01", "", nullptr), c.expected) << typ;
        }
        // A TIME value that the duration rules accept follows the checker.
        ValueSymbol time("TIME");
        EXPECT_EQ(time.CheckValueSyntax("T#5s", "", nullptr), c.expected);
    }
}

// A component that lacks ITypeInfoDateTime skips the date check: any DATE text passes. TIME is
// then judged by the duration rules alone, so T#24H still fails.
TEST_F(SizesOnlyComponent, AComponentWithoutTheDateTimeInterfaceLetsTheValuePass) {
    ValueSymbol date("DATE");
    EXPECT_EQ(date.CheckValueSyntax("kein Datum", "", nullptr), 1);
    ValueSymbol time("TIME");
    EXPECT_EQ(time.CheckValueSyntax("T#5s", "", nullptr), 1);
    EXPECT_EQ(time.CheckValueSyntax("T#24H", "", nullptr), 0);
}

// With no component registered, CheckValueSyntax and isValidDateTime both let any text through for
// the three date and time types.
TEST_F(ValueCheck, WithoutAnyComponentDatesPass) {
    for (const char* typ : {"DATE", "TOD", "DT"}) {
        ValueSymbol s(typ);
        EXPECT_EQ(s.CheckValueSyntax("kein Datum", "", nullptr), 1) << typ;
        EXPECT_TRUE(s.isValidDateTime("kein Datum")) << typ;
    }
}

// ---------------------------------------------------------------------------
// Strings against the maximum length the symbol data server reports.

constexpr const char* kObjectText = "{5B0C2F4E-1A7D-4E3B-9C61-2D8F0A4B7E19}";
// Same GUID as kObjectText. The two must stay equal, since the tests pass the text as ObjektID and
// compare the server's last object id with kObject.
const GUID kObject = winplat::GuidLiteral("{5B0C2F4E-1A7D-4E3B-9C61-2D8F0A4B7E19}");

class StringCheck : public HostTexts {
protected:
    // The server holds two symbols under one object: key 7 allows strings of up to 5 characters,
    // key 8 allows none.
    void SetUp() override {
        HostTexts::SetUp();
        server_ = winplat::MakeComObject<ReferenceSymbolServer>();
        ServerSymbol s;
        s.objectId = kObject;
        s.key = 7;
        s.maxStringLength = 5;
        server_->AddSymbol(s);
        ServerSymbol zero;
        zero.objectId = kObject;
        zero.key = 8;
        zero.maxStringLength = 0;
        server_->AddSymbol(zero);
    }

    // Builds a STRING symbol addressed by object id text and key. The default object id is
    // kObjectText, so the server finds the symbols added in SetUp.
    ValueSymbol Text(LONG key, const char* objectId = kObjectText) {
        ValueSymbol s("STRING");
        s.ObjektID = objectId;
        s.SetKey(key);
        return s;
    }

    winplat::ComPtr<ReferenceSymbolServer> server_;
};

// A value passes when its length is at most the maximum, white space included, so "     x" (6
// characters) fails against 5. Slot 22 is queried for each of the five non-empty values but not
// for "". With a maximum of 0, only the empty value passes.
TEST_F(StringCheck, LengthAgainstTheServersMaximum) {
    ValueSymbol s = Text(7);
    const struct {
        const char* value;
        int expected;
    } cases[] = {{"a", 1}, {"abcd", 1}, {"abcde", 1}, {"abcdef", 0}, {"     x", 0}, {"", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(s.CheckValueSyntax(c.value, "", server_.Get()), c.expected);
    }
    // The GUID the server last received is the one parsed from kObjectText.
    EXPECT_TRUE(IsEqualGUID(server_->LastObjectId(), kObject));
    // The empty value is valid without asking.
    EXPECT_EQ(server_->Calls(22), 5);

    ValueSymbol none = Text(8);
    EXPECT_EQ(none.CheckValueSyntax("a", "", server_.Get()), 0);
    EXPECT_EQ(none.CheckValueSyntax("", "", server_.Get()), 1);
}

// Whenever the length cannot be learnt, the 500-character string passes. That holds with no
// server, an unknown key, an object id that is no GUID, a failing call, or a call reporting a
// status. After ClearFailures the same check fails again against the limit of 5.
TEST_F(StringCheck, WhenTheServerCannotTellTheStringPasses) {
    const std::string longText = Repeat('x', 500);
    // No server.
    EXPECT_EQ(Text(7).CheckValueSyntax(CString(longText), "", nullptr), 1);
    // A symbol the server does not know (other key; object id that is no
    // GUID, passed as the null GUID).
    EXPECT_EQ(Text(99).CheckValueSyntax(CString(longText), "", server_.Get()), 1);
    EXPECT_EQ(Text(7, "Objekt 7").CheckValueSyntax(CString(longText), "", server_.Get()), 1);
    // A non-GUID object id still reaches the server, as GUID_NULL, instead of ending the check
    // before the call.
    EXPECT_TRUE(IsEqualGUID(server_->LastObjectId(), GUID_NULL));
    // A failing call, or a status.
    server_->FailSlot(22, E_FAIL, 0);
    EXPECT_EQ(Text(7).CheckValueSyntax(CString(longText), "", server_.Get()), 1);
    server_->FailSlot(22, S_OK, 3, true);
    EXPECT_EQ(Text(7).CheckValueSyntax(CString(longText), "", server_.Get()), 1);
    server_->ClearFailures();
    EXPECT_EQ(Text(7).CheckValueSyntax(CString(longText), "", server_.Get()), 0);
}

// TEXT and BOOLF accept any string, DEZ refuses STRING outright, and HEX checks only for hex
// digits. An INT symbol passes in the empty format and an untyped one fails.
TEST_F(StringCheck, TheServerIsAskedOnlyForStringsInOtherFormats) {
    ValueSymbol s = Text(7);
    EXPECT_EQ(s.CheckValueSyntax("abcdefgh", TEXT(), server_.Get()), 1);
    EXPECT_EQ(s.CheckValueSyntax("abcdefgh", BOOLF(), server_.Get()), 1);
    EXPECT_EQ(s.CheckValueSyntax("abcdefgh", DEZ(), server_.Get()), 0);
    EXPECT_EQ(s.CheckValueSyntax("abcdef", HEX(), server_.Get()), 1);
    ValueSymbol number("INT");
    number.ObjektID = kObjectText;
    number.SetKey(7);
    EXPECT_EQ(number.CheckValueSyntax("abcdefgh", "", server_.Get()), 1);
    ValueSymbol untyped;
    EXPECT_EQ(untyped.CheckValueSyntax("abcdefgh", "", server_.Get()), 0);
    // None of these six checks reached slot 22.
    EXPECT_EQ(server_->Calls(22), 0);
}

// Serialises the symbol with Add before and after checking " 12 " in every format. Equal output
// shows that no check alters the type, the initial value or other stored data.
TEST_F(ValueCheck, ChecksLeaveTheSymbolAsItWas) {
    ValueSymbol s("INT", "Enum", "a(1)\n");
    s.Set_AnfangsWert("1");
    CString before;
    s.Add(before);
    for (const CString& format : {BIN(), DEZ(), HEX(), TEXT(), BOOLF(), CString()})
        s.CheckValueSyntax(" 12 ", format, nullptr);
    CString after;
    s.Add(after);
    EXPECT_EQ(before, after);
}

} // namespace
