#!/usr/bin/env bash
# Runs every fuzz harness of a fuzz build for a few seconds each on its seed
# corpus: scripts/fuzz.sh BUILD_DIR [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
secs=${2:-20}
status=0
for h in "$build"/fuzz/fuzz_*; do
    [ -x "$h" ] || continue
    name=$(basename "$h")
    seeds="fuzz/corpus/${name#fuzz_}"
    work=$(mktemp -d)
    [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
    echo "--- $name (${secs}s)"
    if ! "$h" -max_total_time="$secs" -timeout=10 -rss_limit_mb=4096 -print_final_stats=0 "$work" \
        >"$work.log" 2>&1; then
        tail -n 40 "$work.log"
        status=1
    fi
    rm -rf "$work" "$work.log"
done
exit $status
