#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the real program for MINUTES (30 unless given) under a private Xvfb, samples
# its resident memory every minute, and says whether it grew after the first minute.
#   bench/soak.sh [MINUTES]
set -euo pipefail
minutes=${1:-30}
source "$(dirname "$0")/xsession.sh"
start_bench_session

(cd "$scratch/data" && exec "$binary") >"$scratch/program.log" 2>&1 &
pid=$!
session_pids+=("$pid")
window_of "$pid" >/dev/null || { echo "the window never showed" >&2; cat "$scratch/program.log" >&2; exit 1; }

echo "minute  VmRSS_kB"
samples=()
for minute in $(seq 1 "$minutes"); do
    sleep 60
    kill -0 "$pid" 2>/dev/null || { echo "the program ended at minute $minute" >&2; exit 1; }
    samples+=("$(rss_kb "$pid")")
    printf '%6d  %8d\n' "$minute" "${samples[-1]}"
done

first=${samples[0]} last=${samples[-1]} peak=$(printf '%s\n' "${samples[@]}" | sort -n | tail -1)
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
growth=$((last - first))
echo "after minute 1: ${first} kB; at the end: ${last} kB; highest sample ${peak} kB; VmHWM ${hwm} kB"
# A few pages come and go with the allocator; a leak of one headline a tick would add megabytes.
if ((growth > 256)); then
    echo "verdict: GREW by ${growth} kB over $((minutes - 1)) minutes"
    exit 1
fi
echo "verdict: no growth after the first minute (change ${growth} kB over $((minutes - 1)) minutes)"
