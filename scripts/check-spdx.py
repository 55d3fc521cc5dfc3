#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Fails when a file of the repository carries no SPDX licence line.

A file says its licence in an `SPDX-License-Identifier:` line near its top, in its own comment
syntax. Files that cannot hold a comment without changing what they are (the Shift-JIS data
files, pictures, JSON, the readme a user opens in Notepad) are covered by REUSE.toml instead.

    check-spdx.py          list every file without a licence line, exit 1 if any
    check-spdx.py --fix    add the line to each such file whose comment syntax is known
"""
import re
import subprocess
import sys
import tomllib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TAG = "SPDX-License-Identifier:"
LICENCE = "MIT"
# A licence line counts when it stands within the first lines: past a shebang, an XML
# declaration or a byte-order mark, before any code.
HEAD_LINES = 5

# Comment forms by file name ending, longest ending first when looked up.
COMMENTS = {
    ".cpp": "// {}", ".h": "// {}", ".c": "/* {} */", ".rc.in": "// {}",
    ".py": "# {}", ".sh": "# {}", ".cmake": "# {}", "CMakeLists.txt": "# {}",
    ".po": "# {}", ".pot": "# {}", ".tsv": "# {}", ".supp": "# {}", ".dict": "# {}",
    ".desktop.in": "# {}", ".gitignore": "# {}", ".clang-format": "# {}", ".clang-tidy": "# {}",
    ".ci/run": "# {}", ".nsi": "; {}", ".def": "; {}", ".6": '.\\" {}',
    ".svg": "<!-- {} -->", ".xml": "<!-- {} -->", ".manifest": "<!-- {} -->", ".md": "<!-- {} -->",
}


def tracked_files():
    out = subprocess.run(["git", "ls-files", "-z"], cwd=ROOT, check=True, capture_output=True).stdout
    return [name for name in out.decode().split("\0") if name and (ROOT / name).is_file()]


def covered_by_reuse_toml():
    toml = ROOT / "REUSE.toml"
    if not toml.exists():
        return []
    patterns = []
    for annotation in tomllib.loads(toml.read_text(encoding="utf-8")).get("annotations", []):
        if annotation.get("SPDX-License-Identifier"):
            paths = annotation["path"]
            patterns += [paths] if isinstance(paths, str) else paths
    return patterns


def matches(name, pattern):
    # REUSE.toml's globs: ** crosses folders, * and ? stay within one.
    regex = "".join(".*" if part == "**" else "[^/]*" if part == "*" else "[^/]" if part == "?"
                    else re.escape(part) for part in re.split(r"(\*\*|\*|\?)", pattern))
    return re.fullmatch(regex, name) is not None


def has_line(path):
    try:
        head = path.read_bytes()[:4096].decode("utf-8", errors="replace").splitlines()[:HEAD_LINES]
    except OSError:
        return False
    return any(TAG in line for line in head)


def comment_for(name):
    for ending in sorted(COMMENTS, key=len, reverse=True):
        if name.endswith(ending):
            return COMMENTS[ending]
    return None


def add_line(path, form):
    text = path.read_text(encoding="utf-8")
    lines = text.splitlines(keepends=True)
    line = form.format(f"{TAG} {LICENCE}") + "\n"
    at = 0
    # A shebang, an XML declaration and a resource script's code page stay first.
    if lines and lines[0].startswith(("#!", "<?xml", "#pragma code_page")):
        at = 1
    lines.insert(at, line)
    path.write_text("".join(lines), encoding="utf-8")


def main():
    fix = "--fix" in sys.argv[1:]
    patterns = covered_by_reuse_toml()
    missing = []
    for name in tracked_files():
        if any(matches(name, p) for p in patterns) or has_line(ROOT / name):
            continue
        form = comment_for(name)
        if fix and form:
            add_line(ROOT / name, form)
            continue
        missing.append((name, form))
    for name, form in missing:
        how = f"add the line {form.format(TAG + ' ' + LICENCE)!r} at its top" if form else \
            "add it to REUSE.toml (it cannot carry a comment)"
        print(f"{name}: no {TAG} line; {how}", file=sys.stderr)
    if missing:
        print(f"{len(missing)} file(s) without a licence line (scripts/check-spdx.py --fix adds "
              "the line where the file's comment syntax is known).", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
