#!/usr/bin/env bash
# The main job: builds the library and the command-line tool and runs
# `ridorezo demo` with a private settings store and trace file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target ridorezo zxwtrcax zxtoolax6 zxcputax6 -j"$(nproc)"
mkdir -p "$build/demo"
export RIDOREZO6_SETTINGS="${RIDOREZO6_SETTINGS:-$PWD/$build/demo/settings.db}"
export RIDOREZO6_TRACE_FILE="${RIDOREZO6_TRACE_FILE:-$PWD/$build/demo/trace.log}"
exec "$build/bin/ridorezo" demo --sample examples/symbols/anlage_cp1252.txt "$@"
