// Value syntax checks: whether a text a user typed is acceptable for the
// symbol's type in the status format it was typed in, before the host
// converts and writes it.
//
// Binary and hexadecimal input is checked for its characters and its number
// of digits, decimal input by the numeric validators, durations by their
// own rules below, date and time literals by the host's type information
// component, and strings against the maximum length the symbol data server
// reports. A component or server that cannot answer lets the value pass
// rather than block the user. The symbol is not changed and nothing is
// reported.
#include "CSymbol.h"
#include "ITypeInfoComponent.h"
#include "wEKMSynChecks.h"

#include "symbol_internal.h"

#include "winplat/com.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kBinaryDigits = "01";
constexpr std::string_view kHexDigits = "0123456789abcdefABCDEF";
constexpr std::string_view kDurationCharacters = "0123456789tT#dDhHmMsS_";

// The checker is asked with an empty type name and this type code: a
// literal of any of the date and time types (duration, date, time of day,
// date and time) will do. The symbol's own type narrows nothing here; a
// TIME value is held to the duration rules below as well.
constexpr LONG kAnyDateOrTimeType = ES_ANY;

bool AllOf(std::string_view text, std::string_view allowed) {
    return text.find_first_not_of(allowed) == std::string_view::npos;
}

// The most digits binary (radix 2) or hexadecimal (radix 16) input may have
// for a type; 0 for no limit.
int DigitLimit(ESTypeSpec spec, int radix) {
    int bits = 0;
    switch (spec) {
    case ES_BOOL:
    case ES_BYTE:
    case ES_SHORTINT:
    case ES_USHORTINT:
        bits = 8;
        break;
    case ES_WORD:
    case ES_INT:
    case ES_UINT:
        bits = 16;
        break;
    case ES_DWORD:
    case ES_DOUBLEINT:
    case ES_UDOUBLEINT:
        bits = 32;
        break;
    default:
        return 0;
    }
    return radix == 16 ? bits / 4 : bits;
}

int CheckDigits(std::string_view value, std::string_view allowed, ESTypeSpec spec, int radix) {
    if (!AllOf(value, allowed))
        return 0;
    const int limit = DigitLimit(spec, radix);
    return limit == 0 || static_cast<int>(value.size()) <= limit ? 1 : 0;
}

// Decimal input through the numeric validators, on a working copy (they cut
// trailing white space off the text they are given).
int CheckDecimal(std::string_view value, ESTypeSpec spec) {
    // The validators read a terminated text: a zero byte inside the value
    // would hide everything behind it, so such a value is no number.
    if (value.find('\0') != std::string_view::npos)
        return 0;
    std::string work(value);
    switch (spec) {
    case ES_BYTE:
    case ES_WORD:
    case ES_DWORD:
    case ES_LWORD:
    case ES_USHORTINT:
    case ES_UINT:
    case ES_UDOUBLEINT:
    case ES_ULONGINT: {
        ULONG number = 0;
        if (!wEKMSynChecks::ValidateUnsignedLong(work.data(), number))
            return 0;
        if ((spec == ES_BYTE || spec == ES_USHORTINT) && number > 255)
            return 0;
        if ((spec == ES_WORD || spec == ES_UINT) && number > 65535)
            return 0;
        return 1;
    }
    case ES_SHORTINT:
    case ES_INT:
    case ES_DOUBLEINT:
    case ES_LONGINT: {
        LONG number = 0;
        if (!wEKMSynChecks::ValidateLong(work.data(), number))
            return 0;
        if (spec == ES_SHORTINT && (number < -128 || number > 127))
            return 0;
        if (spec == ES_INT && (number < -32768 || number > 32767))
            return 0;
        return 1;
    }
    case ES_REAL: {
        float number = 0;
        return wEKMSynChecks::ValidateFloat(work.data(), number) ? 1 : 0;
    }
    case ES_LREAL: {
        double number = 0;
        return wEKMSynChecks::ValidateDouble(work.data(), number) ? 1 : 0;
    }
    default:
        return 0; // BOOL, VOID and the rest are not entered in decimal
    }
}

} // namespace

int CSymbol::CheckValueSyntax(const CString& value, const CString& format,
                              IEKMSymboldatenserver* server) {
    if (Typ.IsEmpty())
        return 0;
    if (value.IsEmpty())
        return 1;
    const std::string_view text = value.view();
    const ESTypeSpec spec = Get_ESTypeSpec(Typ);

    // Enumeration and boolean texts are chosen from a list, not typed.
    if (format == COMBOBOX_STATUSFORMAT_BOOL || format == COMBOBOX_STATUSFORMAT_TEXT)
        return 1;
    if (format == COMBOBOX_STATUSFORMAT_BIN)
        return CheckDigits(text, kBinaryDigits, spec, 2);
    if (format == COMBOBOX_STATUSFORMAT_HEX)
        return CheckDigits(text, kHexDigits, spec, 16);
    if (format == COMBOBOX_STATUSFORMAT_DEZ)
        return CheckDecimal(text, spec);

    switch (spec) {
    case ES_TIME:
        if (!AllOf(text, kDurationCharacters))
            return 0;
        if (!isValidDateTime(value))
            return 0;
        return isValidTime(value) ? 1 : 0;
    case ES_DATE:
    case ES_TOD:
    case ES_DT:
        return isValidDateTime(value) ? 1 : 0;
    case ES_STRING: {
        if (!server)
            return 1;
        const GUID objectId = symbol_detail::ParseObjectId(ObjektID);
        LONG maxLength = 0;
        LONG status = 0;
        const HRESULT hr =
            server->GetMaxStringLength(objectId, Symbolschluessel, &maxLength, &status);
        if (FAILED(hr) || status != 0)
            return 1; // the server cannot tell: do not block the user
        // Lengths count the bytes of the 8-bit text, which are its characters
        // in a single-byte code page.
        return value.GetLength() <= maxLength ? 1 : 0;
    }
    default:
        return 1;
    }
}

bool CSymbol::isValidDateTime(CString value) {
    winplat::ComPtr<ITypeInfoDateTime> checker;
    const HRESULT created =
        CoCreateInstance(CLSID_TypeInfoComponent, nullptr, TYPEINFO_DATETIME_CLSCTX,
                         IID_ITypeInfoDateTime, checker.ReleaseAndGetVoidAddress());
    if (FAILED(created) || !checker)
        return true; // no checker to ask: the value passes
    // Preset to "not valid", so that a checker that answers without setting
    // the result does not pass a value it never judged.
    LONG result = 1;
    const HRESULT hr = checker->CheckDateTime("", value.GetString(), kAnyDateOrTimeType, &result);
    checker.Reset();
    return SUCCEEDED(hr) && result == 0;
}

namespace {

// Digit runs are read saturated: any number beyond this is out of every
// range below, and no run of digits can wrap round to a small number.
constexpr std::uint32_t kSaturatedComponent = 0xFFFFFFFFu;

} // namespace

bool CSymbol::isValidTime(CString value) {
    value.MakeUpper();
    std::string_view rest = value.view();
    if (rest.substr(0, 2) != "T#")
        return false;
    const bool underscoreMode = rest.find('_') != std::string_view::npos;

    std::uint32_t days = 0, hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
    std::size_t skip = 2; // "T#"
    for (;;) {
        rest.remove_prefix(skip < rest.size() ? skip : rest.size());
        std::uint64_t number = 0;
        std::size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
            number = number * 10 + static_cast<std::uint64_t>(rest[digits] - '0');
            if (number > kSaturatedComponent)
                number = kSaturatedComponent;
            ++digits;
        }
        rest.remove_prefix(digits);
        if (rest.empty())
            break;
        const auto n = static_cast<std::uint32_t>(number);
        switch (rest[0]) {
        case 'D':
            days = n;
            skip = 1;
            break;
        case 'H':
            hours = n;
            skip = 1;
            break;
        case 'M':
            if (rest.size() >= 2 && rest[1] == 'S') {
                milliseconds = n;
                skip = 2;
            } else {
                minutes = n;
                skip = 1;
            }
            break;
        case 'S':
            seconds = n;
            skip = 1;
            break;
        default:
            break; // no unit: nothing is set, the skip stays
        }
        // With underscores, every unit followed by more text must be
        // followed by '_' directly.
        if (rest.size() >= 2 && rest[1] == '_')
            skip += 1;
        else if (skip < rest.size() && underscoreMode)
            return false;
    }

    // At most 4294967295 ms: 49 days, 17 h, 2 min, 47 s, 295 ms.
    if (days > 49 || (days == 49 && hours > 17) || (days == 49 && hours == 17 && minutes > 2) ||
        (days == 49 && hours == 17 && minutes == 2 && seconds > 47) ||
        (days == 49 && hours == 17 && minutes == 2 && seconds == 47 && milliseconds > 295))
        return false;
    // Every component within its own unit.
    if (hours > 23 || minutes > 59 || seconds > 59 || milliseconds > 999)
        return false;
    return true;
}
