// Line lexer throughput in lines per second: keyword lines of the kind
// project streams hold, read through each source the lexer takes.
#include "CLineLexer.h"

#include "winplat/com.h"
#include "winplat/stream.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

// Five keys with the ids ParseLine returns when a line starts with one of them; the keys, ids and
// order are those of the conversion-info reader, so this bench lexes the lines that reader sees.
const CLineLexer::KeyIdent kKeys[] = {
    {"<INSTANCES>=", 3},        {"<ORIG_INT_VER>=", 5}, {"<ORIG_VERSION_MAJ>=", 2},
    {"<ORIG_VERSION_MIN>=", 1}, {"<TMP_FILE>=", 4},
};
// Must equal the number of entries in kKeys; it is written out rather than derived from the array.
constexpr int kKeyCount = 5;
constexpr int kLines = 100000;

// kLines lines: mostly keyword lines, with comments, empty lines and
// unknown keys among them.
const std::string& Text() {
    // Built on the first call and then kept, so all three benchmarks read the same text.
    static const std::string text = [] {
        std::string t;
        for (int i = 0; i < kLines; ++i) {
            // Each block of eight lines holds five keyword lines (cases 0 to 4), a comment, an
            // empty line and an unknown key; for example i = 10 gives 10 % 8 = 2 and the line
            // "<INSTANCES>=10".
            switch (i % 8) {
            case 0:
                t += "<ORIG_VERSION_MIN>=" + std::to_string(i % 100);
                break;
            case 1:
                t += "<ORIG_VERSION_MAJ>=4";
                break;
            case 2:
                t += "<INSTANCES>=" + std::to_string(i);
                break;
            case 3:
                t += "<TMP_FILE>=C:\\temp\\conversion_" + std::to_string(i) + ".tmp";
                break;
            case 4:
                t += "<ORIG_INT_VER>=70.01.00.00";
                break;
            case 5:
                t += "# a comment line";
                break;
            case 6:
                break;
            default:
                t += "<UNKNOWN_KEY>=value";
                break;
            }
            // Every line, the last one included, ends in a line feed, so the text holds exactly
            // kLines separators.
            t += '\n';
        }
        return t;
    }();
    return text;
}

void SetRate(benchmark::State& state, std::int64_t lines) {
    // kIsRate divides the total counted over all iterations by the run's time, which gives lines
    // per second.
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

void BM_LexerIStream(benchmark::State& state) {
    winplat::ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    ULONG written = 0;
    // Write leaves the seek pointer at the end, which is why each iteration seeks back to the
    // start.
    stream->Write(Text().data(), static_cast<ULONG>(Text().size()), &written);
    CLineLexer lexer(256, kKeys, kKeyCount, '\n');
    std::int64_t lines = 0;
    for (auto _ : state) {
        LARGE_INTEGER zero{};
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        // Comment, empty and unknown-key lines return neither end code, so they are counted as
        // well.
        for (int r; (r = lexer.ParseLine(stream.Get())) != CLineLexer::LexEndOfInput &&
                    r != CLineLexer::LexNoSeparator;)
            ++lines;
    }
    SetRate(state, lines);
}
BENCHMARK(BM_LexerIStream)->Unit(benchmark::kMillisecond);

void BM_LexerStringStream(benchmark::State& state) {
    CLineLexer lexer(256, kKeys, kKeyCount, '\n');
    std::int64_t lines = 0;
    for (auto _ : state) {
        // A new stream per iteration copies the whole text, so that copy is part of the timed
        // work.
        std::stringstream in(Text());
        for (int r; (r = lexer.ParseLine(in)) != CLineLexer::LexEndOfInput;)
            ++lines;
    }
    SetRate(state, lines);
}
BENCHMARK(BM_LexerStringStream)->Unit(benchmark::kMillisecond);

void BM_LexerNextLineAndText(benchmark::State& state) {
    CLineLexer lexer(256, kKeys, kKeyCount, '\n');
    std::int64_t lines = 0;
    for (auto _ : state) {
        const char* at = Text().c_str();
        // NextLine yields the address of the separator that ends the line at at, or null when none
        // is left; sep + 1 then steps to the start of the next line.
        while (const char* sep = lexer.NextLine(at, '\n')) {
            benchmark::DoNotOptimize(lexer.ParseLine(lexer.Line()));
            ++lines;
            at = sep + 1;
        }
    }
    SetRate(state, lines);
}
BENCHMARK(BM_LexerNextLineAndText)->Unit(benchmark::kMillisecond);

} // namespace
