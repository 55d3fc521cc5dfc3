#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Extracts every message of the sources into po/mofunews.pot and merges it into
# each translation, where new messages then wait, untranslated, for a translator.
#   po/update.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source po/sources.sh
xgettext "${xgettext_options[@]}" -o po/mofunews.pot "${message_sources[@]}"
for po in po/*.po; do
    msgmerge --quiet --update --backup=none --no-fuzzy-matching "$po" po/mofunews.pot
done
