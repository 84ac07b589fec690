"""The store's hot readers and writers: time and heap allocations per call.

Cases (each the best of several runs, with the allocations of one call and
per element):
- Mesh.ByCell of an 8,192-face sphere (per face);
- Cell.Vertices and Cell.Faces of a 10^4-face sphere cell (per face);
- Graph.ByTopology of a cell complex of 20x20x20 unit boxes, 8,000 cells
  (per face of the complex: 25,200);
- Topology.Translate of a shell of 100x100 quads over shared corners (per face);
- Topology.Union of two overlapping 16,384-face spheres (per face of the two);
- Face.Area of a quad (per call; timed over a loop of calls);
- small writes, each call making one record or a few, timed over a loop of
  calls on a store prepared before each run (not timed): 100,000
  Vertex.ByCoordinates; 20,000 Edge.ByStartVertexEndVertex (new edges along a
  chain, and new edges that all meet one vertex); 5,000 two-vertex Wire.ByVertices; a 100x100 grid of Face.ByVertices
  over shared corners (neighbours share edges); Graph.ByVerticesEdges of a
  50x50 grid; CellComplex.ByCells of 30x30 unit boxes.

Allocations are counted by bench/malloc_count.c (malloc, calloc, realloc and
the aligned allocators, so C++'s operator new too), which the script builds
with the system C compiler into build/ and preloads by running itself again
with LD_PRELOAD set. The counter is read just before and after one call, on
every timed run, and the fewest of the runs is reported (a store table that
grows a chunk now and then is not a per-call cost); every thread's
allocations count, the worker pool's too. Python's small objects come from
its own arenas, so the count is the library's allocations and larger lists.

Uses only the module's public Python API, so the same script measures the
builds before and after a change:
    python bench/store_bench.py --json before.json     # with the build before
    python bench/store_bench.py --json after.json      # with the build after
    python bench/store_bench.py --compare before.json after.json
or, alternating runs of the two builds so that both meet the same load:
    python bench/store_bench.py --side-by-side BEFORE_PATH AFTER_PATH --rounds 3
(each PATH a folder holding a built module; each case's best time over the
rounds is compared). The interpreter is the one it runs under (a venv with the built module). The
machine's load average is printed beside each case: figures from a loaded
machine are indicative only.
"""
import argparse
import ctypes
import gc
import json
import math
import os
import platform
import subprocess
import sys
import tempfile
import time

from timing import best_time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SHIM_SOURCE = os.path.join(HERE, "malloc_count.c")
SHIM = os.path.join(ROOT, "build", "malloc_count", "libmalloc_count.so")
REEXEC_MARK = "VF_STORE_BENCH_PRELOADED"

# Targets of the store rework, per case: speed-up (before / after time) at
# least, allocations per element at most.
TARGETS = {
    "mesh_by_cell": {"speedup": 2.0, "allocations_per_element": 3.0},
    "cell_vertices": {"speedup": 5.0},
    "cell_faces": {"speedup": 5.0},
    "graph_by_topology": {"speedup": 2.0},
    "translate": {"speedup": 2.0},
    "union": {"speedup": 1.0},  # no slower
    "face_area": {},
    # Small writes: within 1.1x of the build before the one writer (no slower than 1 / 1.1).
    "vertices": {"speedup": 1 / 1.1},
    "edges": {"speedup": 1 / 1.1},
    "hub_edges": {"speedup": 1 / 1.1},
    "two_vertex_wires": {"speedup": 1 / 1.1},
    "face_grid": {"speedup": 1 / 1.1},
    "graph_by_vertices_edges": {"speedup": 1 / 1.1},
    "cell_complex_by_cells": {"speedup": 1 / 1.1},
}
NOISE = 0.05  # a "no slower" ratio within this of 1 is called noise, not a slowdown


# ---- the allocation counter ------------------------------------------------

def build_shim():
    """Compiles the shim into build/ unless it is there and newer than its source."""
    if os.path.exists(SHIM) and os.path.getmtime(SHIM) >= os.path.getmtime(SHIM_SOURCE):
        return
    os.makedirs(os.path.dirname(SHIM), exist_ok=True)
    compiler = os.environ.get("CC", "cc")
    fd, partial = tempfile.mkstemp(suffix=".so", dir=os.path.dirname(SHIM))
    os.close(fd)
    try:
        subprocess.run([compiler, "-O2", "-shared", "-fPIC", "-o", partial, SHIM_SOURCE], check=True)
        os.replace(partial, SHIM)  # whole, even with two runs building at once
    finally:
        if os.path.exists(partial):
            os.unlink(partial)


def preload_shim():
    """Runs this script again with the shim preloaded, unless it already is."""
    if SHIM in os.environ.get("LD_PRELOAD", "").split(":"):
        return
    if os.environ.get(REEXEC_MARK):
        sys.exit(f"store_bench: {SHIM} is not preloaded after running again with LD_PRELOAD")
    build_shim()
    env = dict(os.environ)
    env["LD_PRELOAD"] = ":".join(p for p in (SHIM, env.get("LD_PRELOAD", "")) if p)
    env[REEXEC_MARK] = "1"
    sys.stdout.flush()
    os.execve(sys.executable, [sys.executable, os.path.abspath(__file__)] + sys.argv[1:], env)


class Counter:
    def __init__(self):
        shim = ctypes.CDLL(SHIM)
        self.count = shim.vf_alloc_count
        self.count.restype = ctypes.c_ulonglong
        self.count.argtypes = []
        self.bytes = shim.vf_alloc_bytes
        self.bytes.restype = ctypes.c_ulonglong
        self.bytes.argtypes = []
        # What reading the counter around nothing costs (expected 0).
        self.baseline = min(self.around(lambda: None)[0] for _ in range(20))

    def around(self, run):
        """Allocations and bytes of one call of run(), and its result."""
        count, size = self.count, self.bytes
        c0, b0 = count(), size()
        result = run()
        c1, b1 = count(), size()
        return c1 - c0, b1 - b0, result


# ---- the cases -------------------------------------------------------------

def sphere_8k():
    from vornalith_fast import Cell
    return Cell.Sphere(0.0, 0.0, 0.0, 1.0, 128, 64)


def case_mesh_by_cell():
    from vornalith_fast import Cell, Mesh
    sphere = sphere_8k()
    faces = len(Cell.Faces(sphere))
    return dict(label="Mesh.ByCell, 8,192-face sphere", elements=faces, unit="face", repeats=15,
                run=lambda: Mesh.ByCell(sphere), check=lambda m: [m.NumVertices(), m.NumTriangles()])


def cell_10k():
    from vornalith_fast import Cell
    return Cell.Sphere(0.0, 0.0, 0.0, 1.0, 100, 100)


def case_cell_vertices():
    from vornalith_fast import Cell
    cell = cell_10k()
    return dict(label="Cell.Vertices, 10^4-face cell", elements=len(Cell.Faces(cell)), unit="face", repeats=25,
                run=lambda: Cell.Vertices(cell), check=len)


def case_cell_faces():
    from vornalith_fast import Cell
    cell = cell_10k()
    return dict(label="Cell.Faces, 10^4-face cell", elements=len(Cell.Faces(cell)), unit="face", repeats=25,
                run=lambda: Cell.Faces(cell), check=len)


def case_graph_by_topology():
    """As bench/graph_topology_bench.py builds it: 20x20x20 unit boxes."""
    from vornalith_fast import Cell, CellComplex, Graph
    side = 20
    cells = [Cell.Box(x, y, z, 1, 1, 1) for z in range(side) for y in range(side) for x in range(side)]
    complex_ = CellComplex.ByCells(cells)
    faces = len(CellComplex.Faces(complex_))
    return dict(label="Graph.ByTopology, 8,000 cells", elements=faces, unit="face", repeats=9,
                run=lambda: Graph.ByTopology(complex_), check=lambda g: [g.Order(), g.Size()])


def case_translate():
    """As bench/topology_bench.py builds it: 100x100 quads over shared corners on a curved sheet."""
    from vornalith_fast import Face, Shell, Topology, Vertex
    n = 100
    corners = [[Vertex.ByCoordinates(i, j, 0.01 * math.sin(i) * math.cos(j)) for j in range(n + 1)]
               for i in range(n + 1)]
    faces = [Face.ByVertices([corners[i][j], corners[i + 1][j], corners[i + 1][j + 1], corners[i][j + 1]])
             for i in range(n) for j in range(n)]
    shell = Shell.ByFaces(faces)
    return dict(label="Topology.Translate, 10^4-face shell", elements=len(Shell.Faces(shell)), unit="face",
                repeats=15, run=lambda: Topology.Translate(shell, 1.0, 2.0, 3.0),
                check=lambda s: len(Shell.Faces(s)))


def case_union():
    from vornalith_fast import Cell, Topology
    a = Cell.Sphere(0.0, 0.0, 0.0, 1.0, 128, 128)
    b = Cell.Sphere(0.5, 0.3, 0.2, 1.0, 128, 128)
    faces = len(Cell.Faces(a)) + len(Cell.Faces(b))
    return dict(label="Topology.Union, 2 x 16,384-face spheres", elements=faces, unit="face", repeats=9,
                run=lambda: Topology.Union(a, b),
                check=lambda r: [len(Cell.Faces(r)), Cell.Volume(r, mantissa=None).hex()])


FACE_AREA_LOOP = 20_000


def case_face_area():
    """Per call: the timed run is a loop of calls; one call is counted."""
    from vornalith_fast import Face, Vertex
    quad = Face.ByVertices([Vertex.ByCoordinates(*p) for p in ((0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0))])
    area = Face.Area

    def loop():
        for _ in range(FACE_AREA_LOOP):
            area(quad)
    return dict(label="Face.Area, quad", elements=1, unit="call", repeats=15, run=lambda: area(quad),
                timed=loop, calls_per_timed_run=FACE_AREA_LOOP, check=lambda a: a.hex())


# ---- small writes ------------------------------------------------------------
#
# Each run starts on an empty store that prepare() fills (not timed); run(state)
# is timed and counted whole.

def per_call_case(label, elements, make, prepare):
    """make(*arguments) for each argument list prepare() gives."""
    return dict(label=label, elements=elements, unit="call", repeats=9, prepare=prepare,
                run=lambda calls: [make(*arguments) for arguments in calls], check=len)


def case_vertices():
    from vornalith_fast import Vertex
    n = 100_000
    return per_call_case("100,000 Vertex.ByCoordinates", n, Vertex.ByCoordinates,
                         lambda: [(float(i), 0.0, 0.0) for i in range(n)])


def case_edges():
    from vornalith_fast import Edge, Vertex
    n = 20_000

    def prepare():
        vs = [Vertex.ByCoordinates(float(i), 0.0, 0.0) for i in range(n + 1)]
        return [(vs[i], vs[i + 1]) for i in range(n)]
    return per_call_case("20,000 Edge.ByStartVertexEndVertex", n, Edge.ByStartVertexEndVertex, prepare)


def case_hub_edges():
    """Every edge meets one vertex, whose edge list grows with each call."""
    from vornalith_fast import Edge, Vertex
    n = 20_000

    def prepare():
        hub = Vertex.ByCoordinates(0.0, 0.0, 0.0)
        return [(hub, Vertex.ByCoordinates(float(i + 1), 1.0, 0.0)) for i in range(n)]
    return per_call_case("20,000 Edge.ByStartVertexEndVertex at a hub", n, Edge.ByStartVertexEndVertex, prepare)


def case_two_vertex_wires():
    from vornalith_fast import Vertex, Wire
    n = 5_000

    def prepare():
        vs = [Vertex.ByCoordinates(float(i), float(i % 7), 0.0) for i in range(2 * n)]
        return [([vs[2 * i], vs[2 * i + 1]],) for i in range(n)]
    return per_call_case("5,000 two-vertex Wire.ByVertices", n, Wire.ByVertices, prepare)


def case_face_grid():
    from vornalith_fast import Face, Vertex
    n = 100

    def prepare():
        c = [[Vertex.ByCoordinates(float(i), float(j), 0.0) for j in range(n + 1)] for i in range(n + 1)]
        return [([c[i][j], c[i + 1][j], c[i + 1][j + 1], c[i][j + 1]],) for i in range(n) for j in range(n)]
    return per_call_case("100x100 Face.ByVertices, shared corners", n * n, Face.ByVertices, prepare)


def case_graph_by_vertices_edges():
    from vornalith_fast import Edge, Graph, Vertex
    n = 50

    def prepare():
        vs = [Vertex.ByCoordinates(float(i % n), float(i // n), 0.0) for i in range(n * n)]
        es = [Edge.ByStartVertexEndVertex(vs[i], vs[i + 1]) for i in range(n * n) if (i + 1) % n]
        es += [Edge.ByStartVertexEndVertex(vs[i], vs[i + n]) for i in range(n * n - n)]
        return vs, es

    return dict(label="Graph.ByVerticesEdges, 50x50 grid", elements=1, unit="call", repeats=15,
                prepare=prepare, run=lambda state: Graph.ByVerticesEdges(*state),
                check=lambda g: [g.Order(), g.Size()])


def case_cell_complex_by_cells():
    from vornalith_fast import Cell, CellComplex
    n = 30

    def prepare():
        return [Cell.Box(float(x), float(y), 0.0, 1.0, 1.0, 1.0) for y in range(n) for x in range(n)]

    return dict(label="CellComplex.ByCells, 30x30 boxes", elements=n * n, unit="cell", repeats=9,
                prepare=prepare, run=CellComplex.ByCells, check=lambda cc: len(CellComplex.Faces(cc)))


CASES = [
    ("mesh_by_cell", case_mesh_by_cell),
    ("cell_vertices", case_cell_vertices),
    ("cell_faces", case_cell_faces),
    ("graph_by_topology", case_graph_by_topology),
    ("translate", case_translate),
    ("union", case_union),
    ("face_area", case_face_area),
    ("vertices", case_vertices),
    ("edges", case_edges),
    ("hub_edges", case_hub_edges),
    ("two_vertex_wires", case_two_vertex_wires),
    ("face_grid", case_face_grid),
    ("graph_by_vertices_edges", case_graph_by_vertices_edges),
    ("cell_complex_by_cells", case_cell_complex_by_cells),
]


def measure(counter, make):
    """Times and counts one case on an empty store, and empties it again."""
    import vornalith_fast as vf
    vf.clear_store()
    case = make()
    run = case["run"]
    counts, sizes = [], []

    def counted():
        allocations, size, result = counter.around(run)
        counts.append(allocations - counter.baseline)
        sizes.append(size)
        return result

    def counted_with(state):
        allocations, size, result = counter.around(lambda: run(state))
        counts.append(allocations - counter.baseline)
        sizes.append(size)
        return result

    gc.collect()
    gc.disable()  # a collection falling inside one run but not another is noise
    try:
        if "prepare" in case:
            seconds = float("inf")
            for _ in range(case["repeats"]):
                vf.clear_store()
                state = case["prepare"]()
                gc.collect()
                start = time.perf_counter()
                result = counted_with(state)
                seconds = min(seconds, time.perf_counter() - start)
        elif "timed" in case:
            seconds, _ = best_time(case["timed"], case["repeats"])
            seconds /= case["calls_per_timed_run"]
            for _ in range(case["repeats"]):
                result = counted()
        else:
            seconds, result = best_time(counted, case["repeats"])
    finally:
        gc.enable()
    allocations = min(counts)
    entry = dict(label=case["label"], elements=case["elements"], unit=case["unit"], repeats=case["repeats"],
                 seconds=seconds, seconds_per_element=seconds / case["elements"],
                 allocations=allocations, allocations_max=max(counts),
                 allocations_per_element=allocations / case["elements"],
                 bytes=sizes[counts.index(min(counts))] if counts else 0,
                 check=case["check"](result), load_average=list(os.getloadavg()))
    vf.clear_store()
    return entry


# ---- output ----------------------------------------------------------------

def time_text(seconds):
    if seconds >= 1e-3:
        return f"{seconds * 1e3:9.2f} ms"
    return f"{seconds * 1e6:9.2f} us"


def per_element_text(seconds):
    return f"{seconds * 1e9:9.1f} ns"


def print_table(results, meta):
    print(f"python {meta['python']}, {meta['cores']} cores, load average at start "
          f"{' '.join(f'{x:.2f}' for x in meta['load_average_start'])}; counter read costs "
          f"{meta['counter_baseline']} allocations (subtracted)")
    print(f"{'case':<40} {'elements':>14} {'best':>12} {'per element':>12} {'allocs':>9} "
          f"{'per element':>11} {'load 1m':>8}")
    print("-" * 111)
    for key, r in results.items():
        print(f"{r['label']:<40} {r['elements']:>8,} {r['unit'] + 's' if r['elements'] != 1 else r['unit']:<5} "
              f"{time_text(r['seconds']):>12} {per_element_text(r['seconds_per_element']):>12} "
              f"{r['allocations']:>9,} {r['allocations_per_element']:>11.2f} {r['load_average'][0]:>8.2f}")
    print("-" * 111)
    print(f"load average at end {' '.join(f'{x:.2f}' for x in meta['load_average_end'])} "
          "(a shared machine: figures are indicative)")


def verdict(met, near=False):
    return "met" if met else ("noise" if near else "NOT met")


def compare(before_path, after_path):
    with open(before_path) as f:
        before = json.load(f)
    with open(after_path) as f:
        after = json.load(f)
    for name, run in (("before", before), ("after", after)):
        meta = run["meta"]
        print(f"{name:<7} {meta['module']}  load average {meta['load_average_start'][0]:.2f} at start, "
              f"{meta['load_average_end'][0]:.2f} at end")
    print(f"{'case':<40} {'before':>12} {'after':>12} {'speed-up':>9} {'target':>8} {'':<8}"
          f" {'allocs/el before':>16} {'after':>8} {'ratio':>7} {'target':>7}")
    for key, b in before["cases"].items():
        a = after["cases"].get(key)
        if a is None:
            print(f"{b['label']:<40} missing in {after_path}")
            continue
        target = TARGETS.get(key, {})
        speedup = b["seconds"] / a["seconds"]
        line = f"{b['label']:<40} {time_text(b['seconds']):>12} {time_text(a['seconds']):>12} {speedup:>8.2f}x"
        if "speedup" in target:
            goal = target["speedup"]
            line += f" {'>=' + format(goal, '.3g') + 'x':>8} {verdict(speedup >= goal, speedup >= goal - NOISE):<8}"
        else:
            line += f" {'':>8} {'':<8}"
        b_el, a_el = b["allocations_per_element"], a["allocations_per_element"]
        ratio = f"{a_el / b_el:7.2f}" if b_el else f"{'-':>7}"
        line += f" {b_el:>16.2f} {a_el:>8.2f} {ratio}"
        if "allocations_per_element" in target:
            goal = target["allocations_per_element"]
            line += f" {'<=' + format(goal, 'g'):>7} {verdict(a_el <= goal):<7}"
        print(line.rstrip())
        if a["check"] != b["check"] or a["elements"] != b["elements"]:
            print(f"    note: the two runs did not measure the same thing: {b['elements']} {b['check']} "
                  f"before, {a['elements']} {a['check']} after")
    print("speed-up = before time / after time; allocation ratio = after / before, per element")


def side_by_side(before_path, after_path, rounds, cases):
    """Runs the builds in the two folders alternately, `rounds` times each, and
    compares each case's best time (allocations from the same run)."""
    merged = {"before": None, "after": None}
    with tempfile.TemporaryDirectory() as folder:
        for r in range(rounds):
            for side, path in (("before", before_path), ("after", after_path)):
                out = os.path.join(folder, f"{side}{r}.json")
                env = dict(os.environ)
                env["PYTHONPATH"] = os.pathsep.join(p for p in (path, env.get("PYTHONPATH", "")) if p)
                command = [sys.executable, os.path.abspath(__file__), "--json", out]
                if cases:
                    command += ["--cases", cases]
                print(f"round {r + 1}/{rounds}, {side}: {path} (load {os.getloadavg()[0]:.2f})", flush=True)
                subprocess.run(command, env=env, check=True, stdout=subprocess.DEVNULL)
                with open(out) as f:
                    run = json.load(f)
                best = merged[side]
                if best is None:
                    merged[side] = run
                    continue
                best["meta"]["load_average_end"] = run["meta"]["load_average_end"]
                for key, entry in run["cases"].items():
                    if entry["seconds"] < best["cases"][key]["seconds"]:
                        best["cases"][key] = entry
        paths = []
        for side in ("before", "after"):
            paths.append(os.path.join(folder, f"{side}.json"))
            with open(paths[-1], "w") as f:
                json.dump(merged[side], f)
        print(f"best of {rounds} alternating rounds per build")
        compare(*paths)


# ---- main ------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--json", metavar="OUT", help="also write the figures to this JSON file")
    parser.add_argument("--compare", nargs=2, metavar=("BEFORE", "AFTER"),
                        help="print the ratios of two --json files against the targets, measure nothing")
    parser.add_argument("--side-by-side", nargs=2, metavar=("BEFORE_PATH", "AFTER_PATH"),
                        help="run the modules in the two folders alternately and compare their best times")
    parser.add_argument("--rounds", type=int, default=3, help="alternating rounds of --side-by-side (default 3)")
    parser.add_argument("--cases", help="comma-separated subset of: " + ", ".join(k for k, _ in CASES))
    args = parser.parse_args()
    if args.compare:
        compare(*args.compare)
        return
    if args.side_by_side:
        side_by_side(*args.side_by_side, args.rounds, args.cases)
        return
    preload_shim()
    counter = Counter()
    import vornalith_fast as vf
    wanted = args.cases.split(",") if args.cases else [k for k, _ in CASES]
    unknown = set(wanted) - {k for k, _ in CASES}
    if unknown:
        parser.error(f"unknown cases: {', '.join(sorted(unknown))}")
    meta = dict(python=platform.python_version(), executable=sys.executable, module=vf.__file__,
                cores=os.cpu_count(), counter_baseline=counter.baseline,
                load_average_start=list(os.getloadavg()), started=time.strftime("%Y-%m-%d %H:%M:%S"))
    results = {}
    for key, make in CASES:
        if key in wanted:
            results[key] = measure(counter, make)
    meta["load_average_end"] = list(os.getloadavg())
    print_table(results, meta)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(dict(meta=meta, cases=results), f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
