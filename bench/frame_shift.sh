#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Is each frame of the ticker the one before it, moved? Films the real program at a pixel
# ratio (1.25 unless given) under a private Xvfb, a shot every ~25 ms, and for each pair of
# frames one tick apart counts the pixels of the balloon's text row that differ when the
# earlier frame is moved left by 0 to 6 device pixels. A shift with 0 is the same text,
# moved whole; none with 0 means the text was drawn differently. Keeps a 4x zoom of the
# first pair in build/bench/frames-<scale>.png, to look at.
#   bench/frame_shift.sh [SCALE] [SHOTS]     MOFUNEWS_BINARY=... picks the program
set -euo pipefail
scale=${1:-1.25}
shots=${2:-12}
source "$(dirname "$0")/xsession.sh"
start_bench_session

(cd "$scratch/data" && QT_SCALE_FACTOR=$scale exec "$binary") >"$scratch/program.log" 2>&1 &
pid=$!
session_pids+=("$pid")
window=$(window_of "$pid" 20) || { echo "the window never showed" >&2; cat "$scratch/program.log" >&2; exit 1; }
sleep 4 # the first headline well into the balloon
for n in $(seq -w 1 "$shots"); do
    date +%s%N >"$scratch/shot$n.time"
    import -window "$window" "$scratch/shot$n.png"
done

# The row between the left panel and the end cap, in device pixels, less a margin for the shift.
row() { awk -v s="$scale" 'BEGIN { printf "%dx%d+%d+%d", 200 * s, 16 * s, 84 * s, 16 * s }'; }
left=$(awk -v s="$scale" 'BEGIN { printf "%d", 84 * s }')
crop=$(row)
previous=""
zoomed=0
for n in $(seq -w 1 "$shots"); do
    if [[ -n "$previous" ]] && ! cmp -s "$scratch/shot$previous.png" "$scratch/shot$n.png"; then
        apart=$((($(cat "$scratch/shot$n.time") - $(cat "$scratch/shot$previous.time")) / 1000000))
        convert "$scratch/shot$n.png" -crop "$crop" +repage "$scratch/b.png"
        line="shots $previous and $n ($apart ms apart, so one tick apart): differing pixels at shift"
        for k in 0 1 2 3 4 5 6; do
            convert "$scratch/shot$previous.png" -crop "${crop%+*+*}+$((left + k))+${crop##*+}" +repage "$scratch/a.png"
            line+=" $k:$(compare -metric AE "$scratch/a.png" "$scratch/b.png" null: 2>&1 || true)"
        done
        echo "$line"
        if ((zoomed == 0)); then
            for f in "$previous" "$n"; do
                convert "$scratch/shot$f.png" -crop "$crop" +repage -filter point -resize 400% "$scratch/zoom$f.png"
            done
            convert "$scratch/zoom$previous.png" "$scratch/zoom$n.png" -background red -splice 0x4 -append \
                "$root/build/bench/frames-$scale.png"
            zoomed=1
        fi
    fi
    previous=$n
done
echo "4x zoom of the first pair: $root/build/bench/frames-$scale.png"
