#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# docs/sample-utf8 holds the sample data files converted to UTF-8, under their own
# names, to read in a browser or an editor that does not know Shift-JIS, or to start
# one's own from.
#   scripts/sample-utf8.sh           writes them from sample/
#   scripts/sample-utf8.sh --check   fails when one differs from its sample file
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
for file in sample/*.sys; do
    copy=docs/sample-utf8/$(basename "$file")
    if [[ ${1:-} == --check ]]; then
        iconv -f CP932 -t UTF-8 "$file" | cmp -s - "$copy" \
            || { echo "$copy does not match $file: run scripts/sample-utf8.sh" >&2; status=1; }
    else
        mkdir -p docs/sample-utf8
        iconv -f CP932 -t UTF-8 "$file" > "$copy"
    fi
done
if [[ ${1:-} == --check ]]; then
    diff <(cd sample && ls *.sys) <(ls docs/sample-utf8) \
        || { echo "docs/sample-utf8 and sample/ hold different files" >&2; status=1; }
fi
exit $status
