"""Running out of memory never ends the process: a call raises MemoryError
naming the method (and, where known, what it was making) and leaves the store
as it was. Each case runs in a child interpreter whose address space is
capped (RLIMIT_AS) a few megabytes above its size."""
import json
import os
import subprocess
import sys
import textwrap

import pytest

from child_limits import CAP_ABOVE_NOW, memory_cap

# AddressSanitizer reserves terabytes of shadow memory, so no address-space
# cap applies to the sanitized run.
pytestmark = pytest.mark.skipif("asan" in os.environ.get("LD_PRELOAD", ""),
                                reason="the sanitizer's allocator is not capped by the address-space limit")


def run_child(code, timeout=240):
    """Runs TRY and the code in a child; its last line of output, read as JSON."""
    proc = subprocess.run([sys.executable, "-c", CAP_ABOVE_NOW + TRY + textwrap.dedent(code)],
                          capture_output=True, text=True, timeout=timeout)
    assert proc.returncode == 0, f"exit {proc.returncode}: {proc.stderr[-2000:]}"
    return json.loads(proc.stdout.splitlines()[-1])


TRY = """
import json, vornalith_fast as vf
def tried(call):
    before = vf.store_stats()
    try:
        call()
        return ["made"]
    except MemoryError as e:
        return [str(e), vf.store_stats() == before]
"""


# The first Boolean of a process starts the pool's driver thread, and its
# workers throw for the first time. Under a tight cap a thread that could not
# start, or could not get its thread-local state when it threw, used to end
# the process ("cannot allocate memory for thread-local data: ABORT", exit
# 127, seen with spheres of 1000 x 500 segments) or raise RuntimeError.
@pytest.mark.parametrize("margin, segments", [(4, 600), (8, 600), (16, 1000), (64, 1000), (96, 1000)])
def test_the_first_boolean_under_a_memory_cap_raises_or_answers(margin, segments):
    got = run_child(f"""
        from vornalith_fast import Cell, Topology
        a = Cell.Sphere(u_segments={segments}, v_segments={segments // 2})
        b = Cell.Sphere(center_x=0.5, u_segments={segments}, v_segments={segments // 2})
        cap({margin})
        out = tried(lambda: Topology.Union(a, b))
        lift()
        # The pool works on.
        out.append(Topology.Union(Cell.Box(), Cell.Box(width=2)) is not None)
        print(json.dumps(out))
    """)
    assert got == ["made", True] or (got[0].startswith("Topology.Union: not enough memory for the union of ")
                                     and got[1:] == [True, True]), got


# Here the capped call is the first use of the pool at all: the pool starts
# only when its threads' stacks fit, and the call runs on the calling thread
# meanwhile.
@pytest.mark.parametrize("margin", [1, 16, 32, 48])
def test_the_pools_start_under_a_memory_cap_raises_or_answers(margin):
    got = run_child(f"""
        from vornalith_fast import Cell, Topology
        a = Cell.Sphere(u_segments=60, v_segments=30)
        b = Cell.Sphere(center_x=0.5, u_segments=60, v_segments=30)
        cap({margin})
        out = tried(lambda: Topology.Union(a, b))
        lift()
        union = Topology.Union(a, b)
        out.append(round(union.Volume(), 6) == round(Topology.Union(a, b).Volume(), 6))
        print(json.dumps(out))
    """)
    assert got == ["made", True] or (got[0].startswith("Topology.Union: not enough memory for the union of ")
                                     and got[1:] == [True, True]), got


# Every family of large calls names itself in its MemoryError, and what it
# was making where the kernel knows it. Each call runs in a child forked for
# it (so that what one call left free in the heap makes no room for the
# next) with a few megabytes to spare, far less than it needs. The Booleans'
# texts are checked above. Each text is how the MemoryError's begins: some
# calls may run out in more than one place.
NAMED = [
    ("Cell.Prism(circle, 1)", "Cell.Prism: not enough memory for "),
    ("Topology.Translate(big, 1, 2, 3)", "Topology.Translate: not enough memory for the copy of 180000 faces"),
    ("Mesh.ByCell(big)", "Mesh.ByCell: not enough memory"),
    ("mesh.ToOBJ()", "Mesh.ToOBJ: not enough memory"),
    ("mesh.ToSTL()", "Mesh.ToSTL: not enough memory"),
    ("Graph.ByTopology(shell, via_shared_topologies=True)", "Graph.ByTopology: not enough memory for the graph of a Shell"),
    ("g.LineGraph()", "Graph.LineGraph: not enough memory for the line graph of 199999 edges"),
    ("wide.ToJSON()", "Dictionary.ToJSON: not enough memory"),
    ("Dictionary.FromJSON(text)",
     "Dictionary.FromJSON: not enough memory for the dictionary of a JSON text of 8766294 characters"),
    ("Grid.VerticesByDistances(rect, u_range=r, v_range=r)",
     "Grid.VerticesByDistances: not enough memory for a grid of 1000000 points"),
    ("Face.ByOffsetArea(circle, 0.5)", "Face.ByOffsetArea: not enough memory for "),
    ("Wire.ByVertices(apart)", "Wire.ByVertices: not enough memory for a wire of 200000 vertices"),
]
NAMED_CHILD = """
import os
from vornalith_fast import Cell, Dictionary, Edge, Face, Graph, Grid, Mesh, Topology, Vertex, Wire
s = Cell.Sphere(u_segments=300, v_segments=150)
big = Cell.Sphere(u_segments=600, v_segments=300)
shell = Topology.Shells(big)[0]
mesh = Mesh.ByCell(s)
circle = Face.Circle(sides=200000)
vs = [Vertex.ByCoordinates(i, (i * 7919) % 1000, 0) for i in range(200000)]
es = [Edge.ByStartVertexEndVertex(vs[i], vs[i + 1]) for i in range(len(vs) - 1)]
# Vertices with no edges between them yet (a wire over `vs` makes no edges).
apart = [Vertex.ByCoordinates(i, 0, 1) for i in range(200000)]
g = Graph.ByVerticesEdges(vs, es)
d = Dictionary.ByPythonDictionary({{f"key{{i}}": [i, i / 7, "text"] for i in range(200000)}})
text = d.ToJSON()
wide = Dictionary.ByPythonDictionary({{f"key{{i}}": "x" * 300 for i in range(100000)}})
r = [i * 0.5 for i in range(1000)]
rect = Face.Rectangle(width=1000, length=1000)
out = []
for call in [{calls}]:
    read, write = os.pipe()
    if os.fork() == 0:
        cap(4)
        os.write(write, json.dumps(tried(call)).encode())
        os._exit(0)
    os.close(write)
    with os.fdopen(read) as f:
        out.append(json.loads(f.read() or '["no answer"]'))
    os.wait()
print(json.dumps(out))
"""


def test_every_memory_error_names_the_call_and_what_it_made():
    got = run_child(NAMED_CHILD.format(calls=", ".join(f"lambda: {call}" for call, _ in NAMED)))
    for (call, expected), (text, *unchanged) in zip(NAMED, got):
        assert unchanged == [True], (call, text)  # a MemoryError, the store as it was
        assert text.startswith(expected), (call, text)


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




# The pool starts at its first use. Under a cap that leaves room for the
# threads' stacks but not for the heaps glibc gives each new thread, a start
# used to end the process (a thread's stack no longer fitted once the first
# threads had their heaps) or to leave too little for the work itself.
POOL_START = CAP_ABOVE_NOW + textwrap.dedent("""
    import sys
    from vornalith_fast import Cell
    cap(int(sys.argv[1]))
    try:
        print(len(Cell.Faces(Cell.Sphere(u_segments=100, v_segments=100))))
    except MemoryError as e:
        print(e)
""")


def test_the_pool_starts_only_with_room_for_its_threads():
    rooms = range(40, 340, 20)  # MiB above the child's size
    children = [subprocess.Popen([sys.executable, "-c", POOL_START, str(mb)], stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True) for mb in rooms]
    for mb, child in zip(rooms, children):
        out, err = child.communicate(timeout=240)
        assert child.returncode == 0, (mb, err[-2000:])
        # Without room for the pool the work runs on the calling thread.
        assert out.split() == ["10000"], (mb, out)
