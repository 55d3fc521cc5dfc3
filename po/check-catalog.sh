#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when the message template lags behind the sources (po/update.sh brings it
# up to date), when po/ja.po is malformed, or when it leaves a message
# untranslated or fuzzy, or keeps one that the program no longer has.
set -euo pipefail
cd "$(dirname "$0")/.."
source po/sources.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

xgettext "${xgettext_options[@]}" -o "$scratch/sources.pot" "${message_sources[@]}"
msgcmp --use-untranslated po/mofunews.pot "$scratch/sources.pot" \
    || { echo "^ messages of the sources missing from po/mofunews.pot: run po/update.sh" >&2; status=1; }
msgcmp --use-untranslated "$scratch/sources.pot" po/mofunews.pot \
    || { echo "^ po/mofunews.pot holds messages the sources no longer have: run po/update.sh" >&2; status=1; }

for po in po/*.po; do
    msgfmt --check --statistics -o /dev/null "$po" || status=1
    msgcmp "$po" po/mofunews.pot || { echo "^ $po leaves these untranslated or fuzzy" >&2; status=1; }
    msgcmp --use-untranslated --use-fuzzy po/mofunews.pot "$po" \
        || { echo "^ $po translates messages the program no longer has" >&2; status=1; }
done
# Every message with a placeholder says, to its translator, what each placeholder holds: in a
# TRANSLATORS: comment in the sources, or, for sources translated as they stand, in the catalog.
for po in po/*.po; do
    python3 - "$po" <<'CHECK' || status=1
import re, sys
path = sys.argv[1]
bad = 0
for block in open(path, encoding="utf-8").read().split("\n\n"):
    lines = block.split("\n")
    msgid = "".join(re.findall(r'^(?:msgid )?"(.*)"$', "\n".join(
        lines[n] for n in range(len(lines))
        if lines[n].startswith("msgid ") or (lines[n].startswith('"') and not any(
            l.startswith("msgstr") for l in lines[:n]))), re.M))
    comments = " ".join(l for l in lines if l.startswith("#.") or l.startswith("# "))
    missing = [p for p in sorted(set(re.findall(r"\{[1-9]\}", msgid))) if p not in comments]
    if missing and not block.startswith("#~"):
        print(f"{path}: no comment says what {', '.join(missing)} holds in: {msgid[:100]}", file=sys.stderr)
        bad = 1
sys.exit(bad)
CHECK
done
exit $status
