#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the zip the same way on every build of one commit: entries in name order, each with
the commit's time and the plain attributes Windows gives a file it unpacks, nothing of the
build machine (owner, umask, local time zone, the order the folder lists its files in).

make-zip.py OUTPUT EPOCH TOP NAME=SOURCE...   NAME is the entry's path below TOP"""

import sys
import time
import zipfile

# FILE_ATTRIBUTE_DIRECTORY and FILE_ATTRIBUTE_ARCHIVE, as Explorer's own zips carry them.
DIRECTORY, ARCHIVE = 0x10, 0x20


def entry(name, epoch, attributes):
    # A zip holds local time with no zone: the commit's time in UTC, the same everywhere.
    info = zipfile.ZipInfo(name, time.gmtime(max(epoch, 315532800))[:6])
    info.create_system = 0  # MS-DOS: the attributes are Windows', not Unix permissions
    info.external_attr = attributes
    return info


def main(output, epoch, top, *pairs):
    epoch = int(epoch)
    files = dict(pair.split("=", 1) for pair in pairs)
    folders = {f"{top}/"} | {f"{top}/{name.rsplit('/', 1)[0]}/" for name in files if "/" in name}
    with zipfile.ZipFile(output, "w") as archive:
        for name in sorted(folders | {f"{top}/{n}" for n in files}):
            if name.endswith("/"):
                archive.writestr(entry(name, epoch, DIRECTORY), b"")
                continue
            with open(files[name[len(top) + 1:]], "rb") as source:
                data = source.read()
            info = entry(name, epoch, ARCHIVE)
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data, compresslevel=9)


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
