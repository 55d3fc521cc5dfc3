"""mofunews.exe under Wine as a good citizen of Windows: it runs no stranger's DLL planted beside
it or in its working folder."""

import os
import re
import shutil
import tempfile
import unittest
from contextlib import contextmanager
from pathlib import Path

import wine_harness as w
from wine_harness import h

# Build folder layout: tests/windows/window_probe.exe, tests/windows/planted/*.dll, mofunews.exe at the top.
TESTS_BUILD = Path(os.environ.get("MOFUNEWS_WINDOW_PROBE", "")).parent
PLANTED = TESTS_BUILD / "planted"
PROGRAM = TESTS_BUILD.parent.parent / "mofunews.exe"
# msimg32 (AlphaBlend), winmm (the timer's resolution) and version are no known DLLs; uxtheme is
# loaded by name by user32 once a window is made, after the program's start.
PLANTED_NAMES = ("msimg32.dll", "version.dll", "winmm.dll", "uxtheme.dll")
LOADED = re.compile(r'trace:loaddll:\S+ Loaded L"(?P<path>[^"]+)" at \S+ (?P<kind>\w+)')


@contextmanager
def program_binary(path):
    """The harness starts `path` (a script) as the program while inside."""
    before = os.environ["MOFUNEWS_BINARY"]
    os.environ["MOFUNEWS_BINARY"] = str(path)
    try:
        yield
    finally:
        os.environ["MOFUNEWS_BINARY"] = before


class PlantedDllTest(w.WineDesktopTest):
    def test_no_dll_planted_beside_the_program_or_in_its_working_folder_is_loaded(self):
        markers = {name: (PLANTED / name).read_bytes() for name in PLANTED_NAMES}
        with tempfile.TemporaryDirectory(prefix="mofunews-planted-") as folder:
            beside = Path(folder) / "program"
            beside.mkdir()
            shutil.copyfile(PROGRAM, beside / "mofunews.exe")
            for name, content in markers.items():
                (beside / name).write_bytes(content)
            script = Path(folder) / "run"
            script.write_text(f'#!/bin/sh\nexec {os.environ["MOFUNEWS_WINE_RUN"]} {os.environ["MOFUNEWS_WINE_STATE"]}'
                              f' {beside / "mofunews.exe"} "$@"\n')
            script.chmod(0o755)
            with program_binary(script), self.display.start(files=markers, env={"WINEDEBUG": "+loaddll"}) as program:
                program.wait_window()
                # Pictures decoded and drawn, headline running: every library of a normal run is in.
                self.wait_text(program)
                working = program.folder
                program.kill()
                trace = program.stderr()
        # The trace doubles each backslash of a path.
        loads = [(m["path"].replace("\\\\", "\\").lower(), m["kind"]) for m in LOADED.finditer(trace)]
        self.assertTrue(any(p.endswith("\\user32.dll") for p, _ in loads), f"no load traced:\n{trace[-2000:]}")
        self.assertNotIn("planted DLL ran", trace)
        beside_name, working_name = w.windows_path(beside).lower(), w.windows_path(working).lower()
        from_planted = [(p, kind) for p, kind in loads
                        if p.rpartition("\\")[0] in (beside_name, working_name) and p.rpartition("\\")[2] in PLANTED_NAMES]
        # Wine's own user32 imports version.dll (Windows' does not): Wine answers that with its builtin
        # copy under the name it found beside the program, and never runs the file there.
        wine_own = (beside_name + "\\version.dll", "builtin")
        self.assertEqual([f for f in from_planted if f != wine_own], [], "loaded from the planted folders")


if __name__ == "__main__":
    unittest.main()
