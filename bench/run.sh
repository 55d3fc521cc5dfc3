#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The benchmarks in one command: installs what is missing, builds in Release into
# build/bench, runs the loader and composer benchmarks, then the process comparison
# against the Qt and the plain Xlib floor programs, in the same run, then a tick against
# both Xlib floors (bench/tick_bench.py).
#   bench/run.sh [--quick] [--before BINARY]
#     --quick            10 s of ticking and fewer repetitions
#     --before BINARY    an earlier build of the program, measured in turn with the others
set -euo pipefail
bench=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$bench")
quick=()
before=()
while [[ $# -gt 0 ]]; do
    case "$1" in
        --quick) quick=(--quick); shift ;;
        --before) [[ $# -ge 2 ]] || { echo "--before needs a binary" >&2; exit 2; }
            before=(--before "$(realpath "$2")"); shift 2 ;;
        *) echo "usage: $0 [--quick] [--before BINARY]" >&2; exit 2 ;;
    esac
done

"$root/scripts/install-deps.sh" bench
build="$root/build/bench"
(cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench)

echo "== loader and composer"
if [[ ${#quick[@]} -gt 0 ]]; then
    "$build/bench/loader_bench" --benchmark_min_time=0.1
else
    "$build/bench/loader_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
fi

echo "== the program against the floor programs"
python3 "$bench/process_bench.py" --program "$build/mofunews" "${before[@]}" \
    --floor "$build/bench/floor_ticker" --xlib-floor "$build/bench/floor_xlib" \
    --sample "$root/sample" "${quick[@]}"

echo "== a tick against the Xlib floors: pointer over and away, scales 1 to 3, interleaved"
python3 "$bench/tick_bench.py" --program "$build/mofunews" --floor-xlib "$build/bench/floor_xlib" \
    --floor-putimage "$build/bench/floor_putimage" --sample "$root/sample" \
    $([[ ${#quick[@]} -gt 0 ]] && echo "--rounds 1 --seconds 3")
