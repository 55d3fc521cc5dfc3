#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and runs every test: unit, widget and desktop,
# once in a normal build and once under AddressSanitizer and UndefinedBehaviorSanitizer,
# the logic alone with no Qt to be found, and the Windows build under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"

scripts/install-deps.sh test

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"

# Parallel jobs of the builds and the test runs: one a core this process may use (taskset
# counts), or MOFUNEWS_JOBS on a machine shared with other work.
jobs=${MOFUNEWS_JOBS:-$(nproc)}

run_suite() {
    local preset=$1
    shift
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs" --output-on-failure "$@"
}

run_suite logic
run_suite test
run_suite sanitize
# Wine now and then fails to start a program at all (seen about once in ten fresh runs, in
# under 0.1 s): such a test gets a second run, and the first one's output stays in the log.
# Every test the suite lists must have run: one left out (a run cut short, a list read short) is named.
echo "== windows"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
tests/windows/run-all-listed.py windows -j "$jobs" --output-on-failure --repeat until-pass:2
# The Wine servers of the build's private prefixes linger a few seconds otherwise.
cmake/wine-run.sh build/windows/wine --stop
cmake/wine-run.sh build/windows/tests/windows/wine --stop
cmake/wine-run.sh build/windows/tests/windows/wine-install --stop
