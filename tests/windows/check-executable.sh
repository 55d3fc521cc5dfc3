#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check-executable.sh OBJDUMP PROGRAM.exe VERSION SETUP.exe ICON.ico
# What Wine cannot show about the built program: that it needs no DLL beyond Windows' own
# (static C++ runtime), is a 64-bit GUI program, and carries its manifest declaring
# per-monitor DPI awareness v2 and its icon; that it loads no library by bare name, starts
# on Windows 10 before 1607, and stays under 1 MiB.
set -euo pipefail
objdump=$1 program=$2
# The version Explorer shows, and the setup: DPI-aware, with the program's icon and version.
version=$3 setup=$4 icon=$5
resources="python3 $(dirname "$0")/pe_resources.py"
status=0
fail() { echo "$program: $*" >&2; status=1; }
fail_in() { echo "$1: $2" >&2; status=1; }

headers=$("$objdump" -p "$program")
grep -q '^Magic.*020b' <<<"$headers" || fail "not a 64-bit (PE32+) program"
grep -q '^Subsystem.*(Windows GUI)' <<<"$headers" || fail "not a GUI program"
# Only Windows' known DLLs (the KnownDLLs key), which are always taken from the system folder: any
# other static import (msimg32, winmm, version...) is looked for beside the program first, where a
# stranger's copy would run. Anything else is loaded at run time with LOAD_LIBRARY_SEARCH_SYSTEM32.
known_dlls='^(ADVAPI32|COMDLG32|GDI32|IMM32|KERNEL32|MSVCRT|OLE32|OLEAUT32|SHCORE|SHELL32|SHLWAPI|USER32)\.DLL$'
while read -r dll; do
    [[ ${dll^^} =~ $known_dlls ]] || fail "imports $dll, which is no known DLL: Windows looks for it beside the program first"
done < <(sed -n 's/^\tDLL Name: //p' <<<"$headers")

# The functions each DLL's import names, one "DLL function" a line.
imports=$(awk '/^\tDLL Name: /{dll=$3; next} dll && NF==0 {dll=""} dll && $1 ~ /^[0-9a-f]+$/ && NF>=3 {print dll, $3}' \
    <<<"$headers")
[[ -n $imports ]] || fail "no imported function found: the import table was not read"
# LoadLibraryW/A search the program's own folder first; LoadLibraryExW with LOAD_LIBRARY_SEARCH_SYSTEM32 does not.
for bare in LoadLibraryW LoadLibraryA LoadLibraryExA; do
    grep -q " $bare\$" <<<"$imports" && fail "imports $bare, which finds a DLL in the program's folder first"
done
# Windows 10 before 1607 refuses to start a program importing one of these (a missing entry point):
# the per-window DPI functions are looked up when present instead.
for newer in GetDpiForWindow GetDpiForSystem GetSystemMetricsForDpi AdjustWindowRectExForDpi \
    SystemParametersInfoForDpi EnableNonClientDpiScaling GetThreadDpiAwarenessContext SetThreadDpiAwarenessContext \
    GetWindowDpiAwarenessContext GetAwarenessFromDpiAwarenessContext AreDpiAwarenessContextsEqual \
    IsValidDpiAwarenessContext SetProcessDpiAwarenessContext GetDpiFromDpiAwarenessContext; do
    grep -q " $newer\$" <<<"$imports" && fail "imports $newer, which Windows 10 before 1607 lacks"
done

# One small download: the pictures at every scale with the code stay under 1 MiB.
size=$(stat -c %s "$program")
((size < 1048576)) || fail "$size bytes, over 1 MiB"

# The manifest is stored as its text; the resource directory lists an icon group (type 14).
# In order, so that Windows 10 1607, which knows no PerMonitorV2, falls back to per-monitor awareness.
grep -aq '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>' \
    "$program" || fail "no manifest declaring PerMonitorV2, then PerMonitor"
# The resource types at the root of .rsrc: 3 icon, 14 icon group, 10 raw data (the pictures), 24 manifest.
read -r _ _ _ _ _ rsrc_offset _ < <("$objdump" -h "$program" | grep ' \.rsrc ') || fail "no resources"
types=$(python3 -c '
import struct, sys
with open(sys.argv[1], "rb") as f:
    f.seek(int(sys.argv[2], 16))
    head = f.read(16)
    named, ids = struct.unpack_from("<HH", head, 12)
    entries = f.read(8 * (named + ids))
print(" ".join(str(struct.unpack_from("<I", entries, 8 * n)[0]) for n in range(named, named + ids)))
' "$program" "${rsrc_offset:-0}")
for type in 3 10 14 24; do
    [[ " $types " == *" $type "* ]] || fail "no resource of type $type (has: $types)"
done

# The version strings: "block/name=value" lines; a block is a language and a code page.
expect_version() { # FILE BLOCK NAME VALUE
    grep -qxF "$2/$3=$4" <<<"$(${resources} "$1" version)" ||
        fail_in "$1" "no $3 \"$4\" in block $2; it has: $(${resources} "$1" version | tr '\n' ' ')"
}
for block in 041104B0 040904B0; do
    expect_version "$program" $block ProductName "もふ電波NEWS"
    expect_version "$program" $block ProductVersion "$version"
    expect_version "$program" $block FileVersion "$version"
    expect_version "$program" $block OriginalFilename "mofunews.exe"
done
expect_version "$program" 041104B0 FileDescription "もふ電波NEWS (ネコがニュースを読むデスクトップのおもちゃ)"
expect_version "$program" 040904B0 FileDescription "Mofu Denpa NEWS (a desktop toy: a cat reads out the news)"
expect_version "$program" 041104B0 LegalCopyright "Copyright © 2026 The mofunews team (MIT ライセンス)"
expect_version "$program" 040904B0 LegalCopyright "Copyright © 2026 The mofunews team (MIT License)"

# The setup: a 32-bit one would not run on a 64-bit Windows layer alone, as under Wine here.
grep -q "^Magic.*020b" <<<"$("$objdump" -p "$setup")" || fail_in "$setup" "not a 64-bit (PE32+) program"
${resources} "$setup" manifest | grep -q '<dpiAware[^>]*>true</dpiAware>' || fail_in "$setup" "not DPI-aware"
${resources} "$setup" icon-of "$icon" || fail_in "$setup" "not the program's icon"
expect_version "$setup" 041103a4 FileDescription "もふ電波NEWS セットアップ"
expect_version "$setup" 040904e4 FileDescription "もふ電波NEWS setup"
expect_version "$setup" 041103a4 ProductVersion "$version"
exit $status
