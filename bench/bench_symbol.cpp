// The symbol model's result strings: writing and reading lists of 1,000 to
// 100,000 symbols, filling a list from a 16-bit text, and copying arrays of
// symbols. Every cost should grow linearly with the number of symbols; the
// complexity fit at the end of each family shows it.
#include "CSymbol.h"
#include "host_texts.h"

#include "winplat/codepage.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void SetTexts() {
    ridorezo::SetHostTexts(ridorezo::HostLanguage::German);
}

// A list of `count` symbols as a host would hold it: members of structures
// in arrays, with designations, values, addresses and enumerations.
CString MakeList(int count, char separator = '\v') {
    SetTexts();
    CString text;
    for (int i = 0; i < count; ++i) {
        CSymbol s;
        const std::string base = "stAnlage.astAchsen[" + std::to_string(i / 4) + "]";
        const char* member[] = {".bReferenziert", ".iDrehzahl", ".rPosition", ".eModus"};
        s.Set_BasisESName(CString(base + member[i % 4]));
        s.Set_GridName(CString(std::string(member[i % 4] + 1)));
        s.Set_StrukturierterName(CString("stAnlage.astAchsen." + base + member[i % 4]));
        s.Update_Attribut(2, "Istwert der Achse mit einer l\xe4ngeren Bezeichnung");
        s.Set_Typ(i % 4 == 0 ? "BOOL" : i % 4 == 2 ? "REAL" : "INT");
        if (i % 4 == 3)
            s.Set_Enum("Hand(0)\nAutomatik(1)\nEinrichten(2)\n");
        s.Set_AnfangsWert(CString(std::to_string(i % 1000)));
        if (i % 8 == 1)
            s.Set_IOAdresse(ES_INT, static_cast<short>(i % 512), 0, 0x4200);
        s.SetObjectID("{5B0C2F4E-1A7D-4E3B-9C61-2D8F0A4B7E19}");
        s.Add(text);
    }
    if (separator != '\v') {
        std::string t = text.str();
        for (char& c : t)
            if (c == '\v')
                c = separator;
        text = CString(t);
    }
    return text;
}

void Counters(benchmark::State& state, std::size_t bytes) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
    state.SetComplexityN(state.range(0));
}

void BM_WriteResultString(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    CArray<CSymbol, CSymbol&> list;
    CSymbol::FillSymbolList_FromResultString(MakeList(n), list);
    std::size_t bytes = 0;
    for (auto _ : state) {
        CString out;
        for (CSymbol& s : list)
            s.Add(out);
        bytes = static_cast<std::size_t>(out.GetLength());
        benchmark::DoNotOptimize(out);
    }
    Counters(state, bytes);
}

// Record by record with Read, as a host does that keeps its own symbols.
void BM_ReadRecords(benchmark::State& state) {
    const CString text = MakeList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CSymbol s;
        int pos = 0;
        int records = 0;
        while (pos < text.GetLength()) {
            s.Read(text, pos);
            ++records;
        }
        benchmark::DoNotOptimize(records);
    }
    Counters(state, static_cast<std::size_t>(text.GetLength()));
}

void BM_FillListFromAnsi(benchmark::State& state) {
    const CString text = MakeList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CArray<CSymbol, CSymbol&> list;
        CSymbol::FillSymbolList_FromResultString(text, list);
        benchmark::DoNotOptimize(list.GetData());
    }
    Counters(state, static_cast<std::size_t>(text.GetLength()));
}

// Records separated by ";" alone: no "\v" anywhere, the case in which a
// search for the next "\v" from every attribute would scan the rest of the
// text again and again.
void BM_FillListSemicolons(benchmark::State& state) {
    const CString text = MakeList(static_cast<int>(state.range(0)), ';');
    for (auto _ : state) {
        CArray<CSymbol, CSymbol&> list;
        CSymbol::FillSymbolList_FromResultString(text, list);
        benchmark::DoNotOptimize(list.GetData());
    }
    Counters(state, static_cast<std::size_t>(text.GetLength()));
}

void BM_FillListFromWide(benchmark::State& state) {
    const CString text = MakeList(static_cast<int>(state.range(0)));
    const std::u16string wide = winplat::AnsiToWide(text.view());
    for (auto _ : state) {
        CArray<CSymbol, CSymbol&> list;
        CSymbol::FillSymbolList_FromResultString(wide.c_str(), list);
        benchmark::DoNotOptimize(list.GetData());
    }
    Counters(state, wide.size() * 2);
}

void BM_CopySymbolArray(benchmark::State& state) {
    const CString text = MakeList(static_cast<int>(state.range(0)));
    CArray<CSymbol, CSymbol&> list;
    CSymbol::FillSymbolList_FromResultString(text, list);
    for (auto _ : state) {
        CArray<CSymbol, CSymbol&> copy;
        copy.Copy(list);
        benchmark::DoNotOptimize(copy.GetData());
    }
    Counters(state, static_cast<std::size_t>(text.GetLength()));
}

#define SYMBOL_SIZES RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)

BENCHMARK(BM_WriteResultString)->SYMBOL_SIZES->Complexity(benchmark::oN);
BENCHMARK(BM_ReadRecords)->SYMBOL_SIZES->Complexity(benchmark::oN);
BENCHMARK(BM_FillListFromAnsi)->SYMBOL_SIZES->Complexity(benchmark::oN);
BENCHMARK(BM_FillListSemicolons)->SYMBOL_SIZES->Complexity(benchmark::oN);
BENCHMARK(BM_FillListFromWide)->SYMBOL_SIZES->Complexity(benchmark::oN);
BENCHMARK(BM_CopySymbolArray)->SYMBOL_SIZES->Complexity(benchmark::oN);

} // namespace
