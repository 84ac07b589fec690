"""Boolean union and difference of two overlapping sphere cells, against
manifold3d on the same triangles, in one run: times, their ratio and both
results' volumes, at 1,024 to 65,536 faces per sphere, with the growth of our
time from one size to the next beside that of n log n; then the union undone
by its second sphere ((A+B)-B: every face of the second sphere lies on a face
of the union, so every one of them is cut along the faces it lies on); then the parallel
speedup of the clipping (the C++ benchmark boolean_clip_bench, when built with
-DVF_BUILD_BENCH=ON).

    python bench/boolean_bench.py [path/to/boolean_clip_bench]
"""
import math
import os
import subprocess
import sys
import time

import numpy as np
import manifold3d

import vornalith_fast as vf
from vornalith_fast import Cell, Topology

SIZES = [(32, 32), (64, 64), (128, 128), (256, 256)]  # 1,024 to 65,536 faces per sphere
REPEATS = 5


def triangles_of(cell):
    """The cell's corners and its faces cut into fans of triangles."""
    index = {}
    points = []
    for v in Topology.Vertices(cell):
        index[Topology.UUID(v)] = len(points)
        points.append(v.Coordinates(mantissa=None))
    tris = []
    for f in Topology.Faces(cell):
        ring = [index[Topology.UUID(v)] for v in Topology.Vertices(f)]
        tris.extend((ring[0], ring[i], ring[i + 1]) for i in range(1, len(ring) - 1))
    return np.array(points, dtype=np.float64), np.array(tris, dtype=np.uint64)


def to_manifold(cell):
    points, tris = triangles_of(cell)
    return manifold3d.Manifold(manifold3d.Mesh64(vert_properties=points, tri_verts=tris))


def best(f):
    times = []
    result = None
    for _ in range(REPEATS):
        t = time.perf_counter()
        result = f()
        times.append(time.perf_counter() - t)
    return min(times), result


def main():
    print(f"load average {os.getloadavg()[0]:.2f}")
    print(f"{'faces':>6} {'op':<10} {'ours ms':>9} {'manifold ms':>12} {'ratio':>7} {'growth':>7} {'n log n':>8} "
          f"{'our volume':>14} {'manifold volume':>16}")
    previous = {}
    for u, v in SIZES:
        vf.clear_store()
        a = Cell.Sphere(0.0, 0.0, 0.0, 1.0, u, v)
        b = Cell.Sphere(0.5, 0.3, 0.2, 1.0, u, v)
        ma, mb = to_manifold(a), to_manifold(b)
        n = u * v
        union = Topology.Union(a, b)
        mu = to_manifold(union)
        for name, ours, theirs in [("Union", Topology.Union, lambda: (ma + mb).volume()),
                                   ("Difference", Topology.Difference, lambda: (ma - mb).volume()),
                                   ("(A+B)-B", lambda x, y: Topology.Difference(union, y), lambda: (mu - mb).volume())]:
            t_ours, r = best(lambda: ours(a, b))
            t_theirs, their_volume = best(theirs)
            growth, nlogn = "", ""
            if name in previous:
                m, t = previous[name]
                growth = f"{t_ours / t:.2f}"
                nlogn = f"{n * math.log(n) / (m * math.log(m)):.2f}"
            previous[name] = (n, t_ours)
            print(f"{n:>6} {name:<10} {t_ours * 1e3:>9.1f} {t_theirs * 1e3:>12.1f} "
                  f"{t_ours / t_theirs:>7.2f} {growth:>7} {nlogn:>8} "
                  f"{r.Volume(mantissa=None):>14.10f} {their_volume:>16.10f}")
    vf.clear_store()
    print("targets: at most 2x manifold3d at every size, growth no faster than n log n")
    print(f"load average {os.getloadavg()[0]:.2f}")

    default = os.path.join(os.path.dirname(__file__), "..", "build", "bench", "bench", "boolean_clip_bench")
    clip_bench = sys.argv[1] if len(sys.argv) > 1 else default
    if os.path.exists(clip_bench):
        print(subprocess.run([clip_bench], capture_output=True, text=True, check=True).stdout, end="")
    else:
        print(f"(clipping speedup: build with -DVF_BUILD_BENCH=ON; {clip_bench} not found)")


if __name__ == "__main__":
    main()
