#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit, widget and desktop,
# once in a normal build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)

"$root/scripts/install-deps.sh" test

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"

run_suite() {
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir"
    ctest --test-dir "$dir" --output-on-failure --timeout 300 -j "$(nproc)"
}

run_suite "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DMOFUNEWS_SANITIZE=ON
