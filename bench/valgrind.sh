#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Memcheck over a run of the real program (60 s unless given) under a private Xvfb,
# ended as a user ends it, by a click on its close button; then a summary of the
# errors and of the definite leaks allocated by the program's own code.
#   bench/valgrind.sh [SECONDS]
set -euo pipefail
seconds=${1:-60}
source "$(dirname "$0")/xsession.sh"
start_bench_session
log="$root/build/bench/valgrind.log"

(cd "$scratch/data" && exec valgrind --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite \
    --num-callers=30 --child-silent-after-fork=yes --log-file="$log" "$binary") >"$scratch/program.log" 2>&1 &
pid=$!
session_pids+=("$pid")
started=$SECONDS
window=$(window_of "$pid" 120) || { echo "the window never showed" >&2; cat "$scratch/program.log" >&2; exit 1; }
sleep $((seconds - (SECONDS - started) > 0 ? seconds - (SECONDS - started) : 0))

# The close button; the program ends itself five ticks after the click.
xdotool mousemove --window "$window" 306 53 click 1
for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
    echo "the program did not end within a minute of the click" >&2
    exit 1
fi
status=0
wait "$pid" || status=$?
echo "ran $((SECONDS - started)) s under memcheck; exit status $status; full log: $log"

grep -E "ERROR SUMMARY|definitely lost:|indirectly lost:|possibly lost:" "$log" | sed 's/^==[0-9]*== *//'
# A record is the program's own when the first frame past the allocator is in its binary.
awk -v bin="$binary" '
    /^==[0-9]+== $/ { if (block != "") flush(); next }
    { sub(/^==[0-9]+== /, ""); block = block $0 "\n"; if ($0 ~ /^ *(at|by) /) frames[++n] = $0 }
    function flush(   i, own) {
        if (block ~ /definitely lost in loss record/ || block ~ /^(Invalid|Conditional|Use of|Syscall|Mismatched|Source and)/) {
            for (i = 1; i <= n; i++) {
                if (frames[i] ~ /(malloc|calloc|realloc|memalign|operator new|strdup|vgpreload)/) continue
                own = index(frames[i], "(in " bin ")") > 0 || frames[i] ~ /mofu::/
                break
            }
            kind = block ~ /definitely lost/ ? "leaks" : "errors"
            total[kind]++
            if (own) { mine[kind]++; printf "--- in the program'"'"'s own code:\n%s", block }
        }
        block = ""; n = 0
    }
    END { if (block != "") flush()
          printf "errors (not leaks): %d, of them in own code: %d\n", total["errors"], mine["errors"]
          printf "definite leak records: %d, allocated by own code: %d\n", total["leaks"], mine["leaks"] }
' "$log"
