#!/usr/bin/env bash
# XX encoding and decoding beside the system's base64 on the same bytes:
#   bench/xx_vs_base64.sh [BUILD_DIR] [RUNS]      (defaults: build, 7)
#
# The comparison: both sides are whole programs doing the same job on the
# same file of 16 MiB less one byte (the largest block an XX size header
# holds) - `base64 -w0 FILE` against `ridorezo xx encode FILE`, and
# `base64 -d TEXT` against `ridorezo xx decode TEXT` - with the input in the
# page cache and the output going to /dev/null. Each side therefore pays for
# starting the process, reading its input and writing its output, and
# nothing else differs; the best of RUNS runs counts, which keeps other load
# on the machine out of the figures. MB/s counts the binary bytes (10^6 per
# MB) in both directions.
#
# Then, when the build has it, bench_xx gives the library's own throughput
# in memory (XXEncode and XXDecode without any input or output).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-7}
tool="$build/bin/ridorezo"
bench="$build/bench/bench_xx"
size=16777215

if [ ! -x "$tool" ]; then
    echo "no $tool: build the ridorezo target first" >&2
    exit 1
fi
command -v base64 >/dev/null || { echo "base64 (coreutils) is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c "$size" /dev/urandom >"$work/data.bin"
base64 -w0 "$work/data.bin" >"$work/data.b64"
"$tool" xx encode "$work/data.bin" >"$work/data.xx"
# Both round trips must hold before their speed means anything.
base64 -d "$work/data.b64" | cmp -s - "$work/data.bin" || { echo "base64 round trip failed" >&2; exit 1; }
"$tool" xx decode "$work/data.xx" | cmp -s - "$work/data.bin" || { echo "xx round trip failed" >&2; exit 1; }

# Best wall time of `runs` runs of a command, in nanoseconds.
best_ns() {
    local best=0 start end t i
    for ((i = 0; i < runs; i++)); do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        t=$((end - start))
        if [ "$best" -eq 0 ] || [ "$t" -lt "$best" ]; then best=$t; fi
    done
    echo "$best"
}

report() { # label nanoseconds
    awk -v label="$1" -v ns="$2" -v bytes="$size" \
        'BEGIN { printf "%-32s %8.1f ms %9.1f MB/s\n", label, ns / 1e6, bytes / (ns / 1e9) / 1e6 }'
}

cat "$work"/* >/dev/null # into the page cache
echo "$size bytes, best of $runs runs, whole programs, output to /dev/null"
report "base64 -w0 (encode)" "$(best_ns base64 -w0 "$work/data.bin")"
report "ridorezo xx encode" "$(best_ns "$tool" xx encode "$work/data.bin")"
report "base64 -d (decode)" "$(best_ns base64 -d "$work/data.b64")"
report "ridorezo xx decode" "$(best_ns "$tool" xx decode "$work/data.xx")"

if [ -x "$bench" ]; then
    echo
    echo "library only, in memory (bench_xx):"
    "$bench" --benchmark_filter='BM_XX' --benchmark_format=json 2>/dev/null |
        awk -F': ' '/"name"/ { gsub(/[",]/, "", $2); name = $2 }
                    /"bytes_per_second"/ { gsub(/,/, "", $2);
                        printf "%-32s %20.1f MB/s\n", name, $2 / 1e6 }'
fi
