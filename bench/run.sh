#!/usr/bin/env bash
# The benchmarks in one command: installs what is missing, builds in Release into
# build/bench, runs the loader and composer benchmarks, then the process comparison.
#   bench/run.sh [--quick]     --quick: 10 s of ticking and fewer repetitions
set -euo pipefail
bench=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$bench")
quick=()
case "${1:-}" in
    "") ;;
    --quick) quick=(--quick) ;;
    *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac

"$root/scripts/install-deps.sh" bench
build="$root/build/bench"
(cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench)

echo "== loader and composer"
if [[ ${#quick[@]} -gt 0 ]]; then
    "$build/bench/loader_bench" --benchmark_min_time=0.1
else
    "$build/bench/loader_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
fi

echo "== the program against the floor program"
python3 "$bench/process_bench.py" --program "$build/mofunews" --floor "$build/bench/floor_ticker" \
    --sample "$root/sample" "${quick[@]}"
