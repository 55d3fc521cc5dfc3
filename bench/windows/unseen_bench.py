#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What mofunews.exe costs under Wine while seen and while no one can see it, against the Win32 floor.

One private Wine prefix on one private Xvfb with openbox. For each state, over SECONDS:
  CPU       the time on a CPU of the program's threads (schedstat, to the nanosecond), and of the
            prefix's wine server apart;
  wake-ups  the context switches of the program's threads (voluntary and not), per minute:
            each time a thread of it ran again.
States: seen; covered (an ordinary window over the whole toy); cloaked (the win event DWM raises
when the toy's virtual desktop is left, raised by tests/windows/cloak_probe); the session locked
(WM_WTSSESSION_CHANGE); the display off (the console display's power setting broadcast). The
floor program is measured seen. Then the tick timer alone (timer_bench.exe) with no tolerable
delay and with the toy's. Usage: unseen_bench.py BUILD_FOLDER [--seconds 20]
"""
import argparse
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
sys.path.insert(0, str(HERE.parent))
sys.path.insert(0, str(HERE))

import process_bench as pb  # noqa: E402
from wine_bench import DATA_FILES, WineProgram, cpu_ns, wineserver_pid  # noqa: E402


def wakeups(pid):
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        with open(task / "status") as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
    return total


def measure(pid, state, seconds):
    server = wineserver_pid(state)
    cpu0, server0, woke0 = cpu_ns(pid), cpu_ns(server) if server else 0, wakeups(pid)
    time.sleep(seconds)
    cpu1, server1, woke1 = cpu_ns(pid), cpu_ns(server) if server else 0, wakeups(pid)
    return {"cpu": (cpu1 - cpu0) / 1e9 / seconds * 100, "server": (server1 - server0) / 1e9 / seconds * 100,
            "wakeups": (woke1 - woke0) / seconds * 60}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", type=Path)
    parser.add_argument("--seconds", type=float, default=20)
    args = parser.parse_args()
    build = args.build.resolve()
    state = build / "bench" / "windows" / "wine-unseen"
    run = str(ROOT / "cmake" / "wine-run.sh")
    citizen = build / "tests" / "windows" / "citizen_probe.exe"
    window_probe = build / "tests" / "windows" / "window_probe.exe"
    cloak_probe = build / "tests" / "windows" / "cloak_probe.exe"
    rows = []
    with tempfile.TemporaryDirectory(prefix="mofunews-unseen-") as scratch:
        work = Path(scratch) / "work"
        work.mkdir()
        for name in DATA_FILES:
            shutil.copyfile(ROOT / "sample" / name, work / name)
        display, helpers = pb.start_x(scratch)
        env = {"PATH": "/usr/bin:/bin", "DISPLAY": f":{display}", "LANG": "C.UTF-8"}

        def probe(*arguments, wait=True):
            command = [run, str(state), *map(str, arguments)]
            if wait:
                return subprocess.run(command, env=env, capture_output=True, timeout=60, check=True)
            return subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

        try:
            watcher = pb.MapWatcher(display)
            for name, exe in (("win32_floor.exe", build / "bench" / "windows" / "win32_floor.exe"),
                              ("mofunews.exe", build / "mofunews.exe")):
                since = time.monotonic()
                process = WineProgram(name, exe, work, state).spawn(display)
                if watcher.first_map_after(since, 60) is None:
                    raise RuntimeError(f"{name}: no window")
                time.sleep(1.0)
                rows.append((name, "seen", measure(process.pid, state, args.seconds)))
                if name == "mofunews.exe":
                    cover = probe(window_probe, "cover", 0, 0, 800, 600, int(args.seconds) + 5, wait=False)
                    cover.stdout.readline()  # "shown"
                    rows.append((name, "covered", measure(process.pid, state, args.seconds)))
                    cover.kill()
                    cover.wait()
                    for what, pause, resume in (("cloaked", (cloak_probe, "cloak"), (cloak_probe, "uncloak")),
                                                ("session locked", (citizen, "session", "lock"),
                                                 (citizen, "session", "unlock")),
                                                ("display off", (citizen, "display-power", "off"),
                                                 (citizen, "display-power", "on"))):
                        probe(*pause)
                        rows.append((name, what, measure(process.pid, state, args.seconds)))
                        probe(*resume)
                pb.stop(process)
                time.sleep(0.5)
            timers = [probe(build / "bench" / "windows" / "timer_bench.exe", int(args.seconds), delay)
                      .stdout.decode().strip() for delay in (0, 5)]
        finally:
            subprocess.run([run, str(state), "--stop"], check=False)
            for helper in helpers:
                pb.stop(helper)
    print("| program | state | CPU, the program | CPU, the wine server | wake-ups per minute |")
    print("|---|---|---|---|---|")
    for name, what, figures in rows:
        print(f"| {name} | {what} | {figures['cpu']:.2f} % | {figures['server']:.2f} % | {figures['wakeups']:.0f} |")
    print()
    for line in timers:
        print(f"- {line}")


if __name__ == "__main__":
    main()
