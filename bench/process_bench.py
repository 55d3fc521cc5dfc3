#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Measures the real program against the floor programs, from outside, as a user's desktop sees them.

All run under one private Xvfb with openbox, in turn, several times each (the real program,
optionally an earlier build of it, the Qt floor and the plain Xlib floor):
  start-up  from just before the process is spawned to the MapNotify of its frame on the
            root window, received by a minimal X client of our own (sub-millisecond);
  memory    VmHWM (peak) and VmRSS (steady, at the end of ticking) from /proc/PID/status;
  CPU       utime+stime from /proc/PID/stat over the ticking time;
  ticks     every tick moves the label, so the program sends drawing requests to the X
            server once per tick. The ticking runs connect through a transparent proxy
            display (a Unix socket forwarding bytes and passed file descriptors both ways)
            that timestamps each burst of requests; the bursts' starts are the ticks.
            No change to the program, no preload, no tracer: it only adds a hop of some
            microseconds to each request. Start-up runs connect directly.
"""
import argparse
import math
import os
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

NOMINAL_MS = 50.0
BURST_GAP_S = 0.015  # requests closer than this belong to one tick
CLK_TCK = os.sysconf("SC_CLK_TCK")


def x_socket_path(display):
    return f"/tmp/.X11-unix/X{display}"


class MapWatcher:
    """A bare X client that listens for windows being mapped on the root window."""

    def __init__(self, display):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(x_socket_path(display))
        self.sock.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))
        head = self._read(8)
        if head[0] != 1:
            raise RuntimeError("the X server refused the connection")
        body = self._read(struct.unpack_from("<H", head, 6)[0] * 4)
        vendor_len, = struct.unpack_from("<H", body, 16)
        formats = body[21]
        screen = 32 + (vendor_len + 3) // 4 * 4 + 8 * formats
        self.root, = struct.unpack_from("<I", body, screen)
        # ChangeWindowAttributes(root, event-mask = SubstructureNotify), then a round trip
        # (GetInputFocus) so the mask is in force before any program starts.
        self.sock.sendall(struct.pack("<BxHIII", 2, 4, self.root, 0x800, 0x80000))
        self.sock.sendall(struct.pack("<BxH", 43, 1))
        while self._read(32)[0] != 1:
            pass
        self.maps = []  # (monotonic seconds, window)
        self.lock = threading.Lock()
        threading.Thread(target=self._listen, daemon=True).start()

    def _read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise RuntimeError("the X server closed the connection")
            data += chunk
        return data

    def _listen(self):
        try:
            while True:
                event = self._read(32)
                if event[0] & 0x7F == 19:  # MapNotify
                    window, = struct.unpack_from("<I", event, 8)
                    with self.lock:
                        self.maps.append((time.monotonic(), window))
        except (RuntimeError, OSError):
            pass

    def first_map_after(self, since, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self.lock:
                for stamp, _ in self.maps:
                    if stamp >= since:
                        return stamp
            time.sleep(0.0005)
        return None


class TimingProxy:
    """A display that forwards to the real one and notes when the client sends requests."""

    def __init__(self, target_display):
        self.target = x_socket_path(target_display)
        self.display, self.lock_file = self._reserve()
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(x_socket_path(self.display))
        self.listener.listen(8)
        self.stamps = []
        threading.Thread(target=self._accept, daemon=True).start()

    @staticmethod
    def _reserve():
        for n in range(60, 400):
            lock = f"/tmp/.X{n}-lock"
            if os.path.exists(x_socket_path(n)) or os.path.exists(lock):
                continue
            probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                probe.connect("\0" + x_socket_path(n))  # another server's abstract socket
                probe.close()
                continue
            except OSError:
                probe.close()
            try:
                fd = os.open(lock, os.O_CREAT | os.O_EXCL | os.O_WRONLY, 0o444)
            except FileExistsError:
                continue
            os.write(fd, f"{os.getpid():10d}\n".encode())
            os.close(fd)
            return n, lock
        raise RuntimeError("no free display number for the proxy")

    def close(self):
        self.listener.close()
        for path in (x_socket_path(self.display), self.lock_file):
            try:
                os.unlink(path)
            except FileNotFoundError:
                pass

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            server.connect(self.target)
            threading.Thread(target=self._pump, args=(client, server, True), daemon=True).start()
            threading.Thread(target=self._pump, args=(server, client, False), daemon=True).start()

    def _pump(self, source, sink, stamp):
        try:
            while True:
                data, fds, _, _ = socket.recv_fds(source, 1 << 16, 16)
                if not data:
                    break
                if stamp:
                    self.stamps.append(time.monotonic())
                sent = socket.send_fds(sink, [data], fds) if fds else sink.send(data)
                if sent < len(data):
                    sink.sendall(data[sent:])
                for fd in fds:
                    os.close(fd)
        except OSError:
            pass
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def ticks_between(self, start, end):
        bursts, last = [], None
        for t in list(self.stamps):
            if last is None or t - last > BURST_GAP_S:
                if start <= t <= end:
                    bursts.append(t)
            last = t
        return bursts


def proc_status(pid):
    fields = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            fields[key] = value.split()
    return fields


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        rest = f.read().rpartition(")")[2].split()
    return (int(rest[11]) + int(rest[12])) / CLK_TCK  # utime, stime


class Program:
    def __init__(self, name, argv, cwd):
        self.name, self.argv, self.cwd = name, argv, cwd

    def spawn(self, display):
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env["DISPLAY"] = f":{display}"
        return subprocess.Popen(self.argv, cwd=self.cwd, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def measure_start(program, display, watcher):
    since = time.monotonic()
    process = program.spawn(display)
    mapped = watcher.first_map_after(since, 30)
    stop(process)
    if mapped is None:
        raise RuntimeError(f"{program.name}: the window was not mapped: {process.stderr.read().decode()}")
    time.sleep(0.2)  # let openbox forget the window before the next one
    return (mapped - since) * 1000


def measure_ticking(program, proxy, watcher, seconds):
    since = time.monotonic()
    process = program.spawn(proxy.display)
    if watcher.first_map_after(since, 30) is None:
        stop(process)
        raise RuntimeError(f"{program.name}: the window was not mapped")
    time.sleep(1.0)  # past the first paint
    pid = process.pid
    t0, cpu0 = time.monotonic(), cpu_seconds(pid)
    switches0 = int(proc_status(pid)["voluntary_ctxt_switches"][0])
    time.sleep(seconds)
    t1, cpu1 = time.monotonic(), cpu_seconds(pid)
    status = proc_status(pid)
    stop(process)
    ticks = proxy.ticks_between(t0, t1)
    return {
        "hwm": int(status["VmHWM"][0]) / 1024,
        "rss": int(status["VmRSS"][0]) / 1024,
        "cpu": (cpu1 - cpu0) * 60.0 / (t1 - t0),
        "switches": (int(status["voluntary_ctxt_switches"][0]) - switches0) / (t1 - t0),
        "ticks": ticks,
    }


def on_grid(bursts):
    """The bursts that are ticks: one sent less than half a period after the last tick is
    extra drawing within that tick's period (the program sometimes draws again ~20 ms
    after a tick), not a tick of its own."""
    ticks, extra = bursts[:1], 0
    for t in bursts[1:]:
        if (t - ticks[-1]) * 1000 < NOMINAL_MS / 2:
            extra += 1
        else:
            ticks.append(t)
    return ticks, extra


def tick_figures(bursts):
    """Mean and 99th percentile of the period, and the drift after 1,000 ticks (or all there are)."""
    ticks, extra = on_grid(bursts)
    gaps = [(b - a) * 1000 for a, b in zip(ticks, ticks[1:])]
    # A tick that draws nothing (the one that ends a headline) leaves a gap of two periods.
    counts = [max(1, round(g / NOMINAL_MS)) for g in gaps]
    singles = sorted(g for g, k in zip(gaps, counts) if k == 1)
    n = 0
    drift, drift_ticks = None, 0
    for k, b in zip(counts, ticks[1:]):
        n += k
        if n >= 1000 or b == ticks[-1]:
            drift_ticks = n
            drift = (b - ticks[0]) * 1000 - n * NOMINAL_MS
            break
    return {
        "mean": sum(gaps) / sum(counts),
        "p99": singles[min(len(singles) - 1, math.ceil(0.99 * len(singles)) - 1)],
        "drift": drift,
        "drift_ticks": drift_ticks,
        "skipped": sum(counts) - len(gaps),
        "extra": extra,
    }


def start_x(scratch):
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "800x600x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stderr=open(os.path.join(scratch, "xvfb.log"), "w"))
    os.close(write)
    with os.fdopen(read) as f:
        display = int(f.readline())
    env = dict(os.environ, DISPLAY=f":{display}")
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    return display, [wm, xvfb]


def cell(value, unit):
    return f"{value:.3f} {unit}" if unit == "ms/tick" else f"{value:.1f} {unit}"


def ratio(a, b):
    return a / b if b else float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the real program's binary")
    parser.add_argument("--before", help="an earlier build of the real program, to compare with")
    parser.add_argument("--floor", required=True, help="the Qt floor program's binary")
    parser.add_argument("--xlib-floor", help="the plain Xlib floor program's binary")
    parser.add_argument("--sample", required=True, help="the data folder to copy for the real program")
    parser.add_argument("--quick", action="store_true", help="10 s of ticking, fewer repetitions")
    parser.add_argument("--seconds", type=int, help="ticking time of each run (60 unless --quick)")
    parser.add_argument("--runs", type=int, help="ticking runs of each program (3 unless --quick)")
    args = parser.parse_args()
    seconds, reps, starts = (10, 2, 4) if args.quick else (60, 3, 10)
    seconds = args.seconds or seconds
    reps = args.runs or reps

    scratch = tempfile.mkdtemp(prefix="mofunews-process-bench-")
    data = os.path.join(scratch, "data")
    shutil.copytree(args.sample, data)
    programs = [Program("program", [os.path.abspath(args.program)], data)]
    if args.before:
        programs.append(Program("before", [os.path.abspath(args.before)], data))
    programs.append(Program("Qt floor", [os.path.abspath(args.floor)], scratch))
    if args.xlib_floor:
        programs.append(Program("Xlib floor", [os.path.abspath(args.xlib_floor)], scratch))
    display, session = start_x(scratch)
    watcher = MapWatcher(display)
    proxy = TimingProxy(display)
    results = {p.name: {"start": [], "runs": []} for p in programs}
    try:
        for p in programs:  # warm the page cache; not counted
            measure_start(p, display, watcher)
        # Each round runs every program once, in an order that turns, so each meets the same load.
        for i in range(starts):
            for p in programs[i % len(programs):] + programs[:i % len(programs)]:
                results[p.name]["start"].append(measure_start(p, display, watcher))
        for i in range(reps):
            for p in programs[i % len(programs):] + programs[:i % len(programs)]:
                print(f"  ticking: {p.name}, run {i + 1} of {reps}, {seconds} s", flush=True)
                results[p.name]["runs"].append(measure_ticking(p, proxy, watcher, seconds))
    finally:
        proxy.close()
        for process in session:
            process.terminate()
            process.wait()
        shutil.rmtree(scratch, ignore_errors=True)

    fig = {}
    for name, r in results.items():
        runs = r["runs"]
        ticks = [tick_figures(run["ticks"]) for run in runs]
        fig[name] = {
            "start": statistics.median(r["start"]),
            "start_all": r["start"],
            "hwm": statistics.mean(run["hwm"] for run in runs),
            "rss": statistics.mean(run["rss"] for run in runs),
            "cpu": statistics.mean(run["cpu"] for run in runs) * 1000,
            "cpu_all": [run["cpu"] * 1000 for run in runs],
            "switches": statistics.mean(run["switches"] for run in runs),
            "mean": statistics.mean(t["mean"] for t in ticks),
            "p99": max(t["p99"] for t in ticks),
            "drift": statistics.mean(abs(t["drift"]) for t in ticks),
            "drift_ticks": min(t["drift_ticks"] for t in ticks),
            "skipped": sum(t["skipped"] for t in ticks),
            "extra": sum(t["extra"] for t in ticks),
            "drifts": [t["drift"] for t in ticks],
        }
    real = fig["program"]
    # (key, label, unit): every program's figure, then the program's ratio to each of the others.
    figures = [
        ("start", "start-up to window mapped (median)", "ms"),
        ("hwm", "peak resident memory (VmHWM)", "MiB"),
        ("rss", "steady resident memory (VmRSS)", "MiB"),
        ("cpu", f"CPU time per 60 s of ticking", "ms"),
        ("mean", "mean tick period", "ms/tick"),
        ("p99", "99th percentile tick period", "ms/tick"),
        ("drift", f"|drift| after {real['drift_ticks']} ticks", "ms"),
        ("switches", "voluntary context switches", "/s"),
    ]
    others = [p.name for p in programs[1:]]
    header = ["figure"] + [p.name for p in programs] + [f"/ {name}" for name in others]
    rows = []
    for key, label, unit in figures:
        rows.append([label] + [cell(fig[p.name][key], unit) for p in programs]
                    + [f"{ratio(real[key], fig[name][key]):.2f}" for name in others])
    widths = [max(len(row[c]) for row in rows + [header]) for c in range(len(header))]
    print(f"\n{reps} ticking runs of {seconds} s and {starts} start-ups per program, in turn; "
          f"{os.cpu_count()} CPUs; ratios are the program's")
    print("| " + " | ".join(h.ljust(w) for h, w in zip(header, widths)) + " |")
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for row in rows:
        print("| " + " | ".join(c.ljust(w) for c, w in zip(row, widths)) + " |")
    for p in programs:
        f = fig[p.name]
        print(f"{p.name}: start-ups (ms) " + ", ".join(f"{s:.1f}" for s in f["start_all"])
              + "; CPU per run (ms/60 s) " + ", ".join(f"{c:.0f}" for c in f["cpu_all"])
              + "; drift per run (ms) " + ", ".join(f"{d:+.1f}" for d in f["drifts"])
              + f"; ticks that drew nothing {f['skipped']}; extra bursts {f['extra']}")

    targets = [("mean tick period within 0.5 % of 50 ms", abs(real["mean"] - NOMINAL_MS) / NOMINAL_MS <= 0.005)]
    if "before" in fig:
        before = fig["before"]
        targets += [("start-up within 1.1x of before", real["start"] <= 1.1 * before["start"]),
                    ("peak memory within 1.1x of before", real["hwm"] <= 1.1 * before["hwm"]),
                    ("steady memory within 1.1x of before", real["rss"] <= 1.1 * before["rss"])]
    targets.append(("CPU at most 0.6x the Qt floor", real["cpu"] <= 0.6 * fig["Qt floor"]["cpu"]))
    if "Xlib floor" in fig:
        targets.append(("CPU at most 2.5x the Xlib floor", real["cpu"] <= 2.5 * fig["Xlib floor"]["cpu"]))
    for name, met in targets:
        print(f"target: {name}: {'met' if met else 'MISSED'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
