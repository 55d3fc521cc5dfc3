#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Packs a configured build tree with CPack into a scratch folder and checks the
# .deb's control fields and layout; needs no root and installs nothing.
#   packaging/check-deb.sh BUILD_DIR APP_ID VERSION
set -euo pipefail
build=$1 id=$2 version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

(cd "$build" && cpack -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1) \
    || { cat "$scratch/cpack.log" >&2; exit 1; }
deb=$scratch/mofunews_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { echo "FAIL: cpack did not write $(basename "$deb")" >&2; ls "$scratch" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == mofunews ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)'"
[[ $(field Section) == games ]] || fail "Section is '$(field Section)'"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"

# Split Depends into bare package names, one a line.
depends=$(field Depends | tr ',' '\n' | sed -E 's/^ *//; s/[ (].*//')
# libqt6widgets6 only appears if dpkg-shlibdeps ran; libqt6gui6 brings the xcb
# platform plugin; the font is needed by name and invisible to shlibdeps.
for package in libqt6widgets6 libqt6gui6 libqt6svg6 fonts-ipafont-gothic; do
    grep -qx "$package" <<<"$depends" || fail "Depends lacks $package: $(field Depends)"
done
duplicates=$(sort <<<"$depends" | uniq -d)
[[ -z $duplicates ]] || fail "Depends names a package twice: $duplicates"

# The companion is a Windows program, started through wine.
field Suggests | tr ',' '\n' | sed -E 's/^ *//; s/[ (].*//' | grep -qx wine || fail "Suggests lacks wine: '$(field Suggests)'"

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in ./usr/games/mofunews ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
    ./usr/share/doc/mofunews/copyright ./usr/share/doc/mofunews/changelog.gz ./usr/share/man/man6/mofunews.6.gz \
    ./usr/share/man/ja/man6/mofunews.6.gz; do
    grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done
stray=$(grep -v '^\./usr/' <<<"$contents" | grep -vx '\./' || true)
[[ -z $stray ]] || fail "files outside /usr: $stray"
grep -q '^\./usr/local/' <<<"$contents" && fail "files under /usr/local"
# A first start outside the data folder names the sample folder: the one the package holds.
grep -qx './usr/share/mofunews/sample/Hinmei.sys' <<<"$contents" || fail "the package lacks the sample in /usr/share/mofunews/sample"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/games/mofunews >"$scratch/mofunews"
grep -qa '/usr/share/mofunews/sample' "$scratch/mofunews" \
    || fail "the packaged program does not name /usr/share/mofunews/sample (configure with -DCMAKE_INSTALL_PREFIX=/usr)"

# Debian's own package checker: errors fail, the rest is shown.
if ! lintian --fail-on error --info "$deb" >"$scratch/lintian.log" 2>&1; then
    fail "lintian reports errors:"
    grep -v '^N:' "$scratch/lintian.log" >&2
fi
grep -E '^[WE]: ' "$scratch/lintian.log" >&2 || true

if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "$(basename "$deb") OK"
