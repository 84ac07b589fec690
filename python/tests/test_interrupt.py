"""Long and huge calls end cleanly: Ctrl-C (SIGINT) stops a long call within a
moment, and a constructor too large for memory raises MemoryError; either
way the store is left as it was and the module keeps working. Each case runs
in a child interpreter of its own."""
import json
import os
import signal
import subprocess
import sys
import textwrap
import time

import pytest

from child_limits import memory_cap

SANITIZED = "asan" in os.environ.get("LD_PRELOAD", "")
# The sanitized run is several times slower: the stop is still noticed at
# once, but unwinding and removing what was made take longer.
PROMPT = 5.0 if SANITIZED else 1.0

# Each case: what it builds first, the long call, and how long after the
# call begins the signal comes (sooner for the constructors and the Boolean,
# which would otherwise have to be built at a size of several gigabytes).
GRID = """
n = {n}
vs = [Vertex.ByCoordinates(i % n, i // n, 0) for i in range(n * n)]
es = [Edge.ByStartVertexEndVertex(vs[i], vs[i + 1]) for i in range(n * n) if i % n != n - 1]
es += [Edge.ByStartVertexEndVertex(vs[i], vs[i + n]) for i in range(n * n - n)]
g = Graph.ByVerticesEdges(vs, es)
"""
POINTS = """
rng = random.Random(5)
vs = [Vertex.ByCoordinates(rng.random(), rng.random(), rng.random()) for _ in range({n})]
"""
# The sanitized run builds smaller inputs (its Python is slower to build
# them), which it still works on for long.
def size(plain, sanitized):
    return sanitized if SANITIZED else plain


SPHERES = ("a = Cell.Sphere(radius=1.0, u_segments={u}, v_segments={v})\n"
           "b = Cell.Sphere(center_x=0.5, radius=1.0, u_segments={u}, v_segments={v})")
CASES = {
    "betweenness": (GRID.format(n=170), "g.BetweennessCentrality()", 1.0),
    "closeness": (GRID.format(n=size(320, 200)), "g.ClosenessCentrality()", 1.0),
    "edge betweenness partition": (GRID.format(n=45), "g.Partition('betweenness', 40)", 1.0),
    "spring layout": (GRID.format(n=50), "g.Reshape('spring 2d', iterations=1500)", 1.0),
    "hdbscan": (POINTS.format(n=size(100000, 50000)), "Cluster.HDBSCAN(vs)", 1.0),
    "boolean": (SPHERES.format(u=size(1000, 500), v=size(500, 250)), "Topology.Union(a, b)", 0.4),
    "spiral": ("", f"Wire.Spiral(turns={size(5000, 1000)}, sides=1000)", 0.4),
    "sphere": ("", f"Cell.Sphere(u_segments={size(1000, 500)}, v_segments={size(1000, 500)})", 0.4),
    "mesh of a large face": (f"f = Face.ByWire(Wire.Star(rays={size(1000000, 300000)}))", "Mesh.ByFace(f)", 1.0),
}

CHILD = textwrap.dedent("""
    import json, random, sys, time
    import vornalith_fast as vf
    from vornalith_fast import Cell, Cluster, Edge, Face, Graph, Mesh, Topology, Vertex, Wire
    {setup}
    before = vf.store_stats()
    print("go", flush=True)
    start = time.monotonic()
    try:
        {call}
        print(json.dumps({{"finished": time.monotonic() - start}}), flush=True)
        sys.exit(0)
    except KeyboardInterrupt:
        print("interrupted", flush=True)
    # The module works on: the store as it was, new records, the pool.
    after = vf.store_stats()
    small = Graph.ByVerticesEdges(*(lambda p: (p, [Edge.ByStartVertexEndVertex(p[0], p[1])]))(
        [Vertex.ByCoordinates(0, 0, 0), Vertex.ByCoordinates(1, 0, 0)]))
    print(json.dumps({{"unchanged": after == before, "small": small.BetweennessCentrality(),
                       "sum": sum(Cluster.KMeans([Vertex.ByCoordinates(i, 0, 0) for i in range(50)], 2))}}))
""")


def stop_one_call(setup, call, delay):
    """Runs the call in a child, sends SIGINT `delay` seconds in; returns how
    long the child took to raise KeyboardInterrupt and what it printed after."""
    child = subprocess.Popen([sys.executable, "-c", CHILD.format(setup=setup.strip(), call=call)],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "go\n", child.stderr.read()[-2000:]
        time.sleep(delay)
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        line = child.stdout.readline()
        took = time.monotonic() - sent
        if line.startswith("{") and json.loads(line)["finished"] < delay:
            pytest.skip(f"the call ended in {json.loads(line)['finished']:.2f} s, before the signal")
        assert line == "interrupted\n", line + child.stderr.read()[-2000:]
        out, err = child.stdout.read(), child.stderr.read()  # past what readline() buffered
        child.wait(timeout=120)
    finally:
        child.kill()
        child.wait()
    assert child.returncode == 0, err[-2000:]
    assert json.loads(out) == {"unchanged": True, "small": [0.0, 0.0], "sum": 25}
    return took


@pytest.mark.parametrize("case", list(CASES))
def test_ctrl_c_stops_a_long_call(case):
    # A stop must be noticed at once; a machine whose other work (or whose
    # host) takes the processor away for a moment can still delay one run,
    # so a slow answer is tried once more: a phase that never polls is slow
    # both times.
    tries = [stop_one_call(*CASES[case])]
    if tries[0] >= PROMPT:
        tries.append(stop_one_call(*CASES[case]))
    assert min(tries) < PROMPT, tries


# ---- out of memory -----------------------------------------------------------

OUT_OF_MEMORY = memory_cap(3) + textwrap.dedent("""
    import time
    import vornalith_fast as vf
    from vornalith_fast import Cell, Vertex, Wire
    square = Wire.Rectangle(width=1.0, length=1.0)
    ring = Wire.Circle(sides=100)
    def tried(call):
        before = vf.store_stats()
        start = time.monotonic()
        try:
            call()
            print("made")
        except MemoryError as e:
            print(str(e), vf.store_stats() == before, time.monotonic() - start < 60)
    tried(lambda: Wire.Circle(sides=9_999_999))
    tried(lambda: Wire.Ellipse(sides=9_999_998))
    tried(lambda: Wire.Squircle(sides=9_999_999))
    tried(lambda: Wire.Star(rays=4_999_999))
    tried(lambda: Wire.Spiral(turns=9_999, sides=1000))
    tried(lambda: ring.Fillet(0.01, segments=99_999))
    # With most of the memory already taken, a sphere or a cylinder of a
    # million faces no longer fits.
    ballast = bytearray(2 << 30)
    tried(lambda: Cell.Sphere(u_segments=1000, v_segments=1000))
    tried(lambda: Cell.Cylinder(segments=1_000_000))
    del ballast
    print(vf.store_stats()[:3], len(Cell.Sphere().Faces()))
""")


@pytest.mark.skipif(SANITIZED, reason="the sanitizer's allocator is not capped by the address-space limit")
def test_constructors_too_large_for_memory_leave_nothing_behind():
    proc = subprocess.run([sys.executable, "-c", OUT_OF_MEMORY], capture_output=True, text=True, timeout=300)
    assert proc.returncode == 0, proc.stderr[-2000:]
    lines = proc.stdout.splitlines()
    assert lines == [
        "Wire.Circle: not enough memory for 9999999 vertices True True",
        "Wire.Ellipse: not enough memory for 9999999 vertices True True",
        "Wire.Squircle: not enough memory for 9999999 vertices True True",
        "Wire.Star: not enough memory for 9999998 vertices True True",
        "Wire.Spiral: not enough memory for 9999001 vertices True True",
        "Wire.Fillet: not enough memory for 10000000 vertices True True",
        "Cell.Sphere: not enough memory for 1000000 faces True True",
        "Cell.Cylinder: not enough memory for 1000002 faces True True",
        # The rectangle and the 100-gon, then a default sphere.
        "(104, 104, 2) 128",
    ]


HANDLER = textwrap.dedent("""
    import signal, sys
    import vornalith_fast as vf
    from vornalith_fast import Edge, Graph, Vertex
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
    child = subprocess.Popen([sys.executable, "-c", HANDLER.format(grid=GRID.format(n=170).strip())],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "go\n", child.stderr.read()[-2000:]
        time.sleep(1.0)
        child.send_signal(signal.SIGINT)
        out, err = child.stdout.read(), child.stderr.read()
        child.wait(timeout=120)
    finally:
        child.kill()
        child.wait()
    assert out == "interrupted [28900] (0, 0, 0, 0, 0, 0, 0, 0)\n", err[-2000:]
