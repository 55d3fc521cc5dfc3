#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 The mofunews team
"""What a tick costs the program against the two Xlib floors, interleaved, with the pointer
over the window and away from it, at each scale.

    tick_bench.py --program BIN --floor-xlib BIN --floor-putimage BIN --sample DIR
                  [--scales 1,2,3] [--rounds 3] [--seconds 10]

One private Xvfb with openbox (scripts/xsession.sh). Each round runs every case once, the
order turned each round: the program at each scale (QT_SCALE_FACTOR), the fair floor
(floor_putimage, the same strip composed and sent whole with XPutImage) at each scale, and
bench/floor_xlib (a server-side font, scale 1), each with the pointer over its window and
away. A case starts the program, places the pointer, waits 3 s, then measures for
--seconds: CPU time by perf's task-clock (exact; all threads), wake-ups (voluntary
context switches of all threads, from /proc), and the number of threads at the end.
"""
import argparse
import collections
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SETTLE_S = 3.0


def wakeups(pid):
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        for line in (task / "status").read_text().splitlines():
            if line.startswith("voluntary_ctxt_switches:"):
                total += int(line.split()[1])
    return total


class Session:
    def __init__(self):
        self.home = tempfile.TemporaryDirectory(prefix="tick-bench-")
        runtime = Path(self.home.name) / "runtime"
        runtime.mkdir(mode=0o700)
        self.env = {"PATH": "/usr/bin:/bin", "HOME": self.home.name, "XDG_RUNTIME_DIR": str(runtime),
                    "LANG": "C.UTF-8"}
        self.process = subprocess.Popen(["bash", str(ROOT / "scripts" / "xsession.sh"), "1024x768"],
                                        env=self.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        name = self.process.stdout.readline().decode().strip()
        if not name.startswith(":"):
            raise RuntimeError("the X session did not start")
        self.env.update({"DISPLAY": name, "QT_QPA_PLATFORM": "xcb"})

    def x(self, *args):
        return subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=30).stdout

    def close(self):
        self.process.stdin.close()
        self.process.wait(30)
        self.home.cleanup()


def window_of(session, pid, name, timeout=30.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = session.x("xdotool", "search", "--onlyvisible", "--pid", str(pid)).split() if name is None else \
            session.x("xdotool", "search", "--onlyvisible", "--name", f"^{name}$").split()
        if found:
            return found[0]
        time.sleep(0.05)
    raise RuntimeError(f"no window of {pid}")


def measure(session, case, data, seconds):
    label, command, scale, pointer, name = case
    env = dict(session.env)
    if scale is not None:
        env["QT_SCALE_FACTOR"] = str(scale)
    process = subprocess.Popen(command, env=env, cwd=data, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = window_of(session, process.pid, name)
        geometry = dict(line.split("=", 1) for line in session.x("xdotool", "getwindowgeometry", "--shell",
                                                                  window).split())
        if pointer == "over":
            # Over the face and the text row, where the toy's pictures change.
            session.x("xdotool", "mousemove", str(int(geometry["X"]) + int(geometry["WIDTH"]) // 8),
                      str(int(geometry["Y"]) + int(geometry["HEIGHT"]) // 2))
        else:
            session.x("xdotool", "mousemove", "1023", "767")
        time.sleep(SETTLE_S)
        before = wakeups(process.pid)
        perf = subprocess.run(["perf", "stat", "-x,", "-e", "task-clock", "-p", str(process.pid), "--", "sleep",
                               str(seconds)], capture_output=True, text=True)
        woke = wakeups(process.pid) - before
        threads = len(list(Path(f"/proc/{process.pid}/task").iterdir()))
        cpu_ms = next(float(line.split(",")[0]) for line in perf.stderr.splitlines() if "task-clock" in line)
        return {"cpu_ms_per_s": cpu_ms / seconds, "wakeups_per_s": woke / seconds, "threads": threads}
    finally:
        process.terminate()
        process.wait(10)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--floor-xlib", required=True)
    parser.add_argument("--floor-putimage", required=True)
    parser.add_argument("--sample", required=True)
    parser.add_argument("--scales", default="1,2,3")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=10.0)
    args = parser.parse_args()
    scales = [int(s) for s in args.scales.split(",")]

    cases = []
    for pointer in ("over", "away"):
        for scale in scales:
            cases.append((f"program x{scale}", [str(Path(args.program).resolve())], scale, pointer, None))
            cases.append((f"fair floor x{scale}", [str(Path(args.floor_putimage).resolve()), str(scale)], None,
                          pointer, "floor_putimage"))
        cases.append(("floor_xlib", [str(Path(args.floor_xlib).resolve())], None, pointer, "floor_xlib"))

    session = Session()
    results = collections.defaultdict(list)
    try:
        with tempfile.TemporaryDirectory(prefix="tick-bench-data-") as data:
            for name in os.listdir(args.sample):
                if name.endswith(".sys"):
                    Path(data, name).write_bytes(Path(args.sample, name).read_bytes())
            for round_ in range(args.rounds):
                turned = cases[round_ % len(cases):] + cases[:round_ % len(cases)]
                if round_ % 2:
                    turned.reverse()
                for case in turned:
                    figures = measure(session, case, data, args.seconds)
                    results[(case[0], case[3])].append(figures)
                    print(f"round {round_ + 1}: {case[0]:<16} pointer {case[3]:<4} "
                          f"CPU {figures['cpu_ms_per_s']:6.2f} ms/s, {figures['wakeups_per_s']:5.1f} wake-ups/s, "
                          f"{figures['threads']} threads", flush=True)
    finally:
        session.close()

    def mean(label, pointer, key):
        return statistics.mean(r[key] for r in results[(label, pointer)])

    print()
    print("| pointer | scale | program CPU ms/s | fair floor | floor_xlib | / fair floor | / floor_xlib "
          "| program wake-ups/s | fair floor | floor_xlib | / floor_xlib | threads | CPU / scale 1 |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    for pointer in ("over", "away"):
        xlib_cpu, xlib_wake = mean("floor_xlib", pointer, "cpu_ms_per_s"), mean("floor_xlib", pointer, "wakeups_per_s")
        base = mean(f"program x{scales[0]}", pointer, "cpu_ms_per_s")
        for scale in scales:
            cpu = mean(f"program x{scale}", pointer, "cpu_ms_per_s")
            fair = mean(f"fair floor x{scale}", pointer, "cpu_ms_per_s")
            wake = mean(f"program x{scale}", pointer, "wakeups_per_s")
            fair_wake = mean(f"fair floor x{scale}", pointer, "wakeups_per_s")
            threads = max(r["threads"] for r in results[(f"program x{scale}", pointer)])
            print(f"| {pointer} | {scale} | {cpu:.2f} | {fair:.2f} | {xlib_cpu:.2f} | {cpu / fair:.2f} | "
                  f"{cpu / xlib_cpu:.2f} | {wake:.1f} | {fair_wake:.1f} | {xlib_wake:.1f} | {wake / xlib_wake:.2f} | "
                  f"{threads} | {cpu / base:.2f} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
