#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows program and the Win32 floor program, then measures both under Wine.
#   bench/windows/run.sh            3 runs of 20 s ticking each (the sample, and a 10 MB headline), 7 start-ups each
#   bench/windows/run.sh --quick    1 run of 10 s, 3 start-ups
#   bench/windows/run.sh [--quick] --before OLD/mofunews.exe    and an earlier build, in turn with the others
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
scripts/install-deps.sh test
cmake --preset windows >/dev/null
cmake --build --preset windows --target mofunews win32_floor
if [[ ${1:-} == --quick ]]; then
    shift
    exec bench/windows/wine_bench.py build/windows --seconds 10 --rounds 1 --runs 3 "$@"
fi
exec bench/windows/wine_bench.py build/windows "$@"
