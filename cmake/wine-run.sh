#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# wine-run.sh STATE_DIR PROGRAM.exe [ARGUMENT...]   runs a Windows program under Wine
# wine-run.sh STATE_DIR --stop                      ends this prefix's wine server
# wine-run.sh STATE_DIR --persist                   keeps it (and Wine's desktop) up until --stop
# The prefix lives in STATE_DIR/prefix and is made once, on first use; HOME and the XDG
# folders are STATE_DIR/home and Wine's menu builder is off, so nothing outside STATE_DIR
# is written. The program's exit status is this script's.
set -euo pipefail
state=$(realpath -m "$1")
shift
mkdir -p "$state/home"
export WINEPREFIX=$state/prefix WINEARCH=win64 HOME=$state/home
export XDG_CONFIG_HOME=$state/home/.config XDG_DATA_HOME=$state/home/.local/share XDG_CACHE_HOME=$state/home/.cache
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"

if [[ ${1:-} == --stop ]]; then
    [[ -d $WINEPREFIX ]] && wineserver -k 2>/dev/null || true
    exit 0
fi

if [[ ! -f $WINEPREFIX/.made ]]; then
    # Tests run in parallel: one of them makes the prefix, the others wait for it.
    exec 9>"$state/prefix.lock"
    flock 9
    if [[ ! -f $WINEPREFIX/.made ]]; then
        rm -rf "$WINEPREFIX"
        DISPLAY='' wineboot -i >"$state/wineboot.log" 2>&1
        # Windows' own user-interface font for Japanese, so dialogs show kana (Tahoma has none).
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS UI Gothic' /d IPAPGothic /f >>"$state/wineboot.log" 2>&1
        wineserver -w
        touch "$WINEPREFIX/.made"
    fi
    exec 9>&-
fi
if [[ ${1:-} == --persist ]]; then
    # Otherwise the server winds down its desktop a few seconds after the last program, and a
    # program started just then gets no window.
    # Its services start now, with no terminal or pipe of the caller's to keep open.
    wineserver -p </dev/null >/dev/null 2>&1
    DISPLAY='' wine cmd /c exit </dev/null >/dev/null 2>&1
    exit 0
fi
exec wine "$@"
