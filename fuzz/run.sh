#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the loader fuzzer and runs it on the seed corpus.
#   fuzz/run.sh [seconds=600] [workers=4]
# New inputs go to build/fuzz/corpus (the seeds in fuzz/corpus stay as they are);
# inputs that fail an oracle go to fuzz/findings/, to be minimised and made regression cases.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:-600}
workers=${2:-4}
build="$root/build/fuzz"

"$root/scripts/install-deps.sh" bench
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target loader_fuzzer

mkdir -p "$build/corpus" "$here/findings"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Fork mode shares one corpus among the workers and keeps going after a finding.
# max_len leaves room for 255 templates of 21 parts or four full word lists.
exec "$build/loader_fuzzer" \
    -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -max_len=200000 -timeout=10 -rss_limit_mb=2048 \
    -use_value_profile=1 -dict="$here/loader.dict" \
    -artifact_prefix="$here/findings/" \
    "$build/corpus" "$here/corpus"
