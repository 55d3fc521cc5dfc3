#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""run-all-listed.py PRESET [CTEST OPTION...]

Runs ctest's PRESET and fails unless every test it lists ran: a test list that cannot be
read, or a run that leaves listed tests out, would otherwise look like a green suite of
fewer tests. The exit status is ctest's when that is a failure, else 1 for tests left out.
"""

import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path


def listed(preset):
    """The names of the tests the preset lists, or None with what ctest said when it cannot list them."""
    listing = subprocess.run(["ctest", "--preset", preset, "-N"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             text=True, check=False)
    # A name may hold spaces: GoogleTest's parameterized cases end in "  # GetParam() = ...".
    names = [name.rstrip() for name in re.findall(r"^\s*Test\s+#\d+: (.+)$", listing.stdout, re.MULTILINE)]
    total = re.search(r"^Total Tests: (\d+)$", listing.stdout, re.MULTILINE)
    if listing.returncode != 0 or total is None or int(total.group(1)) != len(names) or not names:
        return None, listing.stdout
    return names, listing.stdout


def main():
    preset, options = sys.argv[1], sys.argv[2:]
    names, listing = listed(preset)
    if names is None:
        print(listing, file=sys.stderr)
        print(f"run-all-listed: the tests of preset {preset} cannot be listed", file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory() as scratch:
        report = Path(scratch) / "junit.xml"
        status = subprocess.run(["ctest", "--preset", preset, "--output-junit", str(report), *options],
                                check=False).returncode
        ran = set()
        if report.exists():
            ran = {case.get("name") for case in ElementTree.parse(report).getroot().iter("testcase")
                   if case.get("status") in ("run", "fail")}
    left_out = [name for name in names if name not in ran]
    if left_out:
        print(f"run-all-listed: {len(names)} tests listed, {len(names) - len(left_out)} of them ran; "
              f"not run: {' '.join(left_out)}", file=sys.stderr)
    if status != 0:
        return status
    return 1 if left_out else 0


if __name__ == "__main__":
    sys.exit(main())
