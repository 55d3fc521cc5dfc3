#!/usr/bin/env bash
# Installs what is missing, builds, and starts the ticker on the bundled sample data.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)

"$root/scripts/install-deps.sh" run
(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release)
binary="$root/build/release/mofunews"

# The program reads its data from the working folder.
cd "$root/sample"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$binary"
fi

echo "There is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set)."
echo "Running the window under Xvfb for a few seconds instead, and taking a screenshot."
shot="$root/build/screenshot.png"
"$root/scripts/headless-shot.sh" "$binary" "$shot" 5
echo "Screenshot of the window: $shot"
