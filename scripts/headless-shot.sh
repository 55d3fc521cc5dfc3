#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs BINARY in the working folder under a private Xvfb with openbox for SECONDS,
# then saves a screenshot of its window to OUT.png (and a 4x zoom beside it).
#   scripts/headless-shot.sh BINARY OUT.png [SECONDS]
set -euo pipefail
binary=$1 out=$2 seconds=${3:-5}
source "$(dirname "$0")/xsession.sh"
start_session

"$binary" &
session_pids+=($!)
sleep "$seconds"
if ! kill -0 "${session_pids[-1]}" 2>/dev/null; then
    echo "The program ended before the screenshot; see its message above." >&2
    exit 1
fi
geometry=$(xwininfo -name "もふ電波NEWS" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print w"x"h"+"x"+"y}')
mkdir -p "$(dirname "$out")"
import -window root -crop "$geometry" +repage "$out"
convert "$out" -filter point -resize 400% "${out%.png}-4x.png"
