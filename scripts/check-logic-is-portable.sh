#!/usr/bin/env bash
# Fails when a file of the logic names a toolkit or a system header: the logic is
# standard C++, and what it needs of the system lives in platform/system_*.cpp.
# Fails too when an include points up or sideways in the layers, bottom first:
#   platform -> core -> data -> ticker, actions -> app -> app/qt, app/win32
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t logic < <(git ls-files --cached --others --exclude-standard \
    'core/*' 'app/*.h' 'app/*.cpp' 'data/*' 'ticker/*' 'actions/*' 'platform/system.h' 'platform/path.h' \
    | grep -v '^app/.*/' | sort -u)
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

# The layer of a folder; folders of one layer do not include each other.
layer() {
    case $1 in
    platform) echo 0 ;;
    core) echo 1 ;;
    data) echo 2 ;;
    ticker | actions) echo 3 ;;
    app) echo 4 ;;
    app/qt | app/win32) echo 5 ;;
    *) echo "" ;;
    esac
}
mapfile -t layered < <(git ls-files --cached --others --exclude-standard \
    'platform/*' 'core/*' 'data/*' 'ticker/*' 'actions/*' 'app/*' | grep -E '\.(h|cpp)$' | sort -u)
for file in "${layered[@]}"; do
    [[ -f $file ]] || continue
    own=$(dirname "$file")
    own_layer=$(layer "$own")
    [[ -n $own_layer ]] || continue
    while IFS=: read -r line included; do
        target=$(dirname "$included")
        [[ $target == "$own" ]] && continue
        target_layer=$(layer "$target")
        if [[ -z $target_layer || $target_layer -ge $own_layer ]]; then
            echo "$file:$line: includes \"$included\": $own/ may include only from the layers below it" >&2
            status=1
        fi
    done < <(grep -nE '^ *# *include *"' "$file" | sed -E 's/^([0-9]+):.*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1:\2/')
done
exit $status
