// GetDEZFormat and the other value conversions on arbitrary text, for every
// type and radix. The first byte picks the type, the second the radix; the
// rest is the text. What the conversions promise:
// - decimal results of the 8, 16 and 32-bit integers lie in the type's
//   range;
// - binary and hexadecimal renderings of those types have exactly the
//   type's width in digits;
// - a rendering converts back to the value the cast gives;
// - a cast, cast again, stays as it is.
#include "CSymbol.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

namespace {

struct TypeInfo {
    const char* name;
    int bits; // 0: no width group
    bool isSigned;
    bool converted; // GetDEZFormat converts its digits
};

const TypeInfo kTypes[] = {
    {"VOID", 0, false, false},    {"BOOL", 8, false, false},  {"BYTE", 8, false, true},
    {"WORD", 16, false, true},    {"DWORD", 32, false, true}, {"LWORD", 0, false, false},
    {"SINT", 8, true, true},      {"INT", 16, true, true},    {"DINT", 32, true, true},
    {"LINT", 0, true, false},     {"USINT", 8, false, true},  {"UINT", 16, false, true},
    {"UDINT", 32, false, true},   {"ULINT", 0, false, false}, {"REAL", 0, false, false},
    {"LREAL", 0, false, false},   {"TIME", 0, false, false},  {"STRING", 0, false, false},
    {"MeinTyp", 0, false, false},
};

void SetTexts() {
    CSymbol::Set_SYMBOLTYP_VOIDTYPE("VOID");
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
    CSymbol::Set_SYMBOLTYP_STRING("STRING");
    CSymbol::Set_COMBOBOX_BOOL_JA("JA");
    CSymbol::Set_COMBOBOX_BOOL_NEIN("NEIN");
    CSymbol::Set_COMBOBOX_STATUSFORMAT_BIN("BIN");
    CSymbol::Set_COMBOBOX_STATUSFORMAT_DEZ("DEZ");
    CSymbol::Set_COMBOBOX_STATUSFORMAT_HEX("HEX");
    CSymbol::Set_COMBOBOX_STATUSFORMAT_TEXT("TEXT");
    CSymbol::Set_COMBOBOX_STATUSFORMAT_BOOL("BOOL");
}

// A decimal text of the whole of a type's range; false otherwise.
bool InRange(std::string_view text, const TypeInfo& t) {
    if (text.empty())
        return false;
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == '-') {
        if (!t.isSigned)
            return false;
        negative = true;
        i = 1;
    }
    if (i >= text.size() || text.size() - i > 10)
        return false;
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
    }
    if (negative)
        v = -v;
    const std::int64_t low = t.isSigned ? -(std::int64_t{1} << (t.bits - 1)) : 0;
    const std::int64_t high =
        t.isSigned ? (std::int64_t{1} << (t.bits - 1)) - 1 : (std::int64_t{1} << t.bits) - 1;
    return v >= low && v <= high;
}

bool AllDigits(std::string_view text, int radix) {
    for (char c : text) {
        const bool ok = radix == 2 ? (c == '0' || c == '1')
                                   : ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetTexts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const TypeInfo& t = kTypes[data[0] % std::size(kTypes)];
    const int radixes[] = {2, 16, 10, 8, 36, 0, 1, 37, -16};
    const int otherRadix = radixes[data[1] % std::size(radixes)];
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    const CString text(bytes);

    CSymbol s;
    s.Set_Typ(t.name);
    s.Set_Enum("a(0)\nb(1)\nc(-1)\nd(255)\n");

    for (int radix : {2, 16, otherRadix}) {
        const CString dez = s.GetDEZFormat(text, radix);
        if (text.GetLength() >= 100) {
            if (!dez.IsEmpty())
                std::abort();
        } else if (t.converted && !InRange(dez.view(), t)) {
            std::abort();
        } else if (!t.converted && dez != text) {
            std::abort();
        }
        const CString digits = s.GetHEXBINFormat(text, radix);
        if ((radix == 2 || radix == 16) && t.bits != 0) {
            if (digits.GetLength() != (radix == 16 ? t.bits / 4 : t.bits) ||
                !AllDigits(digits.view(), radix))
                std::abort();
            // Back to decimal: the value the cast gives.
            if (t.converted && s.GetDEZFormat(digits, radix) != s.CastValue(text, "DEZ"))
                std::abort();
        }
    }

    for (const char* format : {"BIN", "DEZ", "HEX", "TEXT", "BOOL", "", "other"}) {
        const CString cast = s.CastValue(text, format);
        if (s.CastValue(cast, format) != cast)
            std::abort();
        if (t.converted && std::string_view(format) == "DEZ" && !InRange(cast.view(), t))
            std::abort();
        const CString shown = s.GetFormatedValue(text, format);
        const CString back = s.GetDecimalValue(text, format);
        (void)shown;
        (void)back;
        (void)s.GetTEXTFormat(text, format);
        (void)s.GetChoiceList(format);
    }
    (void)s.GetDecimalValueFromTEXT(text);
    return 0;
}
