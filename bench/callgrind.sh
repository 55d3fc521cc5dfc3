#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Instruction counts of the ticking program: the real program under callgrind on a
# private Xvfb, counters zeroed 3 s after its window shows, dumped SECONDS (20 unless
# given) later; then the instructions per tick and the top entries, self and inclusive
# (bench/callgrind_top.py).
# Instruction counts do not depend on the load of the machine, unlike CPU time.
#   bench/callgrind.sh [SECONDS] [OUTPUT]     MOFUNEWS_BINARY=... picks the program;
#   for a floor program, which names no process on its window, WINDOW_NAME=floor_putimage
#   (or floor_xlib) finds its window and TICK_FUNCTION=send_strip names its tick.
set -euo pipefail
seconds=${1:-20}
source "$(dirname "$0")/xsession.sh"
out=${2:-$root/build/bench/callgrind.ticking.out}
start_bench_session

(cd "$scratch/data" && exec valgrind --tool=callgrind --callgrind-out-file="$scratch/callgrind.out" \
    "$binary") >"$scratch/program.log" 2>&1 &
pid=$!
session_pids+=("$pid")
if [[ -n "${WINDOW_NAME:-}" ]]; then
    for _ in $(seq 1200); do xdotool search --onlyvisible --name "^$WINDOW_NAME\$" >/dev/null 2>&1 && break; sleep 0.1; done
fi
[[ -n "${WINDOW_NAME:-}" ]] || window_of "$pid" 120 >/dev/null || { echo "the window never showed" >&2; cat "$scratch/program.log" >&2; exit 1; }
sleep 3
callgrind_control --zero "$pid" >/dev/null
sleep "$seconds"
callgrind_control --dump=ticking "$pid" >/dev/null
sleep 1
kill "$pid"
wait "$pid" 2>/dev/null || true
dump=$(ls "$scratch"/callgrind.out.* | head -1)
cp "$dump" "$out"

echo "profile: $out"
python3 "$root/bench/callgrind_top.py" "$out" "${TICK_FUNCTION:-mofu::Back::Timer1_Timer()}" 20
