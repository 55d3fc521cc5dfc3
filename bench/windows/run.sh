#!/usr/bin/env bash
# Builds the Windows program and the Win32 floor program, then measures both under Wine.
#   bench/windows/run.sh            60 s of ticking each, 7 start-ups each
#   bench/windows/run.sh --quick    10 s, 3 start-ups
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
scripts/install-deps.sh test
cmake --preset windows >/dev/null
cmake --build --preset windows --target mofunews win32_floor
if [[ ${1:-} == --quick ]]; then
    exec bench/windows/wine_bench.py build/windows --seconds 10 --runs 3
fi
exec bench/windows/wine_bench.py build/windows
