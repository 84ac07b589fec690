"""Ctrl-C (SIGINT) stops every family of long calls (long_calls.py): the call
raises KeyboardInterrupt, the store is left as it was and the module keeps
working. Each case runs in a child interpreter of its own, which puts back
Python's default SIGINT handler, repeats the call until the signal comes
(so the signal always finds it running, however fast the machine), and is
given a generous time to answer. How quickly the stop comes is measured by
bench/interrupt_latency.py, not here."""
import json
import os
import random
import signal
import subprocess
import sys
import textwrap
import time

import pytest

from child_limits import memory_cap
from long_calls import FAMILIES, IMPORTS, call_code, setup_code

SANITIZED = "asan" in os.environ.get("LD_PRELOAD", "")
# Generous: a stop that never comes fails the test here rather than hanging it.
WATCHDOG = 120.0
# Enough repeats to outlast the signal; a bound, should the stop never come.
REPEATS = 200

CHILD = memory_cap(8) + IMPORTS + textwrap.dedent("""
    signal.signal(signal.SIGINT, signal.default_int_handler)
    {setup}
    def call():
        return {call}
    # What one whole call adds to the store: a signal that comes in the last
    # moments of a call, after its last poll, is raised by the interpreter as
    # the call returns, its records made. Measured on a repeat, which may add
    # less than the first call (edges between the same vertices are shared).
    call()
    first = vf.store_stats()
    call()
    whole = [b - a for a, b in zip(first, vf.store_stats())]

    def calls():
        # The loop sits in a function of its own, and the KeyboardInterrupt is
        # caught where it is called: CPython 3.13.0 may raise a pending one at
        # a loop's back edge where the loop's own try does not catch it.
        global before
        for _ in range({repeats}):
            before = vf.store_stats()
            call()

    for attempt in range({attempts}):
        print("go", flush=True)
        try:
            calls()
            print(json.dumps({{"finished": {repeats}}}), flush=True)
            sys.exit(0)
        except KeyboardInterrupt:
            added = [b - a for a, b in zip(before, vf.store_stats())]
        if added != whole or not any(whole):
            break
    # The module works on: new records, the pool.
    small = Graph.ByVerticesEdges(*(lambda p: (p, [Edge.ByStartVertexEndVertex(p[0], p[1])]))(
        [Vertex.ByCoordinates(0, 0, 0), Vertex.ByCoordinates(1, 0, 0)]))
    print(json.dumps({{"stopped inside": not any(added), "added": added, "attempts": attempt + 1,
                       "small": small.BetweennessCentrality(),
                       "sum": sum(Cluster.KMeans([Vertex.ByCoordinates(i, 0, 0) for i in range(50)], 2))}}))
""")
# A call whose work is all made when the signal comes is tried again (under
# a heavy load a few in a row may be); a family that never stopped inside
# its call would fail every attempt.
ATTEMPTS = 10


def stop_one_call(name):
    """Runs the family's call again and again in a child and sends SIGINT
    0.2 to 0.5 s in, up to ATTEMPTS times until a call stops inside; returns
    what the child printed at the end."""
    delays = random.Random(name)
    code = CHILD.format(setup=setup_code(name, "test"), call=call_code(name, "test"), repeats=REPEATS,
                        attempts=ATTEMPTS)
    child = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    deadline = time.monotonic() + WATCHDOG
    try:
        while True:
            line = child.stdout.readline()
            assert line and time.monotonic() < deadline, child.stderr.read()[-2000:] if not line else "no answer"
            if line != "go\n":
                break
            time.sleep(delays.uniform(0.2, 0.5))
            child.send_signal(signal.SIGINT)
        child.wait(timeout=max(1.0, deadline - time.monotonic()))
    finally:
        child.kill()
        child.wait()
    assert child.returncode == 0, child.stderr.read()[-2000:]
    result = json.loads(line)
    assert "finished" not in result, f"the calls ran to the end: {result}"
    return result


@pytest.mark.parametrize("name", list(FAMILIES))
def test_ctrl_c_stops_a_long_call(name):
    got = stop_one_call(name)
    assert got["stopped inside"], f"KeyboardInterrupt, but the store changed: {got}"
    assert (got["small"], got["sum"]) == ([0.0, 0.0], 25)


GRID = FAMILIES["betweenness"][0].format(n=170)
HANDLER = IMPORTS + textwrap.dedent("""
    {grid}
    seen = []
    def handler(signum, frame):
        # Runs once the call has let go of every lock, so it may use the store.
        seen.append(vf.store_stats()[0])
        vf.clear_store()
    signal.signal(signal.SIGINT, handler)
    print("go", flush=True)
    try:
        g.BetweennessCentrality()
        print("finished", flush=True)
    except KeyboardInterrupt:
        print("interrupted", seen, vf.store_stats(), flush=True)
""")


def test_a_handler_that_uses_the_module_runs_after_the_call_stops():
    """The call stops, the user's handler runs with no lock held (it clears
    the store), and a handler that returns still ends the call."""
    child = subprocess.Popen([sys.executable, "-c", HANDLER.format(grid=GRID.strip())],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "go\n", child.stderr.read()[-2000:]
        time.sleep(1.0)
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=WATCHDOG)
    finally:
        child.kill()
        child.wait()
    assert out == "interrupted [28900] (0, 0, 0, 0, 0, 0, 0, 0)\n", err[-2000:]


RELEASED = IMPORTS + textwrap.dedent("""
    import gc, os, subprocess
    signal.signal(signal.SIGINT, signal.default_int_handler)
    rng = random.Random(7)
    rows = {{f'key{{i}}': [i, i / 7, 'text', {{'nested': [i, 'x' * (i % 40), 'é']}}] for i in range({n})}}
    d = Dictionary.FromJSON(json.dumps(rows))  # nested dicts come from JSON
    long = Dictionary.ByKeyValue('k', [[i, 'text'] for i in range({n})])
    calls = {{"dict": d.PythonDictionary, "values": d.Values, "keys": d.Keys,
             "long list": lambda: long.ValueAtKey('k')}}
    for call in calls.values():
        call()
    baseline = sys.getallocatedblocks()

    def stop_inside(call):
        # The call repeats until the signal, sent from another process, comes;
        # held back until the loop runs, should starting the sender be slow.
        signal.pthread_sigmask(signal.SIG_BLOCK, {{signal.SIGINT}})
        killer = subprocess.Popen(['sh', '-c', f'sleep {{rng.uniform(0.02, 0.3)}}; kill -INT {{os.getpid()}}'])
        try:
            signal.pthread_sigmask(signal.SIG_UNBLOCK, {{signal.SIGINT}})
            while True:
                call()
        except KeyboardInterrupt:
            pass
        killer.wait()

    def settle():
        # The part made before a stop is freed between bytecodes, soon after:
        # run some, with the cyclic GC asked in between, until it is gone.
        end = time.monotonic() + 10
        while sys.getallocatedblocks() > baseline + 2000 and time.monotonic() < end:
            gc.collect(0)
            sum(range(1000))
        return sys.getallocatedblocks() - baseline

    left = {{name: [] for name in calls}}
    for name, call in calls.items():
        for _ in range(3):
            stop_inside(call)
            left[name].append(settle())
            if left[name][-1] > 2000:
                break
    gc.collect()
    print(json.dumps({{"left": left, "equal": d.PythonDictionary() == rows and d.Values() == list(d.PythonDictionary().values())
                       and long.ValueAtKey('k') == [[i, 'text'] for i in range({n})],
                       "final": sys.getallocatedblocks() - baseline}}))
""")


def test_a_stopped_result_is_freed_soon_after():
    """A conversion of a large result stopped part way (a dict of lists and
    dicts, a list of values, of keys, a long list value) raises
    KeyboardInterrupt; what it had made is freed soon after, while Python runs
    (the cyclic GC asked meanwhile), and the next conversions are whole."""
    child = subprocess.run([sys.executable, "-c", RELEASED.format(n=100000)], capture_output=True, text=True,
                           timeout=WATCHDOG)
    assert child.returncode == 0, child.stderr[-2000:]
    got = json.loads(child.stdout)
    assert got["equal"], got
    assert all(n <= 2000 for counts in got["left"].values() for n in counts), got
    assert got["final"] <= 2000, got
