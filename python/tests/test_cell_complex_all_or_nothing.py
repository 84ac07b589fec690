"""CellComplex.ByCells glues the cells it is given in place (their edges
rewired, their shells' faces shared), so a call that is stopped with Ctrl-C or
runs out of memory must leave them exactly as they were: KeyboardInterrupt or
MemoryError, and the store as it was. Each case runs in a child interpreter of
its own, on a grid of touching unit boxes."""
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

SANITIZED = "asan" in os.environ.get("LD_PRELOAD", "")

# What the child looks at, before and after a call: the counts, and for a few
# cells their faces, shells, vertices and complexes, the cells and shells of
# those faces and the edges at those vertices (identifiers). A whole call
# leaves the same shape with one complex more; the lengths of those lists are
# compared with those of a grid built alike and glued.
LOOK = textwrap.dedent("""
    import json, signal, sys, time
    import vornalith_fast as vf
    from vornalith_fast import Cell, CellComplex, Topology

    N = {n}

    def build():
        vf.clear_store()
        return [Cell.Box(i, j, k, 1, 1, 1) for i in range(N) for j in range(N) for k in range(N)]

    def look(cells):
        uid = Topology.UUID
        out = [list(vf.store_stats())]
        for c in cells[::max(1, len(cells) // 7)]:
            faces, vertices = c.Faces(), c.Vertices()
            out.append([[uid(f) for f in faces], [uid(s) for s in Topology.Shells(c)],
                        [uid(v) for v in vertices], [uid(x) for x in Topology.CellComplexes(c)],
                        [[uid(x) for x in f.Cells()] + [-uid(x) for x in f.Shells()] for f in faces],
                        [[uid(e) for e in Topology.Edges(v)] for v in vertices]])
        return out

    def shape(state):
        def lengths(x):
            return [lengths(y) for y in x] if isinstance(x, list) else 1
        return [state[0]] + [lengths(cell) for cell in state[1:]]
""")

STOPPED = LOOK + textwrap.dedent("""
    calling = False
    received = 0
    def on_sigint(signum, frame):
        # A signal that comes once the call is over is of no interest.
        global received
        received += 1
        if calling:
            raise KeyboardInterrupt

    signal.signal(signal.SIGINT, on_sigint)
    CellComplex.ByCells(build())  # the first call of a process takes longer
    cells = build()
    start = time.monotonic()
    CellComplex.ByCells(cells)
    whole = time.monotonic() - start
    glued = shape(look(cells))
    cells = build()
    print(json.dumps(whole), flush=True)
    for attempt in range({attempts}):
        before = look(cells)
        sys.stdin.readline()
        calling = True
        print("go", flush=True)
        try:
            CellComplex.ByCells(cells)
        except KeyboardInterrupt:
            pass
        calling = False
        # One signal per attempt: wait for a late one here, so that it cannot
        # stop a call of look() or build() instead.
        while received <= attempt:
            time.sleep(0.001)
        after = look(cells)
        if after == before:
            print("as it was", flush=True)
            continue
        print("glued" if shape(after) == glued else "broken", flush=True)
        cells = build()
""")


def test_ctrl_c_during_assembly_leaves_the_cells_as_they_were():
    """SIGINT at random moments of the call: each call is stopped with the
    cells as they were, or (a signal that comes while the edits are made, or
    after the call) ends whole; never half glued."""
    attempts = 12
    child = subprocess.Popen([sys.executable, "-c", STOPPED.format(n=20 if SANITIZED else 30, attempts=attempts)],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    rng = random.Random(34)
    outcomes = []
    try:
        line = child.stdout.readline()
        assert line, child.stderr.read()[-2000:]
        whole = json.loads(line)
        for _ in range(attempts):
            child.stdin.write("\n")
            child.stdin.flush()
            assert child.stdout.readline() == "go\n", child.stderr.read()[-2000:]
            # The edits come last (a tenth or so of the call): aim at the
            # decisions before them.
            time.sleep(whole * rng.uniform(0.05, 0.6))
            child.send_signal(signal.SIGINT)
            outcomes.append(child.stdout.readline().strip())
        child.stdin.close()
        err = child.stderr.read()
        child.wait(timeout=120)
    finally:
        child.kill()
        child.wait()
    assert child.returncode == 0, err[-2000:]
    assert "broken" not in outcomes and "" not in outcomes, outcomes
    # A loaded machine may run a call faster than the one timed, so that a
    # late signal finds it over; a call that can be stopped is stopped often.
    assert outcomes.count("as it was") >= attempts // 4, outcomes


OUT_OF_MEMORY = memory_cap(2) + LOOK + textwrap.dedent("""
    import mmap

    def fill(leave):
        # Maps all the address space there is but about `leave` bytes (pages
        # never touched, so no memory is used).
        hold, size = [], 1 << 30
        while size >= 1 << 16:
            try:
                hold.append(mmap.mmap(-1, size))
            except OSError:
                size //= 2
        freed = 0
        while hold and freed < leave:
            freed += len(hold.pop())
        return hold

    cells = build()
    before = look(cells)

    def attempt(leave):
        # The call with about `leave` KiB of address space to spare: True when
        # it glued the cells, False when it raised MemoryError (the store as
        # it was is printed).
        global cells, before
        ballast = fill(leave << 10)
        try:
            CellComplex.ByCells(cells)
        except MemoryError:
            del ballast
            print("MemoryError", look(cells) == before, flush=True)
            return False
        del ballast
        cells = build()
        before = look(cells)
        return True

    # Less room fails sooner: from 1 MiB up until the call succeeds, then
    # halving the step between the last failure and the first success, which
    # fails at the call's last allocations.
    failed, made = 0, 1 << 10
    while not attempt(made):
        failed, made = made, made * 2
    for _ in range({steps}):
        middle = (failed + made) // 2
        if attempt(middle):
            made = middle
        else:
            failed = middle
    glued = CellComplex.ByCells(cells)
    print(len(glued.Faces()) == 3 * N * N * (N + 1), glued.Volume() == N ** 3)
""")


@pytest.mark.skipif(SANITIZED, reason="the sanitizer's allocator is not capped by the address-space limit")
def test_assembly_that_runs_out_of_memory_leaves_the_cells_as_they_were():
    """With too little memory the call raises MemoryError, at one step or
    another, and leaves the cells as they were; with enough, it glues them."""
    proc = subprocess.run([sys.executable, "-c", OUT_OF_MEMORY.format(n=24, steps=6)],
                          capture_output=True, text=True, timeout=300)
    assert proc.returncode == 0, proc.stderr[-2000:]
    lines = proc.stdout.splitlines()
    assert lines[-1] == "True True", proc.stdout
    assert lines[:-1] == ["MemoryError True"] * (len(lines) - 1) and len(lines) >= 4, lines
