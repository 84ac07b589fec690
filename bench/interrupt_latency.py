"""How long Ctrl-C takes to stop a long call: for every family of long calls
(python/tests/long_calls.py), a child builds the inputs once, re-installs
the default SIGINT handler, and runs the call again and again; this process
sends SIGINT at a random moment of each run and measures the time from the
signal to the child's KeyboardInterrupt (both read CLOCK_MONOTONIC, which is
one clock for the whole machine). Prints the median, 95th percentile and
maximum per family with the machine's load, and whether every stopped call
left the store as it was. The target is 0.1 s at the 95th percentile.

    PYTHONPATH=build/bench/python python bench/interrupt_latency.py [--trials 20] [--only name,name]
"""
import argparse
import math
import os
import random
import signal
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python", "tests"))
from long_calls import FAMILIES, IMPORTS, call_code, setup_code  # noqa: E402

TARGET = 0.1

# The child: "time" runs the call through and answers its duration; "stop"
# answers "go", runs the call, and answers when and how it ended.
CHILD = IMPORTS + """
signal.signal(signal.SIGINT, signal.default_int_handler)
# SIGINT is let through only while a call runs: a signal that comes while a
# command is read would lose the command, one that comes after the call is
# taken away before the answer.
SIGINT = {{signal.SIGINT}}
signal.pthread_sigmask(signal.SIG_BLOCK, SIGINT)
{setup}
def call():
    return {call}

# The mask is this thread's only: a late signal may still land on a pool
# thread, whose C handler marks it for this one. Between calls such a signal
# is noted, not raised, so that it cannot break the read of a command.
def note_late(signum, frame):
    pass

signal.signal(signal.SIGINT, note_late)

def drain():
    signal.pthread_sigmask(signal.SIG_BLOCK, SIGINT)
    if signal.SIGINT in signal.sigpending():
        signal.sigwait(SIGINT)
    signal.signal(signal.SIGINT, note_late)

def answer(command):
    # Each command in a function of its own, its KeyboardInterrupt caught
    # where it is called: CPython 3.13.0 may raise a pending one at a loop's
    # back edge where the loop's own try does not catch it.
    if command == "time":
        global whole
        start = time.monotonic()
        call()
        took = time.monotonic() - start
        # What a whole call adds, on a repeat (which may add less than the
        # first: edges between the same vertices are shared).
        first = vf.store_stats()
        call()
        whole = [b - a for a, b in zip(first, vf.store_stats())]
        print("took", took, flush=True)
    elif command == "stop":
        drain()  # the last run's signal, should it have come after its call
        before = vf.store_stats()
        print("go", flush=True)
        start = time.monotonic()
        try:
            signal.signal(signal.SIGINT, signal.default_int_handler)
            signal.pthread_sigmask(signal.SIG_UNBLOCK, SIGINT)
            call()
            drain()
            took = time.monotonic() - start
        except KeyboardInterrupt:
            stopped = time.monotonic()
            drain()
            # A signal that came once the call had returned finds its
            # records made: the call ended first.
            added = [b - a for a, b in zip(before, vf.store_stats())]
            if any(added) and added == whole:
                print("late", flush=True)
            else:
                print("stopped", stopped, not any(added), flush=True)
            return True
        print("finished", took, flush=True)
    else:
        return False
    return True

print("ready", flush=True)
while answer(sys.stdin.readline().strip()):
    pass
"""


def percentile(values, q):
    """The nearest-rank percentile."""
    ordered = sorted(values)
    return ordered[max(0, math.ceil(q * len(ordered)) - 1)]


def measure(name, trials, rng):
    code = CHILD.format(setup=setup_code(name, "bench"), call=call_code(name, "bench"))
    child = subprocess.Popen([sys.executable, "-c", code], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, bufsize=1)

    def ask(command):
        child.stdin.write(command + "\n")
        child.stdin.flush()

    def answer(within=None):
        # A child that does not answer in time is ended: the family is
        # reported without figures rather than the run hanging.
        watchdog = threading.Timer(within, child.kill) if within else None
        if watchdog:
            watchdog.start()
        try:
            line = child.stdout.readline()
        finally:
            if watchdog:
                watchdog.cancel()
        if not line:
            raise RuntimeError(f"{name}: the child ended: {child.stderr.read()[-2000:]}")
        return line.split()

    try:
        assert answer() == ["ready"]
        ask("time")
        took = float(answer()[1])
        latencies, missed, kept = [], 0, True
        while len(latencies) < trials and missed < trials:
            ask("stop")
            assert answer() == ["go"]
            time.sleep(rng.uniform(0.02, max(0.03, min(0.9 * took, 3.0))))
            sent = time.monotonic()
            child.send_signal(signal.SIGINT)
            reply = answer(within=max(60.0, 5 * took))
            if reply[0] in ("finished", "late"):
                missed += 1
                continue
            latencies.append(float(reply[1]) - sent)
            kept = kept and reply[2] == "True"
        ask("quit")
        child.wait(timeout=60)
    finally:
        child.kill()
        child.wait()
    return took, latencies, missed, kept


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--trials", type=int, default=20)
    parser.add_argument("--only", default="", help="families, comma-separated (default: all)")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    names = [n.strip() for n in args.only.split(",") if n.strip()] or list(FAMILIES)
    rng = random.Random(args.seed)
    print(f"load before: {' '.join(f'{x:.2f}' for x in os.getloadavg())} on {os.cpu_count()} cores; "
          f"{args.trials} signals per family at random moments")
    print(f"{'family':30s} {'call s':>7s} {'median ms':>10s} {'p95 ms':>8s} {'max ms':>8s}  store")
    worst = 0.0
    for name in names:
        try:
            took, latencies, missed, kept = measure(name, args.trials, rng)
        except (RuntimeError, AssertionError) as e:
            print(f"{name:30s} no answer: {str(e)[:200]}", flush=True)
            continue
        if not latencies:
            print(f"{name:30s} {took:7.2f}   every call ended before its signal")
            continue
        p95 = percentile(latencies, 0.95)
        worst = max(worst, p95)
        flag = "" if p95 <= TARGET else "  over the target"
        extra = f" ({missed} ended first)" if missed else ""
        print(f"{name:30s} {took:7.2f} {1000 * statistics.median(latencies):10.1f} {1000 * p95:8.1f} "
              f"{1000 * max(latencies):8.1f}  {'as it was' if kept else 'CHANGED'}{extra}{flag}", flush=True)
    print(f"load after: {' '.join(f'{x:.2f}' for x in os.getloadavg())}; worst p95 {1000 * worst:.1f} ms "
          f"(target {1000 * TARGET:.0f} ms)")


if __name__ == "__main__":
    main()
