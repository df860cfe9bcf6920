#!/usr/bin/env bash
# Builds everything and runs the whole test suite twice: a normal build and
# one under AddressSanitizer and UndefinedBehaviorSanitizer. Then builds the
# libFuzzer harnesses with clang and runs each briefly on its seeds, and runs
# every benchmark once, briefly, so that none of them rots.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

step() { printf '\n=== %s ===\n' "$*"; }

step "normal build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
step "tests"
ctest --test-dir build -j"$jobs" --timeout 600

step "sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRIDOREZO6_SANITIZE=ON \
    -DRIDOREZO6_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
step "tests under sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan -j"$jobs" --timeout 900

if [ -f build/bench/run_all.sh ]; then
    step "benchmarks (short run)"
    bash build/bench/run_all.sh --short
fi

if ls fuzz/*.cpp >/dev/null 2>&1; then
    step "fuzz harnesses"
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DRIDOREZO6_BUILD_FUZZ=ON -DRIDOREZO6_BUILD_TESTS=OFF -DRIDOREZO6_BUILD_BENCH=OFF >/dev/null
    cmake --build build-fuzz -j"$jobs"
    scripts/fuzz.sh build-fuzz 20
fi
step "done"
