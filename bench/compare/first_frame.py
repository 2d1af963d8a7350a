"""Whole process against whole process: our program from its start to its first presented frame
on a private Xvfb display, and a peer command from its start to its exit, run in turns. Prints the
median and spread of each side, the ratio (peer time / ours, above 1 when we are faster), and the
peak resident memory of each (ours read at its first frame).

Used by the scripts beside it; `python3 first_frame.py --help` is not offered, they call `compare`."""
import os
import signal
import statistics
import subprocess
import sys
import time


def start_display():
    """Starts Xvfb on a free display number; gives (process, ":N")."""
    r, w = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(w), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
        pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    num = b""
    while not num.endswith(b"\n"):
        c = os.read(r, 1)
        if not c:
            break
        num += c
    os.close(r)
    if not num.strip():
        proc.kill()
        sys.exit("Xvfb did not start")
    return proc, ":" + num.decode().strip()


def peak_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return -1


def run_ours(program, data, display, mark="[prof] first frame", timeout=60):
    """Our program over the data folder until it prints `mark`: (seconds, peak KB at that line)."""
    env = dict(os.environ, DISPLAY=display, VORNIC_DATA=data, VORNIC_PROF="1", VORNIC_LANG="en",
               NO_AT_BRIDGE="1")
    t0 = time.perf_counter()
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds, peak = None, -1
    deadline = t0 + timeout
    for line in proc.stderr:
        if mark.encode() in line:
            seconds = time.perf_counter() - t0
            peak = peak_kb(proc.pid)
            break
        if time.perf_counter() > deadline:
            break
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    proc.stderr.close()
    if seconds is None:
        sys.exit(f"{program} printed no '{mark}' line")
    return seconds, peak


def run_peer(argv, env=None):
    """The peer command to its exit, output discarded: (seconds, peak KB)."""
    t0 = time.perf_counter()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - t0
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit(f"{argv[0]} failed with {proc.returncode}")
    return seconds, usage.ru_maxrss


def spread(values):
    return f"median {statistics.median(values):8.1f}  min {min(values):8.1f}  max {max(values):8.1f}"


def compare(title, ours, peer, peer_name, runs=9, warm=2):
    """`ours` and `peer` are functions giving (seconds, peak KB); they run in turns after `warm`
    unmeasured rounds."""
    for _ in range(warm):
        ours()
        peer()
    a_ms, a_kb, b_ms, b_kb = [], [], [], []
    for i in range(runs):
        # Alternate which side goes first, so neither always runs on a warmer machine.
        pair = [(ours, a_ms, a_kb), (peer, b_ms, b_kb)]
        if i % 2:
            pair.reverse()
        for fn, ms, kb in pair:
            s, k = fn()
            ms.append(s * 1000)
            kb.append(k / 1024)
    print(f"== {title} ({runs} interleaved runs, load {os.getloadavg()[0]:.1f})")
    print(f"ours  ms   {spread(a_ms)}   peak MiB {spread(a_kb)}")
    print(f"peer  ms   {spread(b_ms)}   peak MiB {spread(b_kb)}   ({peer_name})")
    ratio = statistics.median(b_ms) / statistics.median(a_ms)
    mem = statistics.median(a_kb) / statistics.median(b_kb)
    print(f"ratio (peer time / ours, above 1 = we are faster): {ratio:.2f}")
    print(f"memory (ours / peer): {mem:.2f}; ours {statistics.median(a_kb):.0f} MiB")
    return ratio, mem
