#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that the users' help names only real things.

check-docs.py tree BUILD_DIR    README.ja.md, README.md and the manual pages: every path, file
                                name and command they mention, against the source tree and an
                                install of BUILD_DIR into a scratch prefix (/usr there); each
                                manual page as man shows it at 80 columns, without a warning and
                                without a line wider than that
check-docs.py windows ZIP       the readme.txt inside the Windows zip: its encoding, and every
                                file, folder, path, label and figure it names, against the zip,
                                the installer and the program's sources
check-docs.py guide TOOL        the guide to writing one's own news, in every document that holds it:
                                each example is a data set of docs/guide, shown whole, that TOOL
                                (guide_example: the program's loader and composer) loads, or refuses
                                with the message the guide quotes after it; the headlines it shows
                                are ones the example gives

Each wrong mention is printed as FILE:LINE: what is wrong; the status is 1 if there is any.
"""

import fnmatch
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unicodedata
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
INSTALLER = ROOT / "packaging" / "windows" / "installer.nsi"
NSIS_JAPANESE = Path("/usr/share/nsis/Contrib/Language files/Japanese.nlf")
# Folders of the user's own that the help tells them to make or use: the XDG folders the desktop
# reads entries from, and the example folder the help makes with cp.
USER_FOLDERS = ("~/.local/share/applications", "~/.config/autostart", "~/my-news")
# Labels of Windows itself (Settings, Explorer, Notepad) that no file here can confirm.
WINDOWS_LABELS = {"設定", "アプリ", "アプリと機能", "インストールされているアプリ", "プログラムから開く", "メモ帳",
                  "ファイル", "名前を付けて保存", "文字コード", "ANSI", "アンインストール", "OK",
                  # SmartScreen's warning, Smart App Control, and a file's Properties (unblocking a download).
                  "WindowsによってPCが保護されました", "詳細情報", "実行", "スマート アプリ コントロール", "プロパティ",
                  "全般", "許可する", "はい", "いいえ", "管理者として実行",
                  # Where Smart App Control is turned off.
                  "Windows セキュリティ", "アプリとブラウザー コントロール", "スマート アプリ コントロールの設定", "オフ"}
# What a user clicks by its name: the buttons and the menus of the setup, of Windows and of the toy
# itself. The Japanese help names each in square brackets ([OK]), and no other label so.
BUTTONS_AND_MENUS = {"OK", "キャンセル", "はい", "いいえ", "完了", "インストール", "アンインストール", "詳細情報", "実行",
                     "プロパティ", "プログラムから開く", "ファイル", "名前を付けて保存", "アプリ", "アプリと機能",
                     "インストールされているアプリ", "アプリとブラウザー コントロール",
                     "スマート アプリ コントロールの設定", "メモ帳", "文字コード", "管理者として実行", "起動", "閉じる", "mofu_ver1.0 起動"}
# A name in square brackets, but not a Markdown link or picture ([text](target)).
BRACKETED = re.compile(r"(?<![!\]])\[([^\]\n]+)\](?!\()")
SHELL_BUILTINS = {"cd"}
# What the Notepad readme never says: notes for programmers, which stay in README.md's format
# section, and a claim that S mode (Store apps only) breaks.
NOT_FOR_THE_READMES_USERS = {"-32768": "a note for programmers: it stays in README.md's format section",
                             "NUL": "a note for programmers: it stays in README.md's format section",
                             "どのバージョンでも": "false for Windows 10 in S mode, which runs Store apps only"}
# Windows 10's versions and their first builds, as WinVer.nsh and Microsoft's release list give them.
WINDOWS_10_BUILDS = {"1507": "10240", "1511": "10586", "1607": "14393", "1703": "15063", "1709": "16299",
                     "1803": "17134", "1809": "17763", "1903": "18362", "1909": "18363"}
FILE_NAME = re.compile(r"[A-Za-z0-9_][A-Za-z0-9_.-]*\.(?:exe|sys|txt|md|sh|png|desktop|deb|zip|nsi)\b")

problems = []


def problem(where, text):
    problems.append(f"{where}: {text}")


def project_version():
    return re.search(r"project\(mofunews VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text())[1]


def tree_files():
    listed = subprocess.run(["git", "-C", str(ROOT), "ls-files", "--cached", "--others", "--exclude-standard"],
                            capture_output=True, text=True).stdout.split()
    if not listed:  # not a git checkout: the files on disk
        listed = [str(p.relative_to(ROOT)) for p in ROOT.rglob("*") if p.is_file() and "build" not in p.parts]
    return set(listed)


FILES = tree_files()
FOLDERS = {str(Path(f).parent) for f in FILES} | {str(p) for f in FILES for p in Path(f).parents}
BASENAMES = {Path(f).name for f in FILES} | {Path(f).name for f in FOLDERS}
# Texts that name the files the build makes and the programs install: build scripts and the installer.
MAKERS = "\n".join((ROOT / f).read_text(errors="replace") for f in sorted(FILES)
                   if f.endswith(("CMakeLists.txt", ".cmake", ".sh", ".nsi")) or f.endswith("back.h"))
# Names the build scripts look for by pattern, such as cpack's 'mofunews_*.deb'.
MADE_PATTERNS = set(re.findall(r"['\"]([\w.-]*\*[\w.*-]*)['\"]", MAKERS))


def constant(pattern):
    """The first match of `pattern` in the program's headers: a value the help repeats."""
    for f in sorted(FILES):
        if f.endswith(".h") and (found := re.search(pattern, (ROOT / f).read_text(errors="replace"))):
            return found[1]
    raise SystemExit(f"no header of the tree matches {pattern}")


def presets():
    return set(re.findall(r'"name": "([a-z]+)"', (ROOT / "CMakePresets.json").read_text()))


def install_dir():
    """The installer's folder as a Windows user types it: %LOCALAPPDATA%\\Programs\\mofunews."""
    found = re.search(r'^InstallDir "\$LOCALAPPDATA(.*)"', INSTALLER.read_text(), re.M)
    return "%LOCALAPPDATA%" + found[1] if found else None


def japanese_labels():
    """The installer's Japanese texts and NSIS's own Japanese labels, without their mnemonics."""
    product = re.search(r'^!define PRODUCT "(.*)"', INSTALLER.read_text(), re.M)[1]
    texts = [t.replace("${PRODUCT}", product) for t in
             re.findall(r'^LangString \w+ \$\{LANG_JAPANESE\} "(.*)"$', INSTALLER.read_text(), re.M)]
    if NSIS_JAPANESE.exists():
        texts += NSIS_JAPANESE.read_text(encoding="utf-8-sig").splitlines()
    else:
        problem(NSIS_JAPANESE, "missing (Debian's nsis package): NSIS's Japanese labels cannot be checked")
    return [re.sub(r"\(&.\)", "", t) for t in texts] + [product]


HALF_WIDTH_KATAKANA = re.compile("[\uff61-\uff9f]+")


def setup_labels_full_width():
    """The Japanese setup shows no half-width katakana: none in its own texts, and each of NSIS's
    own Japanese strings that has some is replaced by one of the setup's (LangString ^Name)."""
    installer = INSTALLER.read_text()
    for number, line in enumerate(installer.splitlines(), 1):
        if "${LANG_JAPANESE}" in line and (found := HALF_WIDTH_KATAKANA.search(line)):
            problem(f"{INSTALLER}:{number}", f"half-width katakana 「{found[0]}」 in a Japanese text of the setup")
    if not NSIS_JAPANESE.exists():
        return
    stock = NSIS_JAPANESE.read_text(encoding="utf-8-sig").splitlines()
    for name, text in zip(stock, stock[1:]):
        if name.startswith("# ^") and HALF_WIDTH_KATAKANA.search(text):
            key = name[2:].strip()
            if not re.search(rf'^LangString \{key} \$\{{LANG_JAPANESE\}} "', installer, re.M):
                problem(INSTALLER, f"NSIS's Japanese {key} is 「{text}」, in half-width katakana, and the setup "
                                   f"does not replace it (LangString {key} ${{LANG_JAPANESE}})")


def build_output(where, name):
    """A file the build makes (build/...): its preset folder and its name as the build scripts spell it."""
    parts = Path(name).parts
    if name in MAKERS:  # a file a script writes there, such as run.sh's log
        return
    if len(parts) > 1 and parts[1] not in presets() | {"deb"}:
        problem(where, f"{name}: build/{parts[1]} is no build folder (not a preset, nor build-deb.sh's)")
    file_name(where, Path(name).name)


def file_name(where, name, extra=()):
    """A bare file or folder name: in the tree, made by the build, or named by the installer or sources."""
    version = project_version()
    if name in BASENAMES or name in extra or re.search(rf"[\\/\"' ]{re.escape(name)}\b", MAKERS):
        return
    if version in name and any(fnmatch.fnmatch(name, pattern) for pattern in MADE_PATTERNS):
        return
    if version in name and any(name.replace(version, v) in MAKERS for v in ("${PROJECT_VERSION}", "*", "${VERSION}")):
        return
    if re.search(r"\d+\.\d+\.\d+", name) and version not in name:
        problem(where, f"{name}: not this version ({version})")
        return
    problem(where, f"{name}: no such file in the tree, nor one the build or the installer makes")


def setup_switch(where, switch):
    """A switch of the setup's own, such as /ALLOWELEVATED: one the installer reads."""
    if not re.search(rf"[\"'/]{re.escape(switch)}\b", INSTALLER.read_text()):
        problem(where, f"{switch}: not a switch that {INSTALLER.relative_to(ROOT)} reads")


def path(where, token, installed, created):
    token = token.rstrip(".,;:)")
    if not token or token in created or "<" in token or re.fullmatch(r"/[A-Z?]", token):
        return  # a placeholder, or a Windows program's switch (/S)
    if re.fullmatch(r"/[A-Z]{2,}", token):
        setup_switch(where, token)
        return
    if token.startswith("/"):
        if not (installed / token.lstrip("/")).exists() and not (token.startswith("/usr/") is False
                                                                 and Path(token).exists()):
            problem(where, f"{token}: not installed by `cmake --install` (prefix /usr)")
    elif token.startswith("~"):
        if token != "~" and not any(token.rstrip("/") == f or token.startswith(f + "/") for f in USER_FOLDERS):
            problem(where, f"{token}: not one of the user folders the help may name ({', '.join(USER_FOLDERS)})")
    elif token.startswith("%LOCALAPPDATA%"):
        if token.rstrip("\\") != install_dir():
            problem(where, f"{token}: the installer installs into {install_dir()}")
    elif token.startswith(("build/", "./build/")):
        build_output(where, token.removeprefix("./"))
    elif "/" in token:
        relative = token.removeprefix("./").rstrip("/")
        # In the tree (a header and its source may be named together by their stem, app/back), or a
        # place under the install prefix (games/mofunews).
        stem_of_files = any(relative + extension in FILES for extension in (".h", ".cpp"))
        if relative not in FILES | FOLDERS and not stem_of_files and not (installed / "usr" / relative).exists():
            problem(where, f"{token}: no such file or folder in the tree, nor under the install prefix")
    elif re.fullmatch(r"[A-Za-z_][\w.-]*\.[A-Za-z]\w*", token):
        file_name(where, token)


def command(where, line, installed):
    """A shell line: each command of it exists, each path it names is real, presets are presets."""
    created = set()
    try:
        words = shlex.split(line, comments=True)
    except ValueError as error:
        problem(where, f"`{line}`: not a shell line ({error})")
        return
    start = True
    for n, word in enumerate(words):
        if word in ("&&", "||", "|", ";"):
            start = True
            continue
        if word == ">" and n + 1 < len(words):
            created.add(words[n + 1])
            continue
        if start:
            start = word == "sudo"
            if word == "sudo":
                continue
            if "/" in word:
                target = ROOT / word.removeprefix("./")
                if not target.is_file() or not target.stat().st_mode & 0o111:
                    problem(where, f"{word}: no such script in the tree, or not executable")
            elif word == "mofunews":
                if not (installed / "usr" / "games" / "mofunews").exists():
                    problem(where, "mofunews: not installed as /usr/games/mofunews")
            elif word not in SHELL_BUILTINS and shutil.which(word) is None:
                problem(where, f"{word}: no such command")
            continue
        if word.startswith("-") or "=" in word and "/" not in word.split("=", 1)[0]:
            if word.startswith("--preset=") or (n and words[n - 1] == "--preset"):
                pass
            continue
        if n and words[n - 1] == "--preset" and word not in presets():
            problem(where, f"--preset {word}: no such preset in CMakePresets.json")
            continue
        if re.search(r"[|^*]", word):  # a sed expression or a pattern, not a path
            continue
        path(where, word, installed, created)


def markdown(file, installed):
    text = (ROOT / file).read_text()
    headings = {line.lstrip("#").strip() for line in text.splitlines() if line.startswith("#")}
    # A heading's anchor as GitHub makes it: lower case, punctuation dropped, spaces turned to hyphens.
    anchors = {re.sub(r"[^\w\- ]", "", heading.lower()).replace(" ", "-") for heading in headings}
    fence = None
    for number, line in enumerate(text.splitlines(), 1):
        where = f"{file}:{number}"
        if line.startswith("```"):
            fence = None if fence is not None else line[3:].strip()
            continue
        if fence is not None:
            if fence in ("sh", "shell"):
                command(where, line, installed)
            continue
        for target in re.findall(r"\]\(([^)\s]+)\)", line):
            if target.startswith("#") and target[1:] not in anchors:
                problem(where, f"link to {target}: no heading of {file} has that anchor")
            elif not target.startswith(("http://", "https://", "#")) and target.rstrip("/") not in FILES | FOLDERS:
                problem(where, f"link to {target}: no such file in the tree")
        for span in re.findall(r"`([^`]+)`", line):
            if re.fullmatch(r"[A-Z_]+=?|[A-Za-z]+=.*|~|.*[^\x00-\x7f].*", span):
                continue  # a variable, a desktop entry's line, or a Japanese example of the file format
            first = span.split()[0]
            if " " in span and (shutil.which(first) or first in ("sudo", "cd", "mofunews") or "/" in first
                                and (ROOT / first.removeprefix("./")).is_file()):
                command(where, span, installed)
            else:
                path(where, span, installed, set())
        labels(where, line, headings, buttons=file.endswith(".ja.md"))


def labels(where, line, headings, buttons=True):
    """The labels a line quotes: 「text」, and in a Japanese text [button], each one the user can
    find, and each button or menu in the brackets of buttons."""
    for label in re.findall(r"「([^」]+)」", line):
        if label in BUTTONS_AND_MENUS:
            problem(where, f"「{label}」 names a button or a menu: write it [{label}], as the help names every one")
        quoted_label(where, label, headings)
    for label in BRACKETED.findall(re.sub(r"`[^`]*`", "", line)) if buttons else ():
        if label == "mofu_ver1.0 起動":  # the launch button's picture (assets/launch.svg)
            if label not in (ROOT / "assets" / "launch.svg").read_text():
                problem(where, f"[{label}]: not what the launch button shows")
            continue
        if label not in BUTTONS_AND_MENUS:
            problem(where, f"[{label}]: the brackets of buttons, around what is no button or menu of the "
                           "setup, Windows or the toy (BUTTONS_AND_MENUS in this script)")
        quoted_label(where, label, headings, f"[{label}]")


LABELS = None


QUOTED = None


def quoted_texts():
    """Texts a document may quote beside labels: the guide's data and headlines, and the program's
    Japanese messages."""
    global QUOTED
    if QUOTED is None:
        guide_data = [p.read_text(encoding="utf-8") for p in sorted((ROOT / "docs" / "guide").rglob("*"))
                      if p.suffix in (".sys", ".txt")]
        catalog = (ROOT / "po" / "ja.po").read_text(encoding="utf-8")
        messages = ["".join(re.findall(r'"(.*)"', m)) for m in re.findall(r'^msgstr ((?:".*"\n?)+)', catalog, re.M)]
        QUOTED = guide_data + messages
    return QUOTED


def quoted_label(where, label, headings=(), shown=None):
    global LABELS
    if LABELS is None:
        LABELS = japanese_labels()
    if label in WINDOWS_LABELS or label in headings or any(label in text for text in LABELS):
        return
    if not any(label in text for text in quoted_texts()):
        problem(where, f"{shown or '「' + label + '」'}: no such label in the setup, NSIS's Japanese texts or Windows' own, "
                       "nor a text of the guide's examples or the program's messages")


# The commands a manual page shows in its examples (.EX blocks), checked as shell lines.
MANUAL_COMMANDS = ("cp", "mkdir", "iconv", "sed")


def manual_page(file, installed):
    example = None  # the lines of the example being read, and the number of its first line
    for number, line in enumerate((ROOT / file).read_text().splitlines(), 1):
        if line in (".EX", ".nf"):
            example = []
            continue
        if line in (".EE", ".fi"):
            example = None
            continue
        if example is not None:
            # A long command goes on over the next line after a backslash (\e in roff).
            text = line.replace("\\-", "-").replace("\\e", "\\")
            example.append((number, text))
            if not text.endswith("\\"):
                first, joined = example[0][0], " ".join(t.removesuffix("\\").strip() for _, t in example)
                if joined.split() and joined.split()[0] in MANUAL_COMMANDS:
                    command(f"{file}:{first}", joined, installed)
                example = []
            continue
        if line.startswith((".B ", ".I ", ".BR ", ".IR ", ".RI ")):
            arguments = re.sub(r"\\f[BIRP]|\\\(..|\\%", "", line.split(" ", 1)[1]).replace("\\-", "-")
            # .BR, .IR, .RI: arguments in alternating fonts, run together.
            plain = arguments if line.startswith((".B ", ".I ")) else "".join(shlex.split(arguments))
            if line.startswith(".B ") and plain.split()[0] in ("cp", "mkdir", "iconv"):
                command(f"{file}:{number}", plain.replace("\\", ""), installed)
            else:
                for token in plain.split():
                    if token.startswith(("/", "~/")):
                        path(f"{file}:{number}", token.strip('"'), installed, set())


def display_width(text):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def manual_page_shown(file):
    """The page as man shows it in an 80-column terminal: no warning of groff, and no line that
    the terminal would have to wrap (an example or a message too long for its indentation)."""
    shown = subprocess.run(["man", "--warnings", "-l", str(ROOT / file)], capture_output=True, text=True,
                           env={"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8", "MANWIDTH": "80"})
    if shown.returncode != 0 or shown.stderr.strip():
        problem(file, f"man -l at 80 columns: {shown.stderr.strip() or f'status {shown.returncode}'}")
    for line in re.sub(r".\x08", "", shown.stdout).splitlines():
        if display_width(line) > 80:
            problem(file, f"wider than 80 columns as man shows it ({display_width(line)}): {line.strip()}")


def sample_utf8_figure(file):
    """The help's count of the sample's lines with bytes beyond ASCII, none of them valid UTF-8, recounted."""
    lines = [line for p in sorted((ROOT / "sample").glob("*.sys")) for line in p.read_bytes().splitlines()
             if any(b >= 0x80 for b in line)]
    valid = 0
    for line in lines:
        try:
            line.decode("utf-8")
            valid += 1
        except UnicodeDecodeError:
            pass
    text = (ROOT / file).read_text()
    for found in re.finditer(r"(\d+) (?:lines\s+with bytes beyond ASCII|行のうち)", text):
        where = f"{file}:{text.count(chr(10), 0, found.start()) + 1}"
        if int(found[1]) != len(lines) or valid:
            problem(where, f"the sample has {len(lines)} lines with bytes beyond ASCII, {valid} of them valid UTF-8")


def tree(build):
    with tempfile.TemporaryDirectory(prefix="mofunews-docs-") as scratch:
        installed = Path(scratch)
        subprocess.run(["cmake", "--install", build, "--prefix", str(installed / "usr")], check=True,
                       capture_output=True)
        for file in ("README.ja.md", "README.md"):
            markdown(file, installed)
            sample_utf8_figure(file)
        for page in ("packaging/mofunews.6", "packaging/mofunews.ja.6"):
            manual_page(page, installed)
            manual_page_shown(page)


def windows(zip_path):
    with zipfile.ZipFile(zip_path) as archive:
        entries = archive.namelist()
        top = entries[0].split("/")[0]
        inside = {e.removeprefix(top + "/").rstrip("/") for e in entries} - {""}
        readme_name = f"{top}/readme.txt"
        if readme_name not in entries:
            problem(zip_path, "has no readme.txt beside mofunews.exe")
            return
        raw = archive.read(readme_name)
    where = f"{zip_path}!readme.txt"
    if not raw.startswith(b"\xef\xbb\xbf"):
        problem(where, "no UTF-8 byte-order mark: Notepad before Windows 10 1903 would not read it as UTF-8")
    if re.search(rb"(?<!\r)\n", raw):
        problem(where, "a line ends in LF alone: Notepad before Windows 10 1809 shows it as one line")
    text = raw.decode("utf-8-sig")
    setup_labels_full_width()
    # The readme's own headings, which it refers to by name.
    headings = {line[1:].strip() for line in text.splitlines() if line.startswith(("■", "□"))}
    companion = constant(r'companion_program = "([^"]+)"')
    words = constant(r"words_per_list = (\d+);")
    installer = INSTALLER.read_text()
    # The downloads themselves (the setup, the zip), which the readme names to check them: beside the zip.
    downloads = {p.name for p in Path(zip_path).parent.iterdir()}
    for number, line in enumerate(text.splitlines(), 1):
        at = f"{where}:{number}"
        if "@" in line:
            problem(at, f"an unfilled @VARIABLE@: {line.strip()}")
        for note, why in NOT_FOR_THE_READMES_USERS.items():
            if note in line:
                problem(at, f"「{note}」: {why}")
        for name in FILE_NAME.findall(line):
            # What the zip holds, what setup adds (its uninstaller), and the companion the user brings.
            if name not in inside | downloads and name != companion and f"$INSTDIR\\{name}" not in installer:
                problem(at, f"{name}: neither in the zip, nor installed, nor a download beside the zip, "
                            f"nor the companion ({companion})")
        for switch in re.findall(r"(?<![\w%\\])/[A-Z]{2,}\b", line):
            setup_switch(at, switch)
        for sums in re.findall(r"\b[A-Z0-9]+SUMS\b", line):
            if sums not in downloads:
                problem(at, f"{sums}: the packages are published without it (not beside the zip)")
        for folder in re.findall(r"([A-Za-z][\w.-]*) フォルダー", line):
            if folder not in inside:
                problem(at, f"{folder} フォルダー: the zip has no such folder")
        for windows_path in re.findall(r"%LOCALAPPDATA%[^\s)]*", line):
            if windows_path != install_dir():
                problem(at, f"{windows_path}: the installer installs into {install_dir()}")
        # The oldest Windows the readme names against the one the installer accepts.
        minimum = re.search(r"^!define MIN_BUILD (\d+)", installer, re.M)[1]
        named = [WINDOWS_10_BUILDS[v] for v in re.findall(r"Windows 10 バージョン (\d{4})", line)]
        named += re.findall(r"ビルド (\d+)", line)
        for build in named:
            if build != minimum:
                problem(at, f"Windows 10 build {build}: the installer's minimum is build {minimum}")
        for count in re.findall(r"(\d+) 語まで", line):
            if count != words:
                problem(at, f"{count} words: not the loader's limit")
        labels(at, line, headings)


GUIDE = ROOT / "docs" / "guide"
# The documents that hold the guide, and the language of the messages each quotes.
GUIDE_DOCUMENTS = {"README.md": "en", "README.ja.md": "ja", "packaging/windows/readme.txt": "ja",
                   "packaging/mofunews.6": "en", "packaging/mofunews.ja.6": "ja"}
# The worked example, and the mistakes the guide shows: each a template file put in place of the example's.
EXAMPLE = "example"
MISTAKES = ("one-part-too-many", "full-width-digit", "comma-at-line-end")
# A line of a word list or template file as the guide shows one: a count and the fields after it, or the closing 0.
DATA_LINE = re.compile(r"^[-0-9０-９]+(,.*)?$")


def guide_lines(document):
    """The document's lines as a reader sees their text: indentation gone, roff's escapes undone."""
    text = (ROOT / document).read_text(encoding="utf-8-sig")
    lines = [line.strip() for line in text.splitlines()]
    if document.endswith(".6"):
        lines = [re.sub(r"\\f[BIRP]|\\:", "", line).replace("\\-", "-").replace("\\e", "\\") for line in lines]
    return lines


def guide_files(name):
    """The data set `name` of docs/guide: the example's five files, with its own in their place."""
    files = {path.name: path.read_text(encoding="utf-8") for path in sorted((GUIDE / EXAMPLE).glob("*.sys"))}
    files.update({path.name: path.read_text(encoding="utf-8") for path in sorted((GUIDE / name).glob("*.sys"))})
    return files


def run_guide_example(tool, name, language, scratch):
    """What the program makes of data set `name`, saved as a Notepad user saves it: Shift-JIS, CR LF."""
    folder = Path(scratch) / name
    folder.mkdir(exist_ok=True)
    for file, text in guide_files(name).items():
        (folder / file).write_bytes(text.replace("\n", "\r\n").encode("cp932"))
    result = subprocess.run([tool, language, str(folder)], capture_output=True, text=True, timeout=60)
    if result.returncode not in (0, 1):
        raise SystemExit(f"{tool} {language} {folder} failed with {result.returncode}: {result.stderr}")
    return result.returncode, result.stdout.rstrip("\n")


def find_block(lines, block):
    """Where the lines of `block` stand one after another in `lines`: the index of the first, or None."""
    for n in range(len(lines) - len(block) + 1):
        if lines[n:n + len(block)] == block:
            return n
    return None


def guide(tool):
    with tempfile.TemporaryDirectory(prefix="mofunews-guide-") as scratch:
        outcomes = {(name, language): run_guide_example(tool, name, language, scratch)
                    for name in (EXAMPLE, *MISTAKES) for language in ("ja", "en")}
    status, headlines = outcomes[(EXAMPLE, "ja")]
    if status != 0:
        problem(GUIDE / EXAMPLE, f"the loader refuses the worked example: {headlines}")
    shown = (GUIDE / EXAMPLE / "headlines.txt").read_text(encoding="utf-8").splitlines()
    given = {line.split(": ", 1)[1] for line in headlines.splitlines() if ": " in line}
    for headline in shown:
        if headline not in given:
            problem(GUIDE / EXAMPLE / "headlines.txt", f"「{headline}」: not a headline the example gives")
    for name in MISTAKES:
        if outcomes[(name, "ja")][0] != 1:
            problem(GUIDE / name, "the loader accepts this mistake")

    for document, language in GUIDE_DOCUMENTS.items():
        if not (ROOT / document).exists():
            problem(document, "missing: it holds the guide")
            continue
        lines = guide_lines(document)
        blocks = []  # (first line, last line + 1, data set)
        for name in (EXAMPLE, *MISTAKES):
            for file, text in guide_files(name).items():
                if name != EXAMPLE and not (GUIDE / name / file).exists():
                    continue
                block = text.splitlines()
                at = find_block(lines, block)
                if at is None:
                    problem(document, f"does not show {file} of docs/guide/{name} as it is:\n    " + "\n    ".join(block))
                else:
                    blocks.append((at, at + len(block), name))
        blocks.sort()
        inside = {n for start, end, _ in blocks for n in range(start, end)}
        for n, line in enumerate(lines):
            if DATA_LINE.match(line) and "," in line and n not in inside:
                problem(f"{document}:{n + 1}", f"an example that is no data set of docs/guide: {line}")
        for headline in shown:
            if not any(headline in line for line in lines):
                problem(document, f"does not show the example's headline 「{headline}」")
        for index, (start, end, name) in enumerate(blocks):
            if name == EXAMPLE:
                continue
            message = outcomes[(name, language)][1]
            # The message the program gives stands after the mistake, before the next example.
            following = lines[end:blocks[index + 1][0] if index + 1 < len(blocks) else len(lines)]
            # On one line, or wrapped over several (Japanese lines run on without a space).
            joined = ("" if language == "ja" else " ").join(following)
            if not any(message in line for line in following) and message not in joined:
                problem(f"{document}:{end + 1}", f"the mistake of docs/guide/{name} is not followed by the message "
                                                 f"the program gives:\n    {message}")


def main():
    modes = {"tree": tree, "windows": windows, "guide": guide}
    if len(sys.argv) != 3 or sys.argv[1] not in modes:
        raise SystemExit(__doc__)
    modes[sys.argv[1]](sys.argv[2])
    for line in problems:
        print(line, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
