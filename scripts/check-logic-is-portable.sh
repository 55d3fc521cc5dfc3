#!/usr/bin/env bash
# Fails when a file of the logic names a toolkit or a system header: the logic is
# standard C++, and what it needs of the system lives in platform/system_*.cpp.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t logic < <(git ls-files 'app/*.h' 'app/*.cpp' 'data/*' 'ticker/*' 'actions/*' 'platform/system.h' \
    | grep -v '^app/.*/')
status=0
check() {
    local what=$1 pattern=$2
    if grep -nE "$pattern" "${logic[@]}"; then
        echo "^ the logic must not name $what" >&2
        status=1
    fi
}
check "a Qt header or type" '#include *<Q|\bQ[A-Z][A-Za-z]+\b|\bqt_|Qt::'
check "a system header" '#include *<(unistd|iconv|windows|fcntl|dlfcn|pthread)\.h>|#include *<sys/'
check "a compiler builtin" '__builtin_'
exit $status
