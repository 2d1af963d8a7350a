#!/usr/bin/env python3
"""Times two whole processes side by side: interleaved runs, then the median and spread of each
and the ratio of the medians (peer / ours, so above 1 means ours is faster).

  timing.py [--runs N] [--until TEXT] [--peer-until TEXT] --ours 'CMD' --peer 'CMD' [--label L]

A run lasts from the start of the process to its end, or with --until to the moment a line
containing TEXT appears on its standard error; the process group is then ended. Commands run
through /bin/sh in a session of their own, so everything they start ends with them.
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import time


def gone(group, limit=10.0):
    """Waits until every process of the ended group has left it (killed processes can outlive the
    shell that started them), so that the next run does not meet what this one still holds, such
    as the program's lock on its data folder."""
    t0 = time.monotonic()
    while time.monotonic() - t0 < limit:
        try:
            os.killpg(group, 0)
        except ProcessLookupError:
            return
        time.sleep(0.01)


def one(cmd, until):
    t0 = time.monotonic()
    p = subprocess.Popen(cmd, shell=True, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE if until else subprocess.DEVNULL, start_new_session=True)
    if not until:
        code = p.wait()
        t = time.monotonic() - t0
        if code != 0:
            sys.exit(f"failed ({code}): {cmd}")
        return t
    t = None
    for raw in p.stderr:
        if until in raw.decode("utf-8", "replace"):
            t = time.monotonic() - t0
            break
    try:
        os.killpg(p.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    p.wait()
    gone(p.pid)
    if t is None:
        sys.exit(f"no line with {until!r} from: {cmd}")
    return t


def show(name, times):
    ms = [t * 1000 for t in times]
    med = statistics.median(ms)
    print(f"  {name:<6} median {med:9.1f} ms   min {min(ms):9.1f}   max {max(ms):9.1f}   ({len(ms)} runs)")
    return med


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--runs", type=int, default=7)
    a.add_argument("--warm", type=int, default=1, help="untimed runs of each first")
    a.add_argument("--until")
    a.add_argument("--peer-until")
    a.add_argument("--ours", required=True)
    a.add_argument("--peer", required=True)
    a.add_argument("--label", default="")
    o = a.parse_args()
    peer_until = o.peer_until or o.until
    for _ in range(o.warm):
        one(o.ours, o.until)
        one(o.peer, peer_until)
    ours, peer = [], []
    for i in range(o.runs):
        # Alternate which side goes first, so that neither always follows the other.
        if i % 2 == 0:
            ours.append(one(o.ours, o.until))
            peer.append(one(o.peer, peer_until))
        else:
            peer.append(one(o.peer, peer_until))
            ours.append(one(o.ours, o.until))
    if o.label:
        print(o.label)
    m_ours = show("ours", ours)
    m_peer = show("peer", peer)
    print(f"  ratio  {m_peer / m_ours:.2f} (peer / ours; above 1: ours is faster)")


if __name__ == "__main__":
    main()
