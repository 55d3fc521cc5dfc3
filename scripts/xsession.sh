# SPDX-License-Identifier: MIT
# The one private X session of the project: Xvfb with openbox on it.
#
# Sourced (headless screenshot, benchmarks): start_session [WIDTHxHEIGHT] starts it and
# exports DISPLAY; everything it started, and the scratch folder, goes when the
# sourcing script ends.
# Run (the desktop tests' harness): scripts/xsession.sh [WIDTHxHEIGHT] prints the
# display's name once the window manager runs, and keeps the session until its
# standard input closes or it is told to end.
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
    local screen=${1:-800x600}
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
    session_pids+=($!)
    for _ in $(seq 200); do [[ -s "$scratch/display" ]] && break; sleep 0.05; done
    if [[ ! -s "$scratch/display" ]]; then
        echo "Xvfb named no display:" >&2
        cat "$scratch/xvfb.log" >&2
        exit 1
    fi
    export DISPLAY=":$(cat "$scratch/display")"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    openbox --sm-disable >/dev/null 2>"$scratch/openbox.log" &
    local openbox=$!
    session_pids+=($openbox)
    # Until openbox has taken over the display, a window would be mapped unmanaged.
    for _ in $(seq 1200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id #" && return 0
        sleep 0.05
    done
    echo "openbox did not take over the display $DISPLAY in $SECONDS s of the session; openbox's log:" >&2
    cat "$scratch/openbox.log" >&2
    # What is needed to tell a slow openbox from a stuck or dead one, or from a display it never reached.
    if kill -0 "$openbox" 2>/dev/null; then
        echo "openbox (process $openbox) still runs: $(ps -o stat=,etime=,time=,wchan:32= -p "$openbox")" >&2
    else
        local status=0
        wait "$openbox" || status=$?
        echo "openbox (process $openbox) ended with status $status" >&2
    fi
    echo "Xvfb's log:" >&2
    cat "$scratch/xvfb.log" >&2
    echo "the root window's properties:" >&2
    xprop -root >&2 2>&1 || true
    echo "load average: $(cat /proc/loadavg)" >&2
    exit 1
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
    set -euo pipefail
    trap 'exit 0' TERM INT HUP
    start_session "${1:-800x600}"
    echo "$DISPLAY"
    # `read` returns when the caller closes the pipe, also when it dies without a word.
    read -r _ || true
fi
