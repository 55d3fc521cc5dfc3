#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the downloads a second time, from a copy of the sources in another folder, under
# another umask and at a later time, and compares them byte for byte with BUILD_DIR's own;
# names the first file that differs and the offset of its first differing byte.
#   scripts/check-reproducible.sh windows BUILD_DIR   mofunews.exe, the setup, the zip, SHA256SUMS
#   scripts/check-reproducible.sh deb BUILD_DIR       the .deb (BUILD_DIR configured for /usr)
# One extra build, of the downloads alone; the copy is the commit plus any uncommitted change
# to tracked files, and both builds take their time from the commit (SOURCE_DATE_EPOCH).
set -euo pipefail
kind=$1
first=$(cd "$2" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/mofunews-second-build.XXXXXX")
# MOFUNEWS_KEEP_SECOND_BUILD=1 keeps it, to look into a difference.
if [[ -z ${MOFUNEWS_KEEP_SECOND_BUILD:-} ]]; then
    trap 'rm -rf "$scratch"' EXIT
else
    echo "the second build: $scratch"
fi
jobs=${MOFUNEWS_JOBS:-$(nproc)}

mkdir "$scratch/source"
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
    revision=$(git -C "$root" stash create)
    git -C "$root" archive "${revision:-HEAD}" | tar -x -C "$scratch/source"
else
    tar -C "$root" --exclude=./build -c . | tar -x -C "$scratch/source"
fi
# The copy has no history: it takes the time the first build was configured with.
if [[ -f $first/source-date-epoch ]]; then
    SOURCE_DATE_EPOCH=$(cat "$first/source-date-epoch")
    export SOURCE_DATE_EPOCH
fi
second=$scratch/source/build/second

differ() {
    local name=$1 a=$2 b=$3 where
    if [[ ! -f $b ]]; then
        echo "FAIL: the second build made no $name" >&2
        return 1
    fi
    if ! where=$(cmp -- "$a" "$b" 2>&1); then
        # cmp counts bytes from 1.
        local byte
        byte=$(sed -nE 's/.*differ: (char|byte) ([0-9]+).*/\2/p' <<<"$where")
        if [[ -n $byte ]]; then
            printf 'FAIL: %s differs first at offset %d (0x%x) of %d and %d bytes\n' "$name" $((byte - 1)) \
                $((byte - 1)) "$(stat -c %s "$a")" "$(stat -c %s "$b")" >&2
        else
            echo "FAIL: $name: $where" >&2
        fi
        return 1
    fi
    echo "same: $name ($(stat -c %s "$a") bytes)"
}

# A different umask: files the build writes get other permissions, which must not show.
umask 077
case $kind in
windows)
    cmake -S "$scratch/source" -B "$second" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$scratch/source/cmake/toolchain-mingw64.cmake" \
        -DCMAKE_BUILD_TYPE="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$first/CMakeCache.txt")" \
        -DMOFUNEWS_WITH_QT=OFF -DBUILD_TESTING=OFF >"$scratch/configure.log" 2>&1 \
        || { cat "$scratch/configure.log" >&2; exit 1; }
    cmake --build "$second" --target windows_packages -j "$jobs" >"$scratch/build.log" 2>&1 \
        || { tail -40 "$scratch/build.log" >&2; exit 1; }
    files=(mofunews.exe)
    for path in "$first"/packages/*; do
        files+=("packages/$(basename "$path")")
    done
    ;;
deb)
    cmake -S "$scratch/source" -B "$second" -G Ninja \
        -DCMAKE_BUILD_TYPE="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$first/CMakeCache.txt")" \
        -DCMAKE_INSTALL_PREFIX="$(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$first/CMakeCache.txt")" \
        -DBUILD_TESTING=OFF >"$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log" >&2; exit 1; }
    cmake --build "$second" -j "$jobs" >"$scratch/build.log" 2>&1 || { tail -40 "$scratch/build.log" >&2; exit 1; }
    mkdir "$scratch/first-deb" "$second/deb"
    (umask 022 && cd "$first" && cpack -G DEB -B "$scratch/first-deb" >"$scratch/cpack1.log" 2>&1) \
        || { cat "$scratch/cpack1.log" >&2; exit 1; }
    (cd "$second" && cpack -G DEB -B "$second/deb" >"$scratch/cpack2.log" 2>&1) \
        || { cat "$scratch/cpack2.log" >&2; exit 1; }
    first=$scratch/first-deb
    second=$second/deb
    files=()
    for path in "$first"/*.deb; do
        name=$(basename "$path")
        files+=("$name")
        # CPack writes the three members of the ar archive with the umask's modes (6 bytes), which
        # nothing sets; packaging/build-deb.sh packs with umask 022, as the first one here was. The
        # second, packed with umask 077, is compared with those three fields at 022's value.
        python3 - "$second/$name" <<'PYTHON'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
offset = 8  # "!<arch>\n", then a 60-byte header before each member
while offset + 60 <= len(data):
    # name 16, time 12, owner 6, group 6, mode 8, size 10, end 2
    if data[offset + 40:offset + 48] == b"100600  ":
        data[offset + 40:offset + 48] = b"100644  "
    size = int(data[offset + 48:offset + 58].decode().strip())
    offset += 60 + size + (size & 1)
open(path, "wb").write(data)
PYTHON
    done
    ;;
*)
    echo "usage: $0 windows|deb BUILD_DIR" >&2
    exit 2
    ;;
esac

failures=0
for name in "${files[@]}"; do
    differ "$name" "$first/$name" "$second/$name" || failures=$((failures + 1))
done
((${#files[@]})) || { echo "FAIL: nothing to compare in $first" >&2; exit 1; }
((failures == 0)) || { echo "$failures of ${#files[@]} download(s) differ between two builds of one commit" >&2; exit 1; }
