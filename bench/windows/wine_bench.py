#!/usr/bin/env python3
"""mofunews.exe against the Win32 floor program (win32_floor.exe), both under Wine, from outside.

Both run alternating in one private Wine prefix on one private Xvfb with openbox:
  size      of each executable file;
  start-up  from just before the process is spawned to the MapNotify of its window on the
            root window (the map watcher of bench/process_bench.py), the wine server warm;
  memory    VmHWM (peak) and VmRSS (at the end of ticking) of the program's process;
  CPU       utime+stime of the program's process over the ticking time, and apart from it
            the wine server's, which serves every Wine process of the prefix.
Usage: wine_bench.py BUILD_FOLDER [--seconds 60] [--runs 7]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
sys.path.insert(0, str(HERE.parent))

import process_bench as pb  # noqa: E402

DATA_FILES = ("Hinmei.sys", "Jinmei.sys", "Syozai.sys", "Do.sys", "mofunews.sys")


class WineProgram:
    def __init__(self, name, exe, cwd, state):
        self.name, self.exe, self.cwd, self.state = name, exe, cwd, state

    def spawn(self, display):
        env = {"PATH": "/usr/bin:/bin", "DISPLAY": f":{display}", "LANG": "C.UTF-8"}
        return subprocess.Popen([str(ROOT / "cmake" / "wine-run.sh"), str(self.state), str(self.exe)], cwd=self.cwd,
                                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, start_new_session=True)


def ratio_row(name, unit, real, floor, target=None, absolute=None):
    """A row of the table: both figures, their ratio and whether the target is met."""
    ratio = real / floor if floor else float("nan")
    if absolute is not None:
        met = absolute
    elif target is not None:
        met = ratio <= target
    else:
        met = None
    return (name, f"{real:.1f} {unit}", f"{floor:.1f} {unit}", f"{ratio:.2f}",
            "" if met is None else ("met" if met else "MISSED"))


def wineserver_pid(state):
    """The wine server of this prefix: the one whose environment names it."""
    prefix = f"WINEPREFIX={state / 'prefix'}".encode()
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            if b"wineserver" in (entry / "cmdline").read_bytes() and prefix in (entry / "environ").read_bytes():
                return int(entry.name)
        except OSError:
            continue
    return None


def measure_start(program, display, watcher):
    since = time.monotonic()
    process = program.spawn(display)
    mapped = watcher.first_map_after(since, 60)
    pb.stop(process)
    if mapped is None:
        raise RuntimeError(f"{program.name}: the window was not mapped: {process.stderr.read().decode()}")
    time.sleep(0.3)
    return (mapped - since) * 1000


def measure_ticking(program, display, watcher, seconds):
    since = time.monotonic()
    process = program.spawn(display)
    if watcher.first_map_after(since, 60) is None:
        pb.stop(process)
        raise RuntimeError(f"{program.name}: no window")
    time.sleep(1.0)  # past the first frames
    server = wineserver_pid(program.state)
    cpu0, server0 = pb.cpu_seconds(process.pid), pb.cpu_seconds(server) if server else 0.0
    time.sleep(seconds)
    cpu1, server1 = pb.cpu_seconds(process.pid), pb.cpu_seconds(server) if server else 0.0
    status = pb.proc_status(process.pid)
    pb.stop(process)
    time.sleep(0.3)
    return {"cpu": (cpu1 - cpu0) / seconds * 100, "server": (server1 - server0) / seconds * 100,
            "hwm": int(status["VmHWM"][0]) / 1024, "rss": int(status["VmRSS"][0]) / 1024}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", type=Path)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    build = args.build.resolve()
    real_exe, floor_exe = build / "mofunews.exe", build / "bench" / "windows" / "win32_floor.exe"
    state = build / "bench" / "windows" / "wine"

    with tempfile.TemporaryDirectory(prefix="mofunews-winebench-") as scratch:
        work = Path(scratch) / "work"
        work.mkdir()
        for name in DATA_FILES:
            shutil.copyfile(ROOT / "sample" / name, work / name)
        real = WineProgram("mofunews.exe", real_exe, work, state)
        floor = WineProgram("win32_floor.exe", floor_exe, work, state)
        display, helpers = pb.start_x(scratch)
        try:
            watcher = pb.MapWatcher(display)
            # The first start makes the prefix and warms the wine server; it is not counted.
            for program in (floor, real):
                measure_start(program, display, watcher)
            starts = {real.name: [], floor.name: []}
            for _ in range(args.runs):
                for program in (floor, real):
                    starts[program.name].append(measure_start(program, display, watcher))
            ticking = {p.name: measure_ticking(p, display, watcher, args.seconds) for p in (floor, real)}
        finally:
            subprocess.run([str(ROOT / "cmake" / "wine-run.sh"), str(state), "--stop"], check=False)
            for helper in helpers:
                pb.stop(helper)

    r, f = real.name, floor.name
    start_r, start_f = statistics.median(starts[r]), statistics.median(starts[f])
    rows = [
        ratio_row("executable size", "KB", real_exe.stat().st_size / 1024, floor_exe.stat().st_size / 1024,
                     absolute=real_exe.stat().st_size < 1024 * 1024),
        ratio_row("start-up to mapped (median)", "ms", start_r, start_f, target=1.3),
        ratio_row("peak memory (VmHWM)", "MB", ticking[r]["hwm"], ticking[f]["hwm"]),
        ratio_row("memory while ticking (VmRSS)", "MB", ticking[r]["rss"], ticking[f]["rss"]),
        ratio_row(f"CPU over {args.seconds:.0f} s, the program", "%", ticking[r]["cpu"], ticking[f]["cpu"],
                     target=1.3),
        ratio_row(f"CPU over {args.seconds:.0f} s, the wine server", "%", ticking[r]["server"],
                     ticking[f]["server"]),
    ]
    print(f"| measure | mofunews.exe | floor | ratio | target |")
    print("|---|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")
    print(f"\nstart-up runs (ms): mofunews.exe {[round(v) for v in starts[r]]}, "
          f"floor {[round(v) for v in starts[f]]}")


if __name__ == "__main__":
    main()
