# Sourced by scripts that run the program on a private X display: start_session
# starts Xvfb with openbox and exports DISPLAY; everything it started, and the
# scratch folder, goes when the sourcing script ends.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
scratch=$(mktemp -d)
export XDG_RUNTIME_DIR="$scratch"
session_pids=()
end_session() {
    # Last started first, so the program goes before its X server.
    for ((n = ${#session_pids[@]} - 1; n >= 0; n--)); do kill "${session_pids[n]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap end_session EXIT

start_session() {
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
    session_pids+=($!)
    for _ in $(seq 200); do [[ -s "$scratch/display" ]] && break; sleep 0.05; done
    export DISPLAY=":$(cat "$scratch/display")"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    openbox --sm-disable >/dev/null 2>&1 &
    session_pids+=($!)
    sleep 0.5
}
