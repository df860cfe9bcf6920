// The XML form of symbols: XMLEncode of lists of 1,000, 10,000 and 100,000
// symbols. Bytes per second count the result string read; the cost should
// grow linearly with the number of symbols, as the complexity fit at the end
// of each family shows.
#include "CSymbol.h"
#include "host_texts.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void SetTexts() {
    ridorezo::SetHostTexts(ridorezo::HostLanguage::German);
}

// A list of `count` symbols as a host would hold it: members of structures
// in arrays, with designations, values, units, addresses, enumerations and
// comments. With `hostile`, every fourth comment holds "]]>" and every
// fourth designation "<" and "&", so that the escaping has work to do.
CString MakeList(int count, bool hostile) {
    SetTexts();
    CString text;
    for (int i = 0; i < count; ++i) {
        CSymbol s;
        const std::string base = "stAnlage.astAchsen[" + std::to_string(i / 4) + "]";
        const char* member[] = {".bReferenziert", ".iDrehzahl", ".rPosition", ".eModus"};
        s.Set_BasisESName(CString(base + member[i % 4]));
        s.Set_GridName(CString(std::string(member[i % 4] + 1)));
        s.Set_StrukturierterName(CString("stAnlage.astAchsen." + base + member[i % 4]));
        s.Update_Attribut(2, hostile && i % 4 == 1
                                 ? "Drehzahl < Grenze & Achse steht"
                                 : "Istwert der Achse mit einer l\xe4ngeren Bezeichnung");
        s.Set_Typ(i % 4 == 0 ? "BOOL" : i % 4 == 2 ? "REAL" : "INT");
        if (i % 4 == 3)
            s.Set_Enum("Hand(0)\nAutomatik(1)\nEinrichten(2)\n");
        s.Set_AnfangsWert(CString(std::to_string(i % 1000)));
        s.Update_Attribut(12, i % 4 == 2 ? "mm" : "");
        if (i % 8 == 1)
            s.Set_IOAdresse(ES_INT, static_cast<short>(i % 512), 0, 0x4200);
        if (i % 2 == 0)
            s.Update_Attribut(19, hostile && i % 4 == 0 ? "Grenzwert ]]> 100, Achse < 2"
                                                        : "Kommentar des Anwenders");
        s.SetObjectID("{5B0C2F4E-1A7D-4E3B-9C61-2D8F0A4B7E19}");
        s.Add(text);
    }
    return text;
}

void Encode(benchmark::State& state, bool hostile) {
    CString text = MakeList(static_cast<int>(state.range(0)), hostile);
    std::size_t xmlBytes = 0;
    for (auto _ : state) {
        CString xml;
        CSymbol::XMLEncode(text, xml);
        xmlBytes = static_cast<std::size_t>(xml.GetLength());
        benchmark::DoNotOptimize(xml);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.GetLength()));
    state.counters["xml_bytes"] = static_cast<double>(xmlBytes);
    state.SetComplexityN(state.range(0));
}

void BM_XMLEncode(benchmark::State& state) {
    Encode(state, false);
}

void BM_XMLEncodeEscaping(benchmark::State& state) {
    Encode(state, true);
}

#define SYMBOL_SIZES RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)

BENCHMARK(BM_XMLEncode)->SYMBOL_SIZES->Complexity(benchmark::oN);
BENCHMARK(BM_XMLEncodeEscaping)->SYMBOL_SIZES->Complexity(benchmark::oN);

} // namespace
