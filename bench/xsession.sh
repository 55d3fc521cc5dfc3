# Sourced by soak.sh and valgrind.sh: a private Xvfb with openbox, and a scratch
# copy of the sample data to run the program in; all of it ends with the script.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
binary=${MOFUNEWS_BINARY:-$root/build/bench/mofunews/mofunews}
scratch=$(mktemp -d)
session_pids=()
end_session() {
    for pid in "${session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap end_session EXIT

start_session() {
    [[ -x "$binary" ]] || { echo "no program at $binary: run bench/run.sh first" >&2; exit 1; }
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
    session_pids+=($!)
    for _ in $(seq 200); do [[ -s "$scratch/display" ]] && break; sleep 0.05; done
    export DISPLAY=":$(cat "$scratch/display")"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    openbox --sm-disable >/dev/null 2>&1 &
    session_pids+=($!)
    sleep 0.5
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
