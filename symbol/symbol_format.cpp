// Value formatting and status formats: the conversions between a value's
// decimal text and the five status formats (binary, decimal, hexadecimal,
// enumeration text, boolean text), the narrowing of a value to the width of
// its type, the formats a symbol offers and the choice list of an
// enumeration.
//
// Format arguments are compared with the host's five format names exactly
// and in the order each operation gives, so a format equal to none of them
// falls through to the operation's last case. Nothing here changes the
// symbol or reports anything.
#include "CSymbol.h"

#include "symbol_internal.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// How many digits a binary or hexadecimal rendering has for a type.
enum class WidthGroup { Bits8, Bits16, Bits32, None };

WidthGroup WidthGroupOf(ESTypeSpec spec) {
    switch (spec) {
    case ES_BOOL:
    case ES_BYTE:
    case ES_SHORTINT:
    case ES_USHORTINT:
        return WidthGroup::Bits8;
    case ES_WORD:
    case ES_INT:
    case ES_UINT:
        return WidthGroup::Bits16;
    case ES_DWORD:
    case ES_DOUBLEINT:
    case ES_UDOUBLEINT:
        return WidthGroup::Bits32;
    default:
        return WidthGroup::None;
    }
}

// Digits of a width group in radix 16 and radix 2; 0 for no width.
int DigitsOf(WidthGroup group, int radix) {
    const int bits = group == WidthGroup::Bits8    ? 8
                     : group == WidthGroup::Bits16 ? 16
                     : group == WidthGroup::Bits32 ? 32
                                                   : 0;
    return radix == 16 ? bits / 4 : bits;
}

// Radixes outside 2..36 cannot be written or read: they count as decimal.
int UsableRadix(int radix) {
    return radix >= 2 && radix <= 36 ? radix : 10;
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// `v` as an unsigned number in `radix`, lower-case letters, no prefix.
std::string UnsignedDigits(std::uint32_t v, int radix) {
    radix = UsableRadix(radix);
    if (v == 0)
        return "0";
    char buffer[32]; // 32 binary digits at most
    char* first = buffer + sizeof buffer;
    while (v != 0) {
        const auto d = static_cast<int>(v % static_cast<std::uint32_t>(radix));
        *--first = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        v /= static_cast<std::uint32_t>(radix);
    }
    return std::string(first, buffer + sizeof buffer);
}

// Reads a number in `radix` as the C library's unsigned conversion does:
// white space, one optional sign, for radix 16 an optional "0x" prefix,
// then the digits of the radix up to the first other character. `saturate`
// makes a magnitude above 2^32 - 1 give 2^32 - 1 whatever the sign;
// otherwise the digits are accumulated modulo 2^32. A '-' negates modulo
// 2^32. No digit gives 0.
std::uint32_t ReadInRadix(std::string_view text, int radix, bool saturate) {
    radix = UsableRadix(radix);
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (radix == 16 && i + 2 < text.size() && text[i] == '0' &&
        (text[i + 1] == 'x' || text[i + 1] == 'X') && DigitValue(text[i + 2]) < 16)
        i += 2;
    std::uint32_t value = 0;
    bool overflow = false;
    for (; i < text.size() && DigitValue(text[i]) < radix; ++i) {
        const std::uint64_t next =
            static_cast<std::uint64_t>(value) * static_cast<unsigned>(radix) +
            static_cast<unsigned>(DigitValue(text[i]));
        if (next > 0xFFFFFFFFull)
            overflow = true;
        value = static_cast<std::uint32_t>(next);
    }
    if (saturate && overflow)
        return 0xFFFFFFFFu;
    return negative ? 0u - value : value;
}

CString SignedText(LONG v) {
    CString out;
    out.Format("%d", static_cast<int>(v));
    return out;
}

CString UnsignedText(std::uint32_t v) {
    CString out;
    out.Format("%u", static_cast<unsigned>(v));
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Display and input.

CString CSymbol::GetFormatedValue(const CString& value, const CString& format) {
    if (value == ERROR_SETACTVAL || value == ERROR_GETACTVAL || value.IsEmpty())
        return value;
    if (format == COMBOBOX_STATUSFORMAT_BIN)
        return GetHEXBINFormat(value, 2);
    if (format == COMBOBOX_STATUSFORMAT_HEX)
        return GetHEXBINFormat(value, 16);
    if (format == COMBOBOX_STATUSFORMAT_TEXT || format == COMBOBOX_STATUSFORMAT_BOOL)
        return GetTEXTFormat(value, format);
    return value;
}

CString CSymbol::GetDecimalValue(const CString& value, const CString& format) {
    if (value == ERROR_SETACTVAL || value == ERROR_GETACTVAL || value.IsEmpty())
        return value;
    if (format == COMBOBOX_STATUSFORMAT_BIN)
        return GetDEZFormat(value, 2);
    if (format == COMBOBOX_STATUSFORMAT_HEX)
        return GetDEZFormat(value, 16);
    if (format == COMBOBOX_STATUSFORMAT_TEXT || format == COMBOBOX_STATUSFORMAT_BOOL)
        return GetDecimalValueFromTEXT(value);
    return value;
}

// ---------------------------------------------------------------------------
// Building blocks.

CString CSymbol::GetHEXBINFormat(const CString& value, int radix) {
    const LONG number = symbol_detail::DecimalOr(value.view(), 0);
    std::string digits = UnsignedDigits(static_cast<std::uint32_t>(number), radix);
    if (radix != 2 && radix != 16)
        return CString(std::move(digits));
    const int width = DigitsOf(WidthGroupOf(Get_ESTypeSpec(Typ)), radix);
    if (width == 0)
        return CString(std::move(digits));
    // Keep the type's low-order digits: the value wrapped to the type's
    // width, as a cast would wrap it. (Cutting a fixed number of leading
    // characters instead would turn 300 of a BYTE into 00 and 0x12345 of a
    // WORD into 0005.)
    const auto keep = static_cast<std::size_t>(width);
    if (digits.size() > keep)
        digits.erase(0, digits.size() - keep);
    digits.insert(0, keep - digits.size(), '0');
    return CString(std::move(digits));
}

CString CSymbol::GetDEZFormat(const CString& value, int radix) {
    // Values of 100 characters or more are no numbers of any type here.
    if (value.GetLength() >= 100)
        return CString();
    const std::string_view text = value.view();
    switch (Get_ESTypeSpec(Typ)) {
    case ES_BYTE:
    case ES_USHORTINT:
        return UnsignedText(ReadInRadix(text, radix, true) & 0xFFu);
    case ES_WORD:
    case ES_UINT:
        return UnsignedText(ReadInRadix(text, radix, true) & 0xFFFFu);
    case ES_DWORD:
    case ES_UDOUBLEINT:
        return UnsignedText(ReadInRadix(text, radix, true));
    case ES_SHORTINT:
        return SignedText(static_cast<std::int8_t>(ReadInRadix(text, radix, false) & 0xFFu));
    case ES_INT:
        return SignedText(static_cast<std::int16_t>(ReadInRadix(text, radix, false) & 0xFFFFu));
    case ES_DOUBLEINT:
        return SignedText(static_cast<std::int32_t>(ReadInRadix(text, radix, false)));
    default:
        return value;
    }
}

CString CSymbol::GetTEXTFormat(const CString& value, const CString& format) const {
    LONG number = symbol_detail::DecimalOr(value.view(), -1);
    if (format == COMBOBOX_STATUSFORMAT_BOOL && number != 0)
        number = 1;
    CString text;
    if (!EnumMap.Lookup(number, text))
        return CString();
    return text;
}

CString CSymbol::GetDecimalValueFromTEXT(const CString& text) {
    for (const auto& [number, name] : EnumMap)
        if (name == text)
            return SignedText(number);
    return CString();
}

CString CSymbol::CastValue(CString value, const CString& format) {
    if (format == COMBOBOX_STATUSFORMAT_BOOL || format == COMBOBOX_STATUSFORMAT_TEXT)
        return value;
    // Only types of 8, 16 or 32 bits are narrowed. Every other type comes
    // back as given, in every format: its binary or hexadecimal digits are
    // not converted to decimal, so they must not be read as decimal either
    // (an LWORD's "10" in hexadecimal would come back as "a").
    if (WidthGroupOf(Get_ESTypeSpec(Typ)) == WidthGroup::None || Get_ESTypeSpec(Typ) == ES_BOOL)
        return value;
    const bool bin = format == COMBOBOX_STATUSFORMAT_BIN;
    const bool hex = !bin && format == COMBOBOX_STATUSFORMAT_HEX;
    CString decimal = bin ? GetDEZFormat(value, 2) : hex ? GetDEZFormat(value, 16) : value;

    const auto bits = static_cast<std::uint32_t>(symbol_detail::DecimalOr(decimal.view(), 0));
    switch (Get_ESTypeSpec(Typ)) {
    case ES_BYTE:
    case ES_USHORTINT:
        decimal = UnsignedText(bits & 0xFFu);
        break;
    case ES_WORD:
    case ES_UINT:
        decimal = UnsignedText(bits & 0xFFFFu);
        break;
    case ES_DWORD:
    case ES_UDOUBLEINT:
        decimal = UnsignedText(bits);
        break;
    case ES_SHORTINT:
        decimal = SignedText(static_cast<std::int8_t>(bits & 0xFFu));
        break;
    case ES_INT:
        decimal = SignedText(static_cast<std::int16_t>(bits & 0xFFFFu));
        break;
    case ES_DOUBLEINT:
        decimal = SignedText(static_cast<std::int32_t>(bits));
        break;
    default:
        break; // not reached: types without a width returned above
    }
    if (bin)
        return GetHEXBINFormat(decimal, 2);
    if (hex)
        return GetHEXBINFormat(decimal, 16);
    return decimal;
}

// ---------------------------------------------------------------------------
// Offered formats and choices.

namespace {

// Which formats a symbol offers, and which of them is its default.
enum class Offer { None, Text, Bool, Numeric, NumericHexDefault, RealDecimal };

Offer OfferOf(const CString& klasse, ESTypeSpec spec) {
    if (klasse == "Enum")
        return Offer::Text;
    if (klasse != "Simple")
        return Offer::None;
    switch (spec) {
    case ES_VOIDTYPE:
        return Offer::Numeric;
    case ES_BOOL:
        return Offer::Bool;
    case ES_BYTE:
    case ES_WORD:
    case ES_DWORD:
    case ES_LWORD:
        return Offer::NumericHexDefault;
    case ES_SHORTINT:
    case ES_INT:
    case ES_DOUBLEINT:
    case ES_LONGINT:
    case ES_USHORTINT:
    case ES_UINT:
    case ES_UDOUBLEINT:
    case ES_ULONGINT:
        return Offer::Numeric;
    case ES_REAL:
    case ES_LREAL:
        return Offer::RealDecimal;
    default:
        return Offer::None;
    }
}

} // namespace

CString CSymbol::GetStatusformats() const {
    if (Klasse == "Simple" && Typ.IsEmpty())
        return CString();
    switch (OfferOf(Klasse, Get_ESTypeSpec(Typ))) {
    case Offer::Text:
        return COMBOBOX_STATUSFORMAT_TEXT + "\n";
    case Offer::Bool:
        return COMBOBOX_STATUSFORMAT_BOOL + "\n";
    case Offer::Numeric:
    case Offer::NumericHexDefault:
        return COMBOBOX_STATUSFORMAT_BIN + "\n" + COMBOBOX_STATUSFORMAT_DEZ + "\n" +
               COMBOBOX_STATUSFORMAT_HEX + "\n";
    case Offer::RealDecimal:
        return COMBOBOX_STATUSFORMAT_DEZ + "\n";
    case Offer::None:
        break;
    }
    return CString();
}

CString CSymbol::GetDefaultStatusformat() {
    switch (OfferOf(Klasse, Get_ESTypeSpec(Typ))) {
    case Offer::Text:
        return COMBOBOX_STATUSFORMAT_TEXT;
    case Offer::Bool:
        return COMBOBOX_STATUSFORMAT_BOOL;
    case Offer::NumericHexDefault:
        return COMBOBOX_STATUSFORMAT_HEX;
    case Offer::Numeric:
    case Offer::RealDecimal:
        return COMBOBOX_STATUSFORMAT_DEZ;
    case Offer::None:
        break;
    }
    return CString();
}

bool CSymbol::IsValidStatusFormat(const CString& format) const {
    // A plain substring search in the list, as the grid has always asked:
    // the empty format, and any part of an offered name, count as offered.
    return GetStatusformats().view().find(format.view()) != std::string_view::npos;
}

CString CSymbol::GetChoiceList(const CString& format) {
    if (Enum.IsEmpty())
        return CString();
    CString list;
    // The map keeps its keys in ascending order.
    for (const auto& [number, name] : EnumMap) {
        if (format == COMBOBOX_STATUSFORMAT_BIN)
            list += GetHEXBINFormat(SignedText(number), 2) + "\n";
        else if (format == COMBOBOX_STATUSFORMAT_HEX)
            list += GetHEXBINFormat(SignedText(number), 16) + "\n";
        else if (format == COMBOBOX_STATUSFORMAT_DEZ)
            list += SignedText(number) + "\n";
        else if (format == COMBOBOX_STATUSFORMAT_TEXT || format == COMBOBOX_STATUSFORMAT_BOOL)
            list += name + "\n";
    }
    return list;
}
