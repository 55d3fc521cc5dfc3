#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Where a tick's CPU time goes besides the program's own instructions: for each program
# given, 10 s of ticking under one private Xvfb, in turn, ROUNDS times (2 unless set):
# its CPU time (perf's task-clock, exact, unlike the 10 ms steps of /proc/PID/stat), its
# context switches and migrations, its system calls (strace -c, a separate 10 s), and the
# X server's CPU time over the same 10 s.
#   bench/wakeups.sh BINARY...      ROUNDS=n for more rounds
set -euo pipefail
source "$(dirname "$0")/xsession.sh"
[[ $# -gt 0 ]] || { echo "usage: $0 BINARY..." >&2; exit 2; }
rounds=${ROUNDS:-2}
binaries=()
for binary in "$@"; do binaries+=("$(realpath "$binary")"); done
start_session
server=${session_pids[0]}
mkdir "$scratch/data"
cp "$root"/sample/*.sys "$scratch/data/"

printf '%-40s %12s %10s %10s %12s %12s\n' program "CPU ms/10s" switches migrations "syscalls/10s" "X ms/10s"
for round in $(seq "$rounds"); do
    for binary in "${binaries[@]}"; do
        (cd "$scratch/data" && exec "$binary") >/dev/null 2>&1 &
        pid=$!
        sleep 2
        perf stat -x, -e task-clock -p "$server" -o "$scratch/server.txt" -- sleep 10 &
        watcher=$!
        perf stat -x, -e task-clock,context-switches,cpu-migrations -p "$pid" -o "$scratch/program.txt" -- sleep 10
        wait "$watcher"
        strace -c -f -p "$pid" -o "$scratch/strace.txt" 2>/dev/null &
        tracer=$!
        sleep 10
        kill -INT "$tracer"
        wait "$tracer" 2>/dev/null || true
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        field() { awk -F, -v event="$2" '$3 == event { printf "%.1f", $1 }' "$1"; }
        printf '%-40s %12s %10s %10s %12s %12s\n' "$(basename "$(dirname "$binary")")/$(basename "$binary")" \
            "$(field "$scratch/program.txt" task-clock)" "$(field "$scratch/program.txt" context-switches)" \
            "$(field "$scratch/program.txt" cpu-migrations)" "$(awk '/ total$/ { print $4 }' "$scratch/strace.txt")" \
            "$(field "$scratch/server.txt" task-clock)"
    done
done
