// XX encoding and decoding throughput on the largest block the 24-bit size
// header holds (16 MiB less one byte). The throughput counts data bytes in
// both directions, so the two figures compare directly; bytes_per_second is
// printed in binary units (G/s = GiB/s), bench/xx_vs_base64.sh turns it into
// MB/s (10^6 bytes) beside the system's base64.
#include "wFunctionsXX.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned int kBlockSize = 0xFFFFFF;

const std::vector<unsigned char>& Block() {
    static const std::vector<unsigned char> block = [] {
        std::vector<unsigned char> data(kBlockSize);
        std::uint64_t state = 0x2545F4914F6CDD1Dull;
        for (auto& b : data) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            b = static_cast<unsigned char>(state >> 32);
        }
        return data;
    }();
    return block;
}

void SetThroughput(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBlockSize);
}

void BM_XXEncode(benchmark::State& state) {
    const auto& data = Block();
    for (auto _ : state) {
        unsigned int textSize = 0;
        char* text = wFunctions::XXEncode(data.data(), kBlockSize, &textSize);
        benchmark::DoNotOptimize(text);
        std::free(text);
    }
    SetThroughput(state);
}
BENCHMARK(BM_XXEncode)->Unit(benchmark::kMillisecond);

void BM_XXDecode(benchmark::State& state) {
    char* text = wFunctions::XXEncode(Block().data(), kBlockSize, nullptr);
    for (auto _ : state) {
        unsigned int size = 0;
        void* data = wFunctions::XXDecode(text, &size);
        benchmark::DoNotOptimize(data);
        std::free(data);
    }
    std::free(text);
    SetThroughput(state);
}
BENCHMARK(BM_XXDecode)->Unit(benchmark::kMillisecond);

// The packing of one GUID, for scale: the host packs GUIDs into names.
void BM_EncodeDecodeUUID(benchmark::State& state) {
    GUID guid{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    char packed[22];
    for (auto _ : state) {
        wFunctions::EncodeUUID(guid, packed);
        benchmark::DoNotOptimize(packed);
        guid = wFunctions::DecodeUUID(packed);
        benchmark::DoNotOptimize(guid);
    }
}
BENCHMARK(BM_EncodeDecodeUUID);

} // namespace
