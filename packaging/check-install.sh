#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs a build tree into a scratch prefix and checks that exactly the expected
# files land there, that the icons have their nominal sizes and that the desktop
# entry, icon and metainfo agree on one application id.
#   packaging/check-install.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1 id=$2
source_root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/usr
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null

samples=(Do.sys Hinmei.sys Jinmei.sys Syozai.sys mofunews.sys)
expected=(
    games/mofunews
    share/doc/mofunews/copyright
    share/doc/mofunews/changelog.gz
    share/man/man6/mofunews.6.gz
    share/man/ja/man6/mofunews.6.gz
    share/applications/$id.desktop
    share/metainfo/$id.metainfo.xml
    share/icons/hicolor/16x16/apps/$id.png
    share/icons/hicolor/32x32/apps/$id.png
    share/icons/hicolor/48x48/apps/$id.png
    share/icons/hicolor/scalable/apps/$id.svg
)
for name in "${samples[@]}"; do
    expected+=("share/mofunews/sample/$name" "share/doc/mofunews/sample-utf8/$name")
done

# Both directions: a missing file breaks the desktop, a stray one ends up in the .deb.
if ! diff -u <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -printf '%P\n' | sort) \
        > "$scratch/files.diff"; then
    fail "installed files differ from the expected list (- expected, + installed):"
    tail -n +3 "$scratch/files.diff" >&2
fi

[[ -x $prefix/games/mofunews ]] || fail "games/mofunews is not executable"

for name in "${samples[@]}"; do
    cmp -s "$source_root/sample/$name" "$prefix/share/mofunews/sample/$name" \
        || fail "sample/$name is not installed unchanged"
done

# Width and height are the big-endian words at bytes 16 and 20 of a PNG's IHDR chunk.
for size in 16 32 48; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    [[ -f $png ]] || continue
    read -r width height < <(od -An -j16 -N8 -tu1 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [[ "$width $height" == "$size $size" ]] || fail "${size}x${size} icon is ${width}x${height}"
done

desktop=$prefix/share/applications/$id.desktop
if [[ -f $desktop ]]; then
    grep -qx "Icon=$id" "$desktop" || fail "desktop entry does not name the icon $id"
    # Both from this prefix: the program, and the sample folder as the working folder.
    grep -qx "Exec=$prefix/games/mofunews" "$desktop" || fail "desktop entry does not start $prefix/games/mofunews"
    grep -qx "Path=$prefix/share/mofunews/sample" "$desktop" \
        || fail "desktop entry does not start in $prefix/share/mofunews/sample: $(grep '^Path' "$desktop")"
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the installed entry"
fi
# Both manual pages as man shows them, each under its own locale, with every warning of groff:
# the Japanese one where man looks under a Japanese locale (a generated ja_JP.UTF-8 of our own).
mkdir -p "$scratch/locale"
localedef -i ja_JP -f UTF-8 "$scratch/locale/ja_JP.UTF-8" 2>/dev/null || true
render() {
    local page=$1 language=$2 heading=$3
    [[ -f $prefix/$page ]] || return 0
    LOCPATH=$scratch/locale LANG=$language LC_ALL=$language LANGUAGE= MANWIDTH=80 MANPATH=$prefix/share/man \
        man --warnings 6 mofunews >"$scratch/page.txt" 2>"$scratch/page.log" || true
    [[ -s $scratch/page.log ]] && fail "man shows $page with warnings or errors: $(head -5 "$scratch/page.log")"
    grep -q "$heading" "$scratch/page.txt" || fail "man under $language does not show $page (no '$heading' in it)"
}
render share/man/man6/mofunews.6.gz C.UTF-8 "Writing your own news"
render share/man/ja/man6/mofunews.6.gz ja_JP.UTF-8 "自分のニュースを書く"

# The installed tree as software centres see it: the launchable desktop entry must be there.
appstreamcli validate-tree --no-net "$scratch" > "$scratch/tree.log" 2>&1 \
    || { fail "appstreamcli validate-tree rejects the installed tree:"; cat "$scratch/tree.log" >&2; }

if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "install tree OK"
