# SPDX-License-Identifier: MIT
# Sourced by update.sh and check-catalog.sh: where messages are and how they are marked.
mapfile -t message_sources < <(find core app data ticker actions platform -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
xgettext_options=(
    --language=C++ --from-code=UTF-8
    # Only the program's own markers: message("...", {...}) and message_key("...").
    --keyword= --keyword=message:1 --keyword=message_key:1
    --add-comments=TRANSLATORS:
    --add-location=file --sort-by-file
    --package-name=mofunews --msgid-bugs-address=mofunews@users.noreply.github.com
)
