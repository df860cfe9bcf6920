// Value display and input: GetFormatedValue and GetDecimalValue in each of
// the five status formats, and CheckValueSyntax for each kind of type (the
// date and time types with the reference type information component
// registered, as a host would have it; strings against the reference
// symbol data server).
#include "CSymbol.h"
#include "host_texts.h"
#include "refsymbol/ReferenceSymbolServer.h"
#include "refsymbol/TypeInfoComponent.h"

#include "winplat/com.h"

#include <benchmark/benchmark.h>

#include <iterator>
#include <string>

namespace {

// The same object id as a GUID and as text: the symbol gets the text and the server's entry gets
// the GUID, together with key 7, so the two match.
const GUID kObject = winplat::GuidLiteral("{5B0C2F4E-1A7D-4E3B-9C61-2D8F0A4B7E19}");
constexpr const char* kObjectText = "{5B0C2F4E-1A7D-4E3B-9C61-2D8F0A4B7E19}";

void SetTexts() {
    ridorezo::SetHostTexts(ridorezo::HostLanguage::German);
}

// A symbol of a type with an enumeration of 16 values, read from its record
// and copied as a host's list does.
class BenchSymbol : public CSymbol {
public:
    // Sets the class, type, object id and key directly, then an enumeration when the class is
    // "Enum".
    BenchSymbol(const char* typ, const char* klasse) {
        Klasse = klasse;
        Set_Typ(typ);
        ObjektID = kObjectText;
        // Releases whatever Symbolschluessel held before it is set to the integer key 7.
        VariantClear(&Symbolschluessel);
        Symbolschluessel.vt = VT_I4;
        Symbolschluessel.lVal = 7;
        if (Klasse == "Enum") {
            std::string e;
            // Sixteen entries from i = -8 to 7, each named "Zustand" plus i with the value 3i,
            // e.g. "Zustand3(9)"; the TEXT case shows value 9, which is that entry.
            for (int i = -8; i < 8; ++i)
                e += "Zustand" + std::to_string(i) + "(" + std::to_string(i * 3) + ")\n";
            Set_Enum(CString(e));
        }
    }
};

struct FormatCase {
    const char* name;
    const CString* format;
    const char* typ;
    const char* klasse;
    const char* decimal; // the value shown
};

// Indexed by state.range(0), so the five entries match DenseRange(0, 4); the three DINT cases
// share one value so that only the format differs.
const FormatCase kFormats[] = {
    {"BIN", &CSymbol::COMBOBOX_STATUSFORMAT_BIN, "DINT", "Simple", "-123456"},
    {"DEZ", &CSymbol::COMBOBOX_STATUSFORMAT_DEZ, "DINT", "Simple", "-123456"},
    {"HEX", &CSymbol::COMBOBOX_STATUSFORMAT_HEX, "DINT", "Simple", "-123456"},
    {"TEXT", &CSymbol::COMBOBOX_STATUSFORMAT_TEXT, "INT", "Enum", "9"},
    {"BOOL", &CSymbol::COMBOBOX_STATUSFORMAT_BOOL, "BOOL", "Simple", "1"},
};

void BM_GetFormatedValue(benchmark::State& state) {
    SetTexts();
    const FormatCase& c = kFormats[state.range(0)];
    BenchSymbol s(c.typ, c.klasse);
    const CString value(c.decimal);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.GetFormatedValue(value, *c.format));
    state.SetLabel(c.name);
    state.SetItemsProcessed(state.iterations());
}
// Runs the five format cases as separate benchmarks, each labelled with its name.
BENCHMARK(BM_GetFormatedValue)->DenseRange(0, 4);

void BM_GetDecimalValue(benchmark::State& state) {
    SetTexts();
    const FormatCase& c = kFormats[state.range(0)];
    BenchSymbol s(c.typ, c.klasse);
    // Produced once outside the loop, so only the conversion back to a decimal value is timed.
    const CString shown = s.GetFormatedValue(c.decimal, *c.format);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.GetDecimalValue(shown, *c.format));
    state.SetLabel(c.name);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetDecimalValue)->DenseRange(0, 4);

struct CheckCase {
    const char* typ;
    const CString* format; // null: no status format
    const char* value;
};

// Indexed by state.range(0); the DenseRange below runs from 0 to the table's size minus one, so an
// added entry is benchmarked without other changes.
const CheckCase kChecks[] = {
    {"BYTE", &CSymbol::COMBOBOX_STATUSFORMAT_DEZ, "200"},
    {"SINT", &CSymbol::COMBOBOX_STATUSFORMAT_DEZ, "-100"},
    {"INT", &CSymbol::COMBOBOX_STATUSFORMAT_DEZ, "-12345"},
    {"UDINT", &CSymbol::COMBOBOX_STATUSFORMAT_DEZ, "4000000000"},
    {"DINT", &CSymbol::COMBOBOX_STATUSFORMAT_DEZ, "-2000000000"},
    {"REAL", &CSymbol::COMBOBOX_STATUSFORMAT_DEZ, "1.25e3"},
    {"LREAL", &CSymbol::COMBOBOX_STATUSFORMAT_DEZ, "-3.14159265358979"},
    {"WORD", &CSymbol::COMBOBOX_STATUSFORMAT_HEX, "beef"},
    {"DWORD", &CSymbol::COMBOBOX_STATUSFORMAT_BIN, "10101010101010101010101010101010"},
    {"TIME", nullptr, "T#1d_2h_3m_4s_5ms"},
    {"DATE", nullptr, "D#2024-02-29"},
    {"TOD", nullptr, "TOD#23:59:59.999"},
    {"DT", nullptr, "DT#2024-02-29-23:59:59.999"},
    {"STRING", nullptr, "Maschine 1 bereit"},
};

void BM_CheckValueSyntax(benchmark::State& state) {
    SetTexts();
    const CheckCase& c = kChecks[state.range(0)];
    DWORD cookie = 0;
    // Registered for each run and revoked at its end through the cookie this call fills.
    refsymbol::RegisterTypeInfoComponent(&cookie);
    auto server = winplat::MakeComObject<refsymbol::ReferenceSymbolServer>();
    refsymbol::ServerSymbol known;
    known.objectId = kObject;
    known.key = 7;
    // The string case's text of 17 characters stays within this length.
    known.maxStringLength = 80;
    server->AddSymbol(std::move(known));

    BenchSymbol s(c.typ, "Simple");
    const CString format = c.format ? *c.format : CString();
    const CString value(c.value);
    // Each value is checked once before timing; any result but 1 marks the run as failed, and a
    // run skipped before its loop runs no iterations.
    if (s.CheckValueSyntax(value, format, server.Get()) != 1)
        state.SkipWithError("the value is not valid");
    for (auto _ : state)
        benchmark::DoNotOptimize(s.CheckValueSyntax(value, format, server.Get()));
    state.SetLabel(c.typ);
    state.SetItemsProcessed(state.iterations());
    refsymbol::RevokeTypeInfoComponent(cookie);
}
BENCHMARK(BM_CheckValueSyntax)->DenseRange(0, static_cast<int>(std::size(kChecks)) - 1);

} // namespace
