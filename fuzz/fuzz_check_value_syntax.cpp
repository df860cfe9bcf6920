// CheckValueSyntax of typed durations on a TIME symbol, with the reference
// type information component registered as a host would have it. An
// accepted text must be a duration literal whose value fits 32-bit
// milliseconds, each unit within its range; the check must never change
// the symbol. The same bytes also go through the other types and formats.
#include "CSymbol.h"
#include "refsymbol/IecDateTime.h"
#include "refsymbol/TypeInfoComponent.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

namespace {

const char* const kTypes[] = {"BOOL",  "BYTE", "WORD",  "DWORD", "LWORD", "SINT",  "INT",
                              "DINT",  "LINT", "USINT", "UINT",  "UDINT", "ULINT", "REAL",
                              "LREAL", "TIME", "DATE",  "TOD",   "DT",    "STRING"};

void SetTexts() {
    CSymbol::Set_SYMBOLTYP_BOOL("BOOL");
    CSymbol::Set_SYMBOLTYP_BYTE("BYTE");
    CSymbol::Set_SYMBOLTYP_WORD("WORD");
    CSymbol::Set_SYMBOLTYP_DWORD("DWORD");
    CSymbol::Set_SYMBOLTYP_LWORD("LWORD");
    CSymbol::Set_SYMBOLTYP_SHORTINT("SINT");
    CSymbol::Set_SYMBOLTYP_INT("INT");
    CSymbol::Set_SYMBOLTYP_DOUBLEINT("DINT");
    CSymbol::Set_SYMBOLTYP_LONGINT("LINT");
    CSymbol::Set_SYMBOLTYP_USHORTINT("USINT");
    CSymbol::Set_SYMBOLTYP_UINT("UINT");
    CSymbol::Set_SYMBOLTYP_UDOUBLEINT("UDINT");
    CSymbol::Set_SYMBOLTYP_ULONGINT("ULINT");
    CSymbol::Set_SYMBOLTYP_REAL("REAL");
    CSymbol::Set_SYMBOLTYP_LREAL("LREAL");
    CSymbol::Set_SYMBOLTYP_TIME("TIME");
    CSymbol::Set_SYMBOLTYP_DATE("DATE");
    CSymbol::Set_SYMBOLTYP_TOD("TOD");
    CSymbol::Set_SYMBOLTYP_DT("DT");
    CSymbol::Set_SYMBOLTYP_STRING("STRING");
    CSymbol::Set_COMBOBOX_BOOL_JA("JA");
    CSymbol::Set_COMBOBOX_BOOL_NEIN("NEIN");
    CSymbol::Set_COMBOBOX_STATUSFORMAT_BIN("BIN");
    CSymbol::Set_COMBOBOX_STATUSFORMAT_DEZ("DEZ");
    CSymbol::Set_COMBOBOX_STATUSFORMAT_HEX("HEX");
    CSymbol::Set_COMBOBOX_STATUSFORMAT_TEXT("TEXT");
    CSymbol::Set_COMBOBOX_STATUSFORMAT_BOOL("BOOL");
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The milliseconds of an accepted duration, read independently: T#, then
// components "digits unit" in descending order, an optional '_' between.
// Returns false when the text is no such literal.
bool DurationMilliseconds(std::string_view text, std::uint64_t& total, bool& inRange) {
    if (text.size() < 2 || Upper(text[0]) != 'T' || text[1] != '#')
        return false;
    std::size_t i = 2;
    int lastRank = -1;
    total = 0;
    inRange = true;
    static const std::uint64_t kUnit[] = {86400000, 3600000, 60000, 1000, 1};
    static const std::uint64_t kLimit[] = {50, 24, 60, 60, 1000};
    while (i < text.size()) {
        std::uint64_t n = 0;
        std::size_t digits = 0;
        for (; i < text.size(); ++i) {
            if (text[i] == '_' && digits > 0 && i + 1 < text.size() && text[i + 1] >= '0' &&
                text[i + 1] <= '9')
                continue; // an underscore between digits
            if (text[i] < '0' || text[i] > '9')
                break;
            n = n > 100000000000ULL ? n : n * 10 + static_cast<std::uint64_t>(text[i] - '0');
            ++digits;
        }
        if (digits == 0 || i >= text.size())
            return false;
        int rank = -1;
        const char u = Upper(text[i]);
        if (u == 'M' && i + 1 < text.size() && Upper(text[i + 1]) == 'S') {
            rank = 4;
            i += 2;
        } else {
            rank = u == 'D' ? 0 : u == 'H' ? 1 : u == 'M' ? 2 : u == 'S' ? 3 : -1;
            ++i;
        }
        if (rank <= lastRank)
            return false;
        if (n >= kLimit[rank])
            inRange = false;
        total += n * kUnit[rank];
        lastRank = rank;
        if (i < text.size() && text[i] == '_')
            ++i;
    }
    return lastRank >= 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetTexts();
    static DWORD cookie = 0;
    if (FAILED(refsymbol::RegisterTypeInfoComponent(&cookie)))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const CString value(bytes);

    CSymbol time;
    time.Set_Typ("TIME");
    CString before;
    time.Add(before);
    const int valid = time.CheckValueSyntax(value, "", nullptr);
    if (valid != 0 && valid != 1)
        std::abort();
    CString after;
    time.Add(after);
    if (before != after)
        std::abort();
    if (valid == 1 && !value.IsEmpty()) {
        // A duration the checker and the duration rules both accept.
        const auto literal = refsymbol::CheckIecLiteral(bytes);
        if (literal.verdict != refsymbol::IECLIT_VALID ||
            literal.kind != refsymbol::IecLiteralKind::Duration)
            std::abort();
        std::uint64_t ms = 0;
        bool inRange = true;
        if (!DurationMilliseconds(bytes, ms, inRange) || !inRange || ms > 4294967295ULL)
            std::abort();
    }

    // The same text as any type in any format.
    if (size > 0) {
        CSymbol other;
        other.Set_Typ(kTypes[data[0] % std::size(kTypes)]);
        const CString rest(bytes.substr(1));
        const CString formats[] = {"BIN", "DEZ", "HEX", "TEXT", "BOOL", ""};
        for (const CString& format : formats) {
            const int r = other.CheckValueSyntax(rest, format, nullptr);
            if (r != 0 && r != 1)
                std::abort();
        }
    }
    return 0;
}
