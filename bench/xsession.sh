# SPDX-License-Identifier: MIT
# Sourced by soak.sh and valgrind.sh: a private X session (scripts/xsession.sh)
# and a scratch copy of the sample data to run the Release program in.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/xsession.sh"
binary=${MOFUNEWS_BINARY:-$root/build/bench/mofunews}

start_bench_session() {
    [[ -x "$binary" ]] || { echo "no program at $binary: run bench/run.sh first" >&2; exit 1; }
    start_session
    mkdir "$scratch/data"
    cp "$root"/sample/*.sys "$scratch/data/"
}

# The window of process $1, waiting up to $2 seconds for it to be shown.
window_of() {
    local pid=$1 seconds=${2:-10} id
    for _ in $(seq $((seconds * 10))); do
        id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1) && [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
