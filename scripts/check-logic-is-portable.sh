#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a file of the logic names a toolkit or a system header: the logic is
# standard C++, and what it needs of the system lives in platform/.
# Fails too when an include points up or sideways in the layers, bottom first:
#   platform -> core -> data -> ticker, actions -> app -> app/qt, app/win32
# Every C++ file under a layer's folder is read, in subfolders too, and both
# include forms: "..." and <...>.
set -euo pipefail
cd "$(dirname "$0")/.."

# The part of the tree a file belongs to: the layer's folder, or an adapter's.
part_of() {
    case $1 in
    app/qt/* | app/win32/*)
        local rest=${1#*/}
        echo "app/${rest%%/*}"
        ;;
    platform/* | core/* | data/* | ticker/* | actions/* | app/*) echo "${1%%/*}" ;;
    *) echo "" ;;
    esac
}

# The layer of a part; parts of one layer do not include each other.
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

# The logic: what lies above platform/ but below the adapters, and the platform seam's headers.
is_logic() {
    local part
    part=$(part_of "$1")
    [[ $1 == platform/system.h || $1 == platform/path.h ]] || [[ -n $part && $part != platform && $(layer "$part") -lt 5 ]]
}

# The C++ standard library's own headers: all the logic may include from outside the tree.
standard_headers=" algorithm any array atomic barrier bit bitset cassert ccomplex cctype cerrno cfenv cfloat
    charconv chrono cinttypes ciso646 climits clocale cmath codecvt compare complex concepts condition_variable
    coroutine csetjmp csignal cstdalign cstdarg cstdbool cstddef cstdint cstdio cstdlib cstring ctgmath ctime
    cuchar cwchar cwctype deque exception execution expected filesystem flat_map flat_set format forward_list
    fstream functional future generator initializer_list iomanip ios iosfwd iostream istream iterator latch
    limits list locale map mdspan memory memory_resource mutex new numbers numeric optional ostream print queue
    random ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span spanstream
    sstream stack stacktrace stdexcept stdfloat stop_token streambuf string string_view strstream syncstream
    system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray
    variant vector version "
standard_headers=$(tr -s ' \n' ' ' <<<"$standard_headers")

status=0
fail() {
    echo "$1" >&2
    status=1
}

mapfile -t files < <(git ls-files --cached --others --exclude-standard platform core data ticker actions app \
    | grep -E '\.(h|hh|hpp|c|cc|cpp|cxx|inl|ipp)(\.in)?$' | sort -u)
for file in "${files[@]}"; do
    [[ -f $file ]] || continue
    own=$(part_of "$file")
    own_layer=$(layer "$own")
    logic=false
    is_logic "$file" && logic=true
    while IFS=: read -r line form included; do
        [[ $form == '<' ]] && written="<$included>" || written="\"$included\""
        target=$(part_of "$included")
        if [[ -n $target ]]; then
            [[ $target == "$own" ]] && continue
            target_layer=$(layer "$target")
            if [[ $target_layer -ge $own_layer ]]; then
                fail "$file:$line: includes $written: $own/ may include only from the layers below it"
            fi
        elif [[ $form == '"' ]]; then
            fail "$file:$line: includes $written: a header of this tree is named by its path from the top folder"
        elif $logic && [[ $standard_headers != *" $included "* ]]; then
            fail "$file:$line: includes $written: the logic includes only the C++ standard library; what it needs of a toolkit or the system goes through platform/system.h"
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" \
        | sed -nE 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"].*/\1:\2:\3/p')
    if $logic; then
        grep -nE '\bQ[A-Z][A-Za-z]+\b|\bqt_|Qt::' "$file" | sed "s|^|$file:|;s|$|  <- the logic must not name a Qt type|" >&2 \
            && status=1
        grep -nE '__builtin_' "$file" | sed "s|^|$file:|;s|$|  <- the logic must not call a compiler builtin|" >&2 \
            && status=1
    fi
done
exit $status
