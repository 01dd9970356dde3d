#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, address and undefined-behaviour sanitizers)
# and runs each for a bounded time, default 60 seconds, from the seed corpus in fuzz/corpus.
# Inputs found on the way go to a scratch copy; a crash leaves its input in build/fuzz/crashes.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTRANE_FUZZ=ON -DKESTRANE_WERROR=ON >/dev/null
cmake --build "$build"

mkdir -p "$build/crashes"
run() {
    local target=$1
    local scratch="$build/corpus/$target"
    rm -rf "$scratch"
    mkdir -p "$scratch"
    cp fuzz/corpus/"$target"/* "$scratch"/
    "$build/fuzz/$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=4096 \
        -artifact_prefix="$build/crashes/$target-" -print_final_stats=1 "$scratch" \
        >"$build/$target.log" 2>&1 || {
        echo "$target found a fault:" >&2
        tail -n 60 "$build/$target.log" >&2
        return 1
    }
    echo "$target: $(grep -m1 -oE 'stat::number_of_executed_units: *[0-9]+' "$build/$target.log" |
        grep -oE '[0-9]+') runs in ${seconds}s, no fault"
}

# Two at a time: the machine has two cores.
status=0
run fuzz_listing & a=$!
run fuzz_settings & b=$!
wait $a || status=1
wait $b || status=1
run fuzz_activitylog & a=$!
run fuzz_password & b=$!
wait $a || status=1
wait $b || status=1
run fuzz_rtf & a=$!
run fuzz_sitecache & b=$!
wait $a || status=1
wait $b || status=1
run fuzz_updatedescription || status=1
exit $status
