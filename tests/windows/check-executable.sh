#!/usr/bin/env bash
# check-executable.sh OBJDUMP PROGRAM.exe
# What Wine cannot show about the built program: that it needs no DLL beyond Windows' own
# (static C++ runtime), is a 64-bit GUI program, and carries its manifest declaring
# per-monitor DPI awareness v2 and its icon.
set -euo pipefail
objdump=$1 program=$2
status=0
fail() { echo "$program: $*" >&2; status=1; }

headers=$("$objdump" -p "$program")
grep -q '^Magic.*020b' <<<"$headers" || fail "not a 64-bit (PE32+) program"
grep -q '^Subsystem.*(Windows GUI)' <<<"$headers" || fail "not a GUI program"
system_dlls='^(KERNEL32|USER32|GDI32|MSIMG32|ole32|msvcrt|windowscodecs|WINMM|ADVAPI32|SHELL32)\.dll$'
while read -r dll; do
    [[ $dll =~ $system_dlls ]] || fail "needs $dll, which Windows does not bring"
done < <(sed -n 's/^\tDLL Name: //p' <<<"$headers")

# The manifest is stored as its text; the resource directory lists an icon group (type 14).
grep -aq '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2</dpiAwareness>' \
    "$program" || fail "no manifest declaring PerMonitorV2"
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
exit $status
