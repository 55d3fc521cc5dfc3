#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and starts the ticker on the bundled sample data.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
log=$root/build/release/run-build.log

step() { echo "==> $*"; }

step "Checking the Debian packages the build needs"
"$root/scripts/install-deps.sh" run
mkdir -p "$root/build/release"
# The tools' own output goes to a log, shown only when a step fails; ninja's one line of
# progress stays on the terminal.
step "Configuring the release build (build/release)"
if ! (cd "$root" && cmake --preset release >"$log" 2>&1); then
    cat "$log" >&2
    exit 1
fi
step "Building the program"
set +o pipefail
cmake --build "$root/build/release" 2>&1 | tee -a "$log" \
    | awk '/^\[[0-9]+\/[0-9]+\]/ { printf "\r    %-72.72s", $0; n++ } END { if (n) print "" }'
status=${PIPESTATUS[0]}
set -o pipefail
if ((status != 0)); then
    echo "The build failed; its output (also in $log):" >&2
    cat "$log" >&2
    exit 1
fi
binary="$root/build/release/mofunews"

# The program reads its data from the working folder.
cd "$root/sample"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    step "Running $binary in $root/sample"
    echo "    Close it with its round × button, or press Ctrl+C here."
    exec "$binary"
fi

echo "There is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set)."
echo "Running the window under Xvfb for a few seconds instead, and taking a screenshot."
shot="$root/build/screenshot.png"
"$root/scripts/headless-shot.sh" "$binary" "$shot" 5
echo "Screenshot of the window: $shot"
