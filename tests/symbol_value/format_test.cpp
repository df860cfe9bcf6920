// Value formatting: decimal values in the five status formats and back, the
// narrowing to a type's width, the formats a symbol offers and the choice
// lists of enumerations.
#include "value_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using valtest::HostTexts;
using valtest::Repeat;
using valtest::ValueSymbol;

namespace {

// One table row: the symbol's type text, the value text passed in, the radix and the exact text
// the call must return.
struct RenderCase {
    const char* typ;
    std::string value;
    int radix;
    std::string expected;
};

// Tests on this fixture expect the boolean words JA and NEIN and the format names that BIN(),
// DEZ(), HEX(), TEXT() and BOOLF() return. The tests written with plain TEST further down set the
// texts they need themselves.
class Formatting : public HostTexts {};

// ---------------------------------------------------------------------------
// GetHEXBINFormat

TEST_F(Formatting, HexAndBinaryDigitsFollowTheWidthGroup) {
    // Each width group fixes the digit count: 8-bit types give 2 hex or 8 binary digits, 16-bit
    // types give 4 or 16, and 32-bit types give 8 or 32. Negative values show in two's complement
    // of that width, so SINT -128 gives 80 and INT -32768 gives 1 followed by fifteen zeros. BOOL
    // pads like an 8-bit type. Types outside the groups show the raw digits of the 32-bit reading,
    // so LINT -1 gives only eight f's.
    const RenderCase cases[] = {
        // 8 bit
        {"SINT", "-1", 16, "ff"},
        {"SINT", "-1", 2, "11111111"},
        {"SINT", "-128", 16, "80"},
        {"BYTE", "-1", 16, "ff"},
        {"BYTE", "255", 16, "ff"},
        {"BYTE", "5", 2, "00000101"},
        {"USINT", "10", 16, "0a"},
        {"BOOL", "1", 2, "00000001"},
        {"BOOL", "0", 16, "00"},
        // 16 bit
        {"WORD", "5", 16, "0005"},
        {"WORD", "5", 2, "0000000000000101"},
        {"WORD", "10", 2, "0000000000001010"},
        {"INT", "-1", 16, "ffff"},
        {"INT", "-32768", 2, "1000000000000000"},
        {"UINT", "65535", 2, Repeat('1', 16)},
        // 32 bit
        {"DINT", "-1", 16, "ffffffff"},
        {"DINT", "-1", 2, Repeat('1', 32)},
        {"DWORD", "1", 16, "00000001"},
        {"UDINT", "1", 2, Repeat('0', 31) + "1"},
        {"DWORD", "3735928559", 16, "deadbeef"},
        // no width group: no cutting, no padding
        {"LINT", "-1", 16, "ffffffff"},
        {"LWORD", "10", 2, "1010"},
        {"LWORD", "255", 16, "ff"},
        {"ULINT", "0", 16, "0"},
        {"REAL", "10", 16, "a"},
        {"TIME", "1000", 16, "3e8"},
        {"STRING", "-2", 2, Repeat('1', 31) + "0"},
        {"MyType", "300", 16, "12c"},
    };
    // Each row builds a fresh symbol, so no state carries from one row to the next. The trace
    // names the row that failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typ) + " " + c.value + " radix " + std::to_string(c.radix));
        ValueSymbol s(c.typ);
        EXPECT_EQ(s.GetHEXBINFormat(c.value, c.radix).str(), c.expected);
    }
}

// The value is read as a 32-bit integer: white space, a sign, digits modulo
// 2^32 up to the first other character; no digit reads as 0.
TEST_F(Formatting, HexAndBinaryReadTheValueAsA32BitInteger) {
    // Worked rows: "  12xyz" reads as 12 and pads to 000c. "4294967297" is 2^32 + 1, which leaves
    // 1. "-4294967295" is congruent to 1 modulo 2^32. A lone "-" has no digit, so it reads 0, and
    // LINT adds no padding to it.
    const RenderCase cases[] = {
        {"INT", "abc", 16, "0000"},
        {"INT", "", 2, Repeat('0', 16)},
        {"INT", "  12xyz", 16, "000c"},
        {"INT", "+7", 16, "0007"},
        {"DINT", "4294967297", 16, "00000001"}, // wraps modulo 2^32
        {"DINT", "-4294967295", 16, "00000001"},
        {"LINT", "-", 16, "0"},
        {"BYTE", "\t\n 3", 2, "00000011"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typ) + " '" + c.value + "'");
        ValueSymbol s(c.typ);
        EXPECT_EQ(s.GetHEXBINFormat(c.value, c.radix).str(), c.expected);
    }
}

// A value beyond its type's range shows the type's low-order digits, the
// value wrapped as a cast wraps it; it is never shown as a different
// number (cutting a fixed count of leading characters would show 300 of a
// BYTE as 00 and 74565 of a WORD as 0005).
TEST_F(Formatting, OutOfRangeValuesKeepTheirLowOrderDigits) {
    // Worked rows: 300 is 0x12c, and a BYTE keeps 2c. 74565 is 0x12345, and a WORD keeps 2345.
    // 4096 is 0x1000, and a SINT keeps 00. 4660 is 0x1234, and a USINT keeps 34.
    const RenderCase cases[] = {
        {"BYTE", "300", 16, "2c"},
        {"BYTE", "300", 2, "00101100"},
        {"BYTE", "256", 16, "00"},
        {"SINT", "4096", 16, "00"},
        {"USINT", "4660", 16, "34"},
        {"WORD", "74565", 16, "2345"}, // 0x12345
        {"WORD", "74565", 2, "0010001101000101"},
        {"INT", "65536", 16, "0000"},
        {"UINT", "1048575", 16, "ffff"}, // 0xfffff
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typ) + " " + c.value + " radix " + std::to_string(c.radix));
        ValueSymbol s(c.typ);
        const CString shown = s.GetHEXBINFormat(c.value, c.radix);
        EXPECT_EQ(shown.str(), c.expected);
        // The digits read back as the value the cast gives.
        EXPECT_EQ(s.GetDEZFormat(shown, c.radix), s.CastValue(c.value, DEZ()));
    }
}

TEST_F(Formatting, OtherRadixesGiveThePlainDigits) {
    // Radixes other than 2 and 16 get no padding and no narrowing. That is why INT -1 in radix 10
    // prints the unsigned 32-bit reading 4294967295 and not -1. Radix 36 uses letters up to z.
    const RenderCase cases[] = {
        {"INT", "8", 8, "10"},
        {"BYTE", "255", 8, "377"},
        {"INT", "-1", 10, "4294967295"},
        {"WORD", "35", 36, "z"},
        // Radixes that cannot be written count as decimal.
        {"INT", "12", 0, "12"},
        {"INT", "12", 1, "12"},
        {"INT", "12", 37, "12"},
        {"INT", "12", -16, "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typ) + " " + c.value + " radix " + std::to_string(c.radix));
        ValueSymbol s(c.typ);
        EXPECT_EQ(s.GetHEXBINFormat(c.value, c.radix).str(), c.expected);
    }
}

// ---------------------------------------------------------------------------
// GetDEZFormat

TEST_F(Formatting, DigitsToDecimalNarrowToTheType) {
    // Reading digits: leading white space is skipped, and in radix 16 an "0x" prefix is accepted.
    // Reading stops at the first character that is not a digit, so "12g4" reads as 0x12, which is
    // 18, and "zz" reads as 0. Unsigned results keep only the type's low bits: BYTE "1ff" gives
    // 255, and USINT "100" in hex is 256, whose low byte is 0. Signed types first wrap modulo
    // 2^32, so DINT "100000001" gives 1, where an unsigned type would saturate.
    const RenderCase cases[] = {
        // unsigned types: low 8, 16 or 32 bits, unsigned decimal
        {"BYTE", "ff", 16, "255"},
        {"BYTE", "FF", 16, "255"},
        {"BYTE", "1ff", 16, "255"},
        {"BYTE", "0x1f", 16, "31"},
        {"BYTE", "  ff", 16, "255"},
        {"BYTE", "11111111", 2, "255"},
        {"BYTE", "-1", 16, "255"},
        {"BYTE", "zz", 16, "0"},
        {"BYTE", "", 16, "0"},
        {"USINT", "100", 16, "0"},
        {"WORD", "ffff", 16, "65535"},
        {"UINT", "1ffff", 16, "65535"},
        {"DWORD", "ffffffff", 16, "4294967295"},
        {"UDINT", Repeat('1', 32), 2, "4294967295"},
        {"DWORD", "-1", 16, "4294967295"},
        {"DWORD", "12g4", 16, "18"},
        // a number above 2^32 - 1 reads as 2^32 - 1, whatever its sign
        {"UDINT", "100000000", 16, "4294967295"},
        {"DWORD", "-100000000", 16, "4294967295"},
        {"WORD", "100000000", 16, "65535"},
        // signed types: the digits modulo 2^32, then the low bits signed
        {"SINT", "ff", 16, "-1"},
        {"SINT", "7f", 16, "127"},
        {"SINT", "10000000", 2, "-128"},
        {"SINT", "1ff", 16, "-1"},
        {"INT", "ffff", 16, "-1"},
        {"INT", "8000", 16, "-32768"},
        {"INT", "0x7fff", 16, "32767"},
        {"DINT", "ffffffff", 16, "-1"},
        {"DINT", Repeat('1', 32), 2, "-1"},
        {"DINT", "100000001", 16, "1"},
        {"DINT", "-1", 2, "-1"},
        {"DINT", "80000000", 16, "-2147483648"},
        // other types: the text unchanged, no conversion
        {"LWORD", "ff", 16, "ff"},
        {"LINT", "11", 2, "11"},
        {"ULINT", "ffffffffffffffff", 16, "ffffffffffffffff"},
        {"REAL", "1.5", 16, "1.5"},
        {"BOOL", "1", 2, "1"},
        {"STRING", "abc", 16, "abc"},
    };
    // Each row is checked on its own fresh symbol.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typ) + " '" + c.value + "' radix " + std::to_string(c.radix));
        ValueSymbol s(c.typ);
        EXPECT_EQ(s.GetDEZFormat(c.value, c.radix).str(), c.expected);
    }
}

// The length check runs before any parsing and for every type, even types whose text otherwise
// passes through unchanged. At 100 characters the result is empty.
TEST_F(Formatting, DigitsOfAHundredCharactersOrMoreGiveTheEmptyText) {
    for (const char* typ : {"BYTE", "SINT", "INT", "DINT", "DWORD", "LWORD", "REAL", "STRING"}) {
        SCOPED_TRACE(typ);
        ValueSymbol s(typ);
        EXPECT_EQ(s.GetDEZFormat(CString(Repeat('1', 100)), 2), "");
        EXPECT_EQ(s.GetDEZFormat(CString(Repeat('0', 150)), 16), "");
        // 99 characters are still read.
        EXPECT_NE(s.GetDEZFormat(CString(Repeat('0', 99)), 16), "");
    }
    ValueSymbol byte("BYTE");
    // Ninety-eight leading zeros plus a 1 make 99 characters, which is still under the limit. The
    // zeros add no value, so the result is 1.
    EXPECT_EQ(byte.GetDEZFormat(CString(Repeat('0', 98) + "1"), 2), "1");
}

// What GetHEXBINFormat writes for a type reads back to the value itself.
TEST_F(Formatting, HexAndBinaryTextsOfInRangeValuesConvertBack) {
    // The ranges are inclusive bounds of each type. Only values inside them are expected to
    // survive the round trip.
    const struct {
        const char* typ;
        std::int64_t low;
        std::int64_t high;
    } types[] = {
        {"SINT", -128, 127},
        {"BYTE", 0, 255},
        {"USINT", 0, 255},
        {"INT", -32768, 32767},
        {"WORD", 0, 65535},
        {"UINT", 0, 65535},
        {"DINT", -2147483648LL, 2147483647},
        {"DWORD", 0, 4294967295LL},
        {"UDINT", 0, 4294967295LL},
    };
    for (const auto& t : types) {
        // The sample list mixes the bounds, their neighbours and small numbers. Values such as -1
        // fall outside an unsigned type's range and are skipped by the check below.
        std::vector<std::int64_t> values = {t.low, t.low + 1, -1, 0, 1, 2, 100, t.high - 1, t.high};
        for (std::int64_t v : values) {
            if (v < t.low || v > t.high)
                continue;
            for (int radix : {2, 16}) {
                SCOPED_TRACE(std::string(t.typ) + " " + std::to_string(v) + " radix " +
                             std::to_string(radix));
                ValueSymbol s(t.typ);
                const CString decimal(std::to_string(v));
                // GetFormatedValue with BIN or HEX has to give the same digits as GetHEXBINFormat.
                // GetDecimalValue then has to restore the exact decimal text, so signed types read
                // their sign bit back. For example, INT -32768 becomes 8000 and comes back as
                // -32768.
                const CString digits = s.GetFormatedValue(decimal, radix == 2 ? BIN() : HEX());
                EXPECT_EQ(digits, s.GetHEXBINFormat(decimal, radix));
                EXPECT_EQ(s.GetDecimalValue(digits, radix == 2 ? BIN() : HEX()), decimal);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// GetTEXTFormat and GetDecimalValueFromTEXT

constexpr const char* kModes = "Aus(0)\nEin(1)\nStoerung(-1)\nWartung(7)\n";

// Each enumeration line has the form text(number) and ends with a newline. The value is read as a
// 32-bit integer, as in GetHEXBINFormat, except that a value with no digits reads as key -1 here,
// so "abc" and "" show Stoerung. "  7 Stueck" reads 7. "4294967297" wraps to 1. Key 2 has no line
// and gives the empty text. Under BOOLF every non-zero key, -1 included, becomes 1.
TEST_F(Formatting, EnumerationTexts) {
    ValueSymbol s("INT", "Enum", kModes);
    const struct {
        const char* value;
        bool boolFormat;
        const char* expected;
    } cases[] = {
        {"1", false, "Ein"},          {"-1", false, "Stoerung"},
        {"7", false, "Wartung"},      {"  7 Stueck", false, "Wartung"},
        {"abc", false, "Stoerung"}, // no digits: the key -1
        {"", false, "Stoerung"},      {"2", false, ""},
        {"4294967297", false, "Ein"}, {"7", true, "Ein"}, // BOOL takes every non-zero number as 1
        {"-1", true, "Ein"},          {"0", true, "Aus"},
        {"abc", true, "Ein"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.value + "'" + (c.boolFormat ? " BOOL" : " TEXT"));
        EXPECT_EQ(s.GetTEXTFormat(c.value, c.boolFormat ? BOOLF() : TEXT()), c.expected);
    }
}

// A BOOL symbol without enumeration lines shows the host's words under BOOLF and nothing under
// TEXT. Reading a word back needs an exact, case-sensitive match, so "ja" gives the empty text.
TEST_F(Formatting, BooleanTextsComeFromTheHostsWords) {
    ValueSymbol s("BOOL");
    EXPECT_EQ(s.GetTEXTFormat("7", BOOLF()), "JA");
    EXPECT_EQ(s.GetTEXTFormat("0", BOOLF()), "NEIN");
    EXPECT_EQ(s.GetTEXTFormat("7", TEXT()), "");
    EXPECT_EQ(s.GetFormatedValue("1", BOOLF()), "JA");
    EXPECT_EQ(s.GetDecimalValue("NEIN", BOOLF()), "0");
    EXPECT_EQ(s.GetDecimalValue("JA", BOOLF()), "1");
    EXPECT_EQ(s.GetDecimalValue("ja", BOOLF()), "");

    // Switching the host language changes the words for symbols built afterwards, which is why a
    // new symbol is made for the English checks.
    ridorezo::SetHostTexts(ridorezo::HostLanguage::English);
    ValueSymbol en("BOOL");
    EXPECT_EQ(en.GetFormatedValue("1", BOOLF()), "TRUE");
    EXPECT_EQ(en.GetDecimalValue("FALSE", BOOLF()), "0");
}

// A text converts only on an exact, case-sensitive match of a whole line's text. A trailing space,
// a different case or a prefix such as "Ei" gives the empty text, and the TEXT path of
// GetDecimalValue behaves the same.
TEST_F(Formatting, TextsToDecimal) {
    ValueSymbol s("INT", "Enum", kModes);
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Ein", "1"}, {"Stoerung", "-1"}, {"Wartung", "7"}, {"Aus", "0"},
        {"ein", ""},  {"Ein ", ""},       {"", ""},         {"Ei", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(s.GetDecimalValueFromTEXT(c.text), c.expected);
        EXPECT_EQ(s.GetDecimalValue(c.text, TEXT()), c.expected);
    }
    // With duplicate texts one of their numbers comes back.
    ValueSymbol dup("INT", "Enum", "x(3)\nx(5)\n");
    // When two lines share a text, the test accepts either number, so nothing may depend on which
    // of them is returned.
    const CString n = dup.GetDecimalValueFromTEXT("x");
    EXPECT_TRUE(n == "3" || n == "5") << n.str();
}

// ---------------------------------------------------------------------------
// GetFormatedValue and GetDecimalValue

TEST_F(Formatting, EntryPointsDispatchByFormat) {
    // BOOLF on a symbol with enumeration lines uses those lines and not the host words. 7 counts
    // as 1, shows as Ein and reads back as 1. DEZ returns the text unchanged both ways, even
    // "12abc".
    ValueSymbol s("INT", "Enum", kModes);
    const struct {
        const CString& format;
        const char* value;
        const char* shown;
        const char* decimal; // GetDecimalValue of `shown`
    } cases[] = {
        {BIN(), "7", "0000000000000111", "7"}, {HEX(), "-1", "ffff", "-1"},
        {DEZ(), "12abc", "12abc", "12abc"}, // decimal: unchanged both ways
        {TEXT(), "7", "Wartung", "7"},         {BOOLF(), "7", "Ein", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format.str() + " " + c.value);
        EXPECT_EQ(s.GetFormatedValue(c.value, c.format), c.shown);
        EXPECT_EQ(s.GetDecimalValue(c.shown, c.format), c.decimal);
    }
    // A format that is none of the five returns the value as it is.
    for (const char* format : {"", "hex", "Hexadezimal ", "BIN"}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(s.GetFormatedValue("255", format), "255");
        EXPECT_EQ(s.GetDecimalValue("ff", format), "ff");
    }
}

// The two error markers and the empty text come back untouched in every format, including the
// empty and unknown ones, so a failed read is never shown as a number.
TEST_F(Formatting, ErrorMarkersAndEmptyValuesPassThroughEveryFormat) {
    ValueSymbol s("BYTE", "Enum", kModes);
    const CString formats[] = {BIN(), DEZ(), HEX(), TEXT(), BOOLF(), "", "other"};
    for (const CString& format : formats) {
        SCOPED_TRACE(format.str());
        for (const CString& value :
             {CSymbol::ERROR_GETACTVAL, CSymbol::ERROR_SETACTVAL, CString()}) {
            EXPECT_EQ(s.GetFormatedValue(value, format), value);
            EXPECT_EQ(s.GetDecimalValue(value, format), value);
        }
    }
    // The markers are the host's texts: after the host replaces them, the
    // old texts are values like any other.
    CSymbol::Set_ERROR_GETACTVAL("#lesefehler#");
    CSymbol::Set_ERROR_SETACTVAL("#schreibfehler#");
    EXPECT_EQ(s.GetFormatedValue("???", HEX()), "00");
    EXPECT_EQ(s.GetFormatedValue("#lesefehler#", HEX()), "#lesefehler#");
    EXPECT_EQ(s.GetDecimalValue("#schreibfehler#", TEXT()), "#schreibfehler#");
}

// The library stores no wording: any distinct texts the host gives work.
TEST(FormattingWithOwnTexts, FormatNamesAreTheHostsTexts) {
    // Renaming the INT type text makes "Ganzzahl" behave as a 16-bit signed integer: hex 0001,
    // sixteen binary digits, and ffff read back as -1. Replacing the format names means only the
    // new short names dispatch.
    CSymbol::Set_SYMBOLTYP_INT("Ganzzahl");
    CSymbol::Set_COMBOBOX_STATUSFORMAT_BIN("b");
    CSymbol::Set_COMBOBOX_STATUSFORMAT_DEZ("d");
    CSymbol::Set_COMBOBOX_STATUSFORMAT_HEX("h");
    CSymbol::Set_COMBOBOX_STATUSFORMAT_TEXT("t");
    CSymbol::Set_COMBOBOX_STATUSFORMAT_BOOL("j/n");
    ValueSymbol s("Ganzzahl", "Enum", "eins(1)\n");
    EXPECT_EQ(s.GetFormatedValue("1", "h"), "0001");
    EXPECT_EQ(s.GetFormatedValue("1", "b"), "0000000000000001");
    EXPECT_EQ(s.GetFormatedValue("1", "t"), "eins");
    // With enumeration lines present, the boolean format name shows the line for 1, just as TEXT
    // does.
    EXPECT_EQ(s.GetFormatedValue("1", "j/n"), "eins");
    // Once the host has replaced the names, a long name such as "Hexadezimal" is no format at all
    // and the value passes through.
    EXPECT_EQ(s.GetFormatedValue("1", "Hexadezimal"), "1");
    EXPECT_EQ(s.GetDecimalValue("ffff", "h"), "-1");
    // An Enum symbol offers only the text format. A plain integer symbol offers binary, decimal
    // and hex in that order, each followed by a newline, and defaults to decimal.
    EXPECT_EQ(s.GetStatusformats(), "t\n");

    ValueSymbol simple("Ganzzahl");
    EXPECT_EQ(simple.GetStatusformats(), "b\nd\nh\n");
    EXPECT_EQ(simple.GetDefaultStatusformat(), "d");
}

// ---------------------------------------------------------------------------
// CastValue

TEST_F(Formatting, CastsWrapToTheTypesWidth) {
    // Decimal casts wrap to the type's width: SINT 200 becomes 200 - 256 = -56, and -129 becomes
    // 127. Text without digits casts to 0 for width types but stays as it is for REAL. Hex and
    // binary results are narrowed and then padded again, so UINT "101" in binary comes back as
    // sixteen digits. BOOL has no width here, even though GetHEXBINFormat pads it to 8 bits.
    const struct {
        const char* typ;
        const char* value;
        const CString& format;
        const char* expected;
    } cases[] = {
        {"BYTE", "300", DEZ(), "44"},
        {"USINT", "256", DEZ(), "0"},
        {"BYTE", "-1", DEZ(), "255"},
        {"SINT", "200", DEZ(), "-56"},
        {"SINT", "-129", DEZ(), "127"},
        {"UINT", "-1", DEZ(), "65535"},
        {"WORD", "65536", DEZ(), "0"},
        {"INT", "32768", DEZ(), "-32768"},
        {"INT", "-32769", DEZ(), "32767"},
        {"DINT", "2147483648", DEZ(), "-2147483648"},
        {"UDINT", "-1", DEZ(), "4294967295"},
        {"DWORD", "4294967296", DEZ(), "0"},
        {"INT", "abc", DEZ(), "0"},
        {"INT", " 12 Stueck", DEZ(), "12"},
        // types without a width keep the decimal form
        {"REAL", "abc", DEZ(), "abc"},
        {"LWORD", "99999999999", DEZ(), "99999999999"},
        {"LINT", "-5", DEZ(), "-5"},
        {"STRING", "x", DEZ(), "x"},
        // hexadecimal and binary come back in their format
        {"BYTE", "1ff", HEX(), "ff"},
        {"SINT", "1ff", HEX(), "ff"},
        {"INT", "ffff", HEX(), "ffff"},
        {"INT", "1ffff", HEX(), "ffff"},
        {"WORD", "12345", HEX(), "2345"},
        {"BYTE", "111111111", BIN(), "11111111"},
        {"UINT", "101", BIN(), "0000000000000101"},
        {"DWORD", "1", HEX(), "00000001"},
        // types that are no integers of 8, 16 or 32 bits come back as given,
        // in every format (their digits are never read as decimal)
        {"LWORD", "ff", HEX(), "ff"},
        {"LWORD", "10", HEX(), "10"},
        {"LINT", "101", BIN(), "101"},
        {"ULINT", "1ffffffffff", HEX(), "1ffffffffff"},
        {"REAL", "1.5", BIN(), "1.5"},
        {"BOOL", "10", BIN(), "10"},
        {"BOOL", "7", DEZ(), "7"},
        // enumeration and boolean texts are not cast
        {"BYTE", "300", TEXT(), "300"},
        {"BOOL", "JA", BOOLF(), "JA"},
        // any other format is taken as decimal
        {"BYTE", "300", "", "44"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typ) + " '" + c.value + "' " + c.format.str());
        ValueSymbol s(c.typ);
        EXPECT_EQ(s.CastValue(c.value, c.format).str(), c.expected);
    }
}

// ---------------------------------------------------------------------------
// GetStatusformats, GetDefaultStatusformat, IsValidStatusFormat

TEST_F(Formatting, OfferedFormatsByClassAndType) {
    // The expected numeric list is binary, decimal and hex, each ending in a newline. The class
    // text decides first: Enum offers only TEXT for every type, and classes other than Enum and
    // Simple offer nothing. Under Simple, bit-string types default to HEX and integer types to
    // DEZ. REAL and LREAL offer only DEZ. Time, date, string, address and unknown types offer
    // nothing and have an empty default.
    const std::string numeric = BIN().str() + "\n" + DEZ().str() + "\n" + HEX().str() + "\n";
    const struct {
        const char* klasse;
        const char* typ;
        std::string formats;
        CString defaultFormat;
    } cases[] = {
        {"Enum", "INT", TEXT().str() + "\n", TEXT()},
        {"Enum", "TIME", TEXT().str() + "\n", TEXT()},
        {"Enum", "", TEXT().str() + "\n", TEXT()},
        {"Simple", "VOID", numeric, DEZ()},
        {"Simple", "BOOL", BOOLF().str() + "\n", BOOLF()},
        {"Simple", "BYTE", numeric, HEX()},
        {"Simple", "WORD", numeric, HEX()},
        {"Simple", "DWORD", numeric, HEX()},
        {"Simple", "LWORD", numeric, HEX()},
        {"Simple", "SINT", numeric, DEZ()},
        {"Simple", "INT", numeric, DEZ()},
        {"Simple", "DINT", numeric, DEZ()},
        {"Simple", "LINT", numeric, DEZ()},
        {"Simple", "USINT", numeric, DEZ()},
        {"Simple", "UINT", numeric, DEZ()},
        {"Simple", "UDINT", numeric, DEZ()},
        {"Simple", "ULINT", numeric, DEZ()},
        {"Simple", "REAL", DEZ().str() + "\n", DEZ()},
        {"Simple", "LREAL", DEZ().str() + "\n", DEZ()},
        {"Simple", "TIME", "", ""},
        {"Simple", "DATE", "", ""},
        {"Simple", "TOD", "", ""},
        {"Simple", "DT", "", ""},
        {"Simple", "STRING", "", ""},
        {"Simple", "SYSADDR", "", ""},
        {"Simple", "MEMADDR", "", ""},
        {"Simple", "ANY", "", ""},
        {"Simple", "ALARMID", "", ""},
        {"Simple", "MeinTyp", "", ""},
        {"Simple", "", "", ""},
        {"Struct", "INT", "", ""},
        {"Array", "BYTE", "", ""},
        {"enum", "INT", "", ""}, // class texts are compared exactly
        {"", "INT", "", ""},
    };
    // A fresh symbol is built from the type and the class for each row.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.klasse) + " / " + c.typ);
        ValueSymbol s(c.typ, c.klasse);
        EXPECT_EQ(s.GetStatusformats().str(), c.formats);
        EXPECT_EQ(s.GetDefaultStatusformat(), c.defaultFormat);
    }
}

// Before the host has set its texts, the empty type text is VOID's; a
// "Simple" symbol without a type still offers nothing.
TEST(FormattingWithoutTexts, SimpleSymbolWithoutTypeOffersNoFormat) {
    // Only the three numeric format names are set here. The type texts are left as they were, so
    // the empty type text is the one being tested.
    CSymbol::Set_COMBOBOX_STATUSFORMAT_BIN("b");
    CSymbol::Set_COMBOBOX_STATUSFORMAT_DEZ("d");
    CSymbol::Set_COMBOBOX_STATUSFORMAT_HEX("h");
    ValueSymbol s;
    EXPECT_EQ(s.Get_Typ(), "");
    // The empty text maps to the VOID type spec, and VOID offers the numeric list, yet the check
    // below expects nothing. So the offered list cannot come from the type spec alone.
    EXPECT_EQ(CSymbol::Get_ESTypeSpec(""), ES_VOIDTYPE);
    EXPECT_EQ(s.GetStatusformats(), "");
}

// Validity is a substring search in the offered list. The empty text, fragments such as "Hexa" or
// "zimal", and a text spanning the newline between two entries all count as valid. Names that are
// not offered, such as TEXT for an INT, do not.
TEST_F(Formatting, ValidStatusFormatIsASubstringOfTheOfferedList) {
    ValueSymbol number("INT");
    const struct {
        CString format;
        bool valid;
    } cases[] = {
        {BIN(), true}, {DEZ(), true},  {HEX(), true},   {TEXT(), false},  {BOOLF(), false},
        {"", true},    {"Hexa", true}, {"zimal", true}, {"Oktal", false}, {"Dezimal\nHex", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format.str());
        EXPECT_EQ(number.IsValidStatusFormat(c.format), c.valid);
    }
    // TIME offers an empty list. The empty format is still valid, since it is a substring of any
    // text, but DEZ is not.
    ValueSymbol time("TIME");
    EXPECT_EQ(time.GetStatusformats(), "");
    EXPECT_TRUE(time.IsValidStatusFormat(""));
    EXPECT_FALSE(time.IsValidStatusFormat(DEZ()));
}

// ---------------------------------------------------------------------------
// GetChoiceList

TEST_F(Formatting, ChoiceListsInKeyOrderInEveryFormat) {
    // The lines are given out of order on purpose. Every list comes out sorted by numeric key, -1
    // then 2 then 5, whatever the line order. BOOLF lists the texts, like TEXT. An empty or
    // unknown format gives the empty list.
    ValueSymbol s("INT", "Enum", "fuenf(5)\nminus(-1)\nzwei(2)\n");
    const struct {
        CString format;
        const char* expected;
    } cases[] = {
        {BIN(), "1111111111111111\n0000000000000010\n0000000000000101\n"},
        {HEX(), "ffff\n0002\n0005\n"},
        {DEZ(), "-1\n2\n5\n"},
        {TEXT(), "minus\nzwei\nfuenf\n"},
        {BOOLF(), "minus\nzwei\nfuenf\n"},
        {"", ""},
        {"Hex", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format.str());
        EXPECT_EQ(s.GetChoiceList(c.format).str(), c.expected);
    }
}

TEST_F(Formatting, ChoiceListsOfOtherSymbols) {
    // Binary and hexadecimal entries carry the type's padding.
    ValueSymbol byte("BYTE", "Enum", "a(300)\nb(1)\n");
    EXPECT_EQ(byte.GetChoiceList(HEX()), "01\n2c\n");
    ValueSymbol lword("LWORD", "Enum", "a(10)\n");
    EXPECT_EQ(lword.GetChoiceList(BIN()), "1010\n");

    // A BOOL symbol lists its two words, 0 first.
    ValueSymbol flag("BOOL");
    // A BOOL symbol without enumeration lines still offers 0 and 1: as the host words under BOOLF,
    // or as digits under DEZ.
    EXPECT_EQ(flag.GetChoiceList(BOOLF()), "NEIN\nJA\n");
    EXPECT_EQ(flag.GetChoiceList(DEZ()), "0\n1\n");

    // Without Enum text there is nothing to choose, in any format.
    ValueSymbol plain("INT");
    for (const CString& format : {BIN(), DEZ(), HEX(), TEXT(), BOOLF()})
        EXPECT_EQ(plain.GetChoiceList(format), "");

    // Enum text without a complete line: no entries.
    ValueSymbol partial("INT", "Enum", "a(1)");
    EXPECT_EQ(partial.GetChoiceList(DEZ()), "");
}

// None of the operations changes the symbol.
TEST_F(Formatting, OperationsLeaveTheSymbolAsItWas) {
    // The symbol gets a start value and a status format first, so that those fields also take part
    // in the comparison.
    ValueSymbol s("INT", "Enum", kModes);
    s.Set_AnfangsWert("7");
    s.Set_Statusformat(TEXT());
    // The text Add produces before and after the calls has to match, which shows that none of the
    // calls altered the symbol.
    CString before;
    s.Add(before);
    s.GetFormatedValue("7", HEX());
    s.GetDecimalValue("ffff", HEX());
    s.GetDecimalValue("Ein", TEXT());
    s.CastValue("300", DEZ());
    s.GetStatusformats();
    s.GetDefaultStatusformat();
    s.GetChoiceList(BIN());
    CString after;
    s.Add(after);
    EXPECT_EQ(before, after);
    // The enumeration lines are also still in use after all the calls.
    EXPECT_EQ(s.GetTEXTFormat("7", TEXT()), "Wartung");
}

} // namespace
