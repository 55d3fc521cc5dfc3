#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""mofunews.exe against the Win32 floor program (win32_floor.exe), both under Wine, from outside.

Both run alternating in one private Wine prefix on one private Xvfb with openbox:
  size      of each executable file;
  start-up  from just before the process is spawned to the MapNotify of its window on the
            root window (the map watcher of bench/process_bench.py), the wine server warm;
  memory    VmHWM (peak) and VmRSS (at the end of ticking) of the program's process;
  CPU       the time on a CPU of the program's threads over the ticking time, to the nanosecond
            (the scheduler's own sum, /proc/PID/task/*/schedstat), and apart from it the wine
            server's, which serves every Wine process of the prefix; with the sample data and
            again with one headline of 10 MB, which never ends while measured. utime+stime
            counts in steps of 10 ms, 4 % of a 20 s run: too coarse for a ratio near 1.
            Each round's ratio is taken against the floor's run of the same round.
With --before OLD.exe an earlier build is measured in turn with the others, in the same run.
Usage: wine_bench.py BUILD_FOLDER [--seconds 20] [--rounds 3] [--runs 7] [--before OLD.exe]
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
HUGE_MB = 10


def huge_headline():
    """A template file of one template: 10 MB of plain text, the same four characters over and over."""
    unit = "ニュース".encode("cp932")
    text = unit * (HUGE_MB * 1024 * 1024 // len(unit))
    return b"1," + text + b",0\r\n0\r\n"


class WineProgram:
    def __init__(self, name, exe, cwd, state, settle=1.0):
        self.name, self.exe, self.cwd, self.state, self.settle = name, exe, cwd, state, settle

    def spawn(self, display):
        env = {"PATH": "/usr/bin:/bin", "DISPLAY": f":{display}", "LANG": "C.UTF-8"}
        return subprocess.Popen([str(ROOT / "cmake" / "wine-run.sh"), str(self.state), str(self.exe)], cwd=self.cwd,
                                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, start_new_session=True)


def ratio_row(name, unit, real, floor, target=None, absolute=None, digits=1):
    """A row of the table: both figures, their ratio and whether the target is met."""
    ratio = real / floor if floor else float("nan")
    if absolute is not None:
        met = absolute
    elif target is not None:
        met = ratio <= target
    else:
        met = None
    return (name, f"{real:.{digits}f} {unit}", f"{floor:.{digits}f} {unit}", f"{ratio:.2f}",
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


def cpu_ns(pid):
    """Nanoseconds on a CPU so far of the live threads of process `pid`."""
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            total += int((task / "schedstat").read_text().split()[0])
        except (OSError, IndexError, ValueError):
            continue  # a thread that ended meanwhile
    return total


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
    time.sleep(program.settle)  # past the first frames, and a huge headline's composing
    server = wineserver_pid(program.state)
    cpu0, server0 = cpu_ns(process.pid), cpu_ns(server) if server else 0
    time.sleep(seconds)
    cpu1, server1 = cpu_ns(process.pid), cpu_ns(server) if server else 0
    status = pb.proc_status(process.pid)
    pb.stop(process)
    time.sleep(0.3)
    return {"cpu": (cpu1 - cpu0) / 1e9 / seconds * 100, "server": (server1 - server0) / 1e9 / seconds * 100,
            "hwm": int(status["VmHWM"][0]) / 1024, "rss": int(status["VmRSS"][0]) / 1024}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", type=Path)
    parser.add_argument("--seconds", type=float, default=20, help="ticking time of each run")
    parser.add_argument("--rounds", type=int, default=3, help="ticking runs of each program")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--before", type=Path, help="an earlier mofunews.exe, measured in turn with the others")
    args = parser.parse_args()
    build = args.build.resolve()
    real_exe, floor_exe = build / "mofunews.exe", build / "bench" / "windows" / "win32_floor.exe"
    state = build / "bench" / "windows" / "wine"

    with tempfile.TemporaryDirectory(prefix="mofunews-winebench-") as scratch:
        work, huge = Path(scratch) / "work", Path(scratch) / "huge"
        for folder in (work, huge):
            folder.mkdir()
            for name in DATA_FILES:
                shutil.copyfile(ROOT / "sample" / name, folder / name)
        (huge / "mofunews.sys").write_bytes(huge_headline())
        real = WineProgram("mofunews.exe", real_exe, work, state)
        floor = WineProgram("win32_floor.exe", floor_exe, work, state)
        real_huge = WineProgram(f"mofunews.exe, {HUGE_MB} MB headline", real_exe, huge, state, settle=8.0)
        programs = [floor, real]
        ticking_programs = [floor, real, real_huge]
        if args.before:
            before = WineProgram("before", args.before.resolve(), work, state)
            programs.append(before)
            ticking_programs += [before, WineProgram(f"before, {HUGE_MB} MB headline", before.exe, huge, state,
                                                        settle=8.0)]
        display, helpers = pb.start_x(scratch)
        try:
            watcher = pb.MapWatcher(display)
            # The first start makes the prefix and warms the wine server; it is not counted.
            for program in programs:
                measure_start(program, display, watcher)
            starts = {p.name: [] for p in programs}
            for _ in range(args.runs):
                for program in programs:
                    starts[program.name].append(measure_start(program, display, watcher))
            # Ticking in rounds, each program in turn and the order turning each round, so that
            # a change in the machine's load falls on all of them alike.
            rounds = {p.name: [] for p in ticking_programs}
            for n in range(args.rounds):
                turn = ticking_programs[n % len(ticking_programs):] + ticking_programs[:n % len(ticking_programs)]
                for program in turn:
                    rounds[program.name].append(measure_ticking(program, display, watcher, args.seconds))
            ticking = {name: {"cpu": statistics.mean(r["cpu"] for r in runs),
                              "server": statistics.mean(r["server"] for r in runs),
                              "hwm": max(r["hwm"] for r in runs), "rss": max(r["rss"] for r in runs),
                              "runs": [r["cpu"] for r in runs]}
                       for name, runs in rounds.items()}
        finally:
            subprocess.run([str(ROOT / "cmake" / "wine-run.sh"), str(state), "--stop"], check=False)
            for helper in helpers:
                pb.stop(helper)

    f = floor.name
    seconds = f"{args.rounds} x {args.seconds:.0f} s"
    rows = []
    for program in programs[1:]:
        r = program.name
        exe = program.exe
        rows += [
            ratio_row(f"{r}: executable size", "KB", exe.stat().st_size / 1024, floor_exe.stat().st_size / 1024,
                      absolute=exe.stat().st_size < 1024 * 1024),
            ratio_row(f"{r}: start-up to mapped (median)", "ms", statistics.median(starts[r]),
                      statistics.median(starts[f]), target=1.3),
        ]
    for program in ticking_programs[1:]:
        r = program.name
        target = 1.3 if program.cwd == huge else 1.15
        rows += [
            ratio_row(f"{r}: peak memory (VmHWM)", "MB", ticking[r]["hwm"], ticking[f]["hwm"]),
            ratio_row(f"{r}: memory while ticking (VmRSS)", "MB", ticking[r]["rss"], ticking[f]["rss"]),
            ratio_row(f"{r}: CPU over {seconds}, the program", "%", ticking[r]["cpu"], ticking[f]["cpu"],
                      target=None if program.name.startswith("before") else target, digits=2),
            ratio_row(f"{r}: CPU over {seconds}, the wine server", "%", ticking[r]["server"],
                      ticking[f]["server"], digits=2),
        ]
    print("| measure | program | floor | ratio | target |")
    print("|---|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")
    print("\nstart-up runs (ms): " + ", ".join(f"{p.name} {[round(v) for v in starts[p.name]]}" for p in programs))
    floor_runs = ticking[f]["runs"]
    print("CPU against the floor's run of the same round: " + ", ".join(
        f"{name} {[round(v / fl, 2) for v, fl in zip(t['runs'], floor_runs)]}" for name, t in ticking.items()
        if name != f))
    print("CPU per run (%): " + ", ".join(f"{name} {[round(v, 3) for v in t['runs']]}" for name, t in ticking.items()))


if __name__ == "__main__":
    main()
