#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from a clean Release build in build/deb, writes SHA256SUMS beside
# it, and prints its path.
set -euo pipefail
# CPack gives the members of the package's ar archive the umask's modes: fixed, so that every
# build of one commit gives the same bytes.
umask 022
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/deb

"$root/scripts/install-deps.sh" run
rm -rf "$build"
# The prefix the package installs under: the program names its sample folder from it.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build"
if [[ ! -f $build/CPackConfig.cmake ]]; then
    echo "No CPack configuration: CMakeLists.txt must include cmake/Packaging.cmake." >&2
    exit 1
fi
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(find "$build" -maxdepth 1 -name 'mofunews_*.deb' -print -quit)
[[ -n $deb ]] || { echo "cpack produced no .deb in $build" >&2; exit 1; }
(cd "$build" && sha256sum "$(basename "$deb")" >SHA256SUMS)
echo "$deb"
