#!/usr/bin/env bash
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
exit $status
