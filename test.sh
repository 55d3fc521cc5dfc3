#!/usr/bin/env bash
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

run_suite() {
    local preset=$1
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset" -j "$(nproc)"
}

run_suite logic
run_suite test
run_suite sanitize
run_suite windows
# The Wine servers of the build's private prefixes linger a few seconds otherwise.
cmake/wine-run.sh build/windows/wine --stop
cmake/wine-run.sh build/windows/tests/windows/wine --stop
cmake/wine-run.sh build/windows/tests/windows/wine-install --stop
