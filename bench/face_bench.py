"""Faces against shapely, and the cost of assembling a cell complex.

1. Face.ContainsPoint on a 1,000-vertex star-shaped face against shapely's
   Polygon.contains (unprepared, and prepared with shapely.prepare) for the
   same 2,000 points; Face.Area and Face.Perimeter against Polygon.area and
   Polygon.length on the same outline.
2. CellComplex.ByCells of an n x n x n grid of unit boxes (every inner face
   shared by two boxes) at n = 10 and n = 20: the cost per cell at 10^3 and
   8 x 10^3 cells.

Prints per-call figures and ratios (targets: at most 1.0 against shapely;
per-cell cost growing by at most 1.25x from 10^3 to 8 x 10^3 cells).
"""
import math
import random
import time
import timeit

import shapely
from shapely.geometry import Point, Polygon

import vornalith_fast as vf
from vornalith_fast import Cell, CellComplex, Face, Vertex

CORNERS = 1000
QUERIES = 2000


def per_call(run, count, repeat=7):
    """Best time of one pass of `count` calls, per call."""
    return min(timeit.repeat(run, number=1, repeat=repeat)) / count


def outline():
    # A star-shaped outline with jagged radii: concave, counter-clockwise.
    rng = random.Random(3)
    pts = []
    for i in range(CORNERS):
        t = 2.0 * math.pi * i / CORNERS
        r = 10.0 if i % 2 == 0 else rng.uniform(4.0, 9.0)
        pts.append((r * math.cos(t), r * math.sin(t)))
    return pts


def face_versus_shapely():
    vf.clear_store()
    pts = outline()
    face = Face.ByVertices([Vertex.ByCoordinates(x, y, 0.0) for x, y in pts])
    plain = Polygon(pts)
    prepared = Polygon(pts)
    shapely.prepare(prepared)
    rng = random.Random(11)
    queries = [(rng.uniform(-10, 10), rng.uniform(-10, 10)) for _ in range(QUERIES)]
    shapes = [Point(q) for q in queries]
    # The same answers first (no query point lies on the outline).
    assert [face.ContainsPoint(x, y, 0.0) for x, y in queries] == [plain.contains(p) for p in shapes]
    assert abs(face.Area(None) - plain.area) < 1e-9 * plain.area
    assert abs(face.Perimeter() - plain.length) < 1e-9 * plain.length

    cases = [
        ("Face.ContainsPoint", lambda: [face.ContainsPoint(x, y, 0.0) for x, y in queries], QUERIES,
         "Polygon.contains (unprepared)", lambda: [plain.contains(p) for p in shapes]),
        ("Face.ContainsPoint", lambda: [face.ContainsPoint(x, y, 0.0) for x, y in queries], QUERIES,
         "Polygon.contains (prepared)", lambda: [prepared.contains(p) for p in shapes]),
        ("Face.Area", lambda: [face.Area() for _ in range(QUERIES)], QUERIES,
         "Polygon.area", lambda: [plain.area for _ in range(QUERIES)]),
        ("Face.Perimeter", lambda: [face.Perimeter() for _ in range(QUERIES)], QUERIES,
         "Polygon.length", lambda: [plain.length for _ in range(QUERIES)]),
    ]
    print(f"a {CORNERS}-vertex face, per call:")
    for ours_name, ours, count, ref_name, ref in cases:
        mine, theirs = per_call(ours, count), per_call(ref, count)
        print(f"  {ours_name:20s} {mine * 1e6:8.2f} us   {ref_name:30s} {theirs * 1e6:8.2f} us   "
              f"ratio {mine / theirs:.3f} (target <= 1.0)")

    # A face's first measure reads it out of the store and files its rings.
    fresh = [Face.ByVertices([Vertex.ByCoordinates(x, y, 0.0) for x, y in pts]) for _ in range(50)]
    start = time.perf_counter()
    for f in fresh:
        f.ContainsPoint(1.0, 1.0, 0.0)
    first = (time.perf_counter() - start) / len(fresh)
    unprepared = per_call(lambda: [plain.contains(p) for p in shapes], QUERIES)
    print(f"  first ContainsPoint on a new face: {first * 1e6:.2f} us "
          f"({first / unprepared:.2f}x an unprepared Polygon.contains)")


def boxes(n):
    return [Cell.Box(i, j, k, 1, 1, 1) for i in range(n) for j in range(n) for k in range(n)]


def assembly_per_cell(n, repeat=3):
    best = float("inf")
    for _ in range(repeat):
        vf.clear_store()
        cells = boxes(n)
        start = time.perf_counter()
        cc = CellComplex.ByCells(cells)
        best = min(best, time.perf_counter() - start)
    count = n ** 3
    # Every inner face is shared: 3 n^2 (n + 1) faces in all.
    assert len(cc.Faces()) == 3 * n * n * (n + 1)
    assert cc.Volume() == count and cc.Area() == 6 * n * n
    return best / count


def assembly():
    small, large = assembly_per_cell(10), assembly_per_cell(20)
    print("CellComplex.ByCells of a grid of unit boxes, per cell:")
    print(f"  10^3 cells:     {small * 1e6:8.2f} us")
    print(f"  8 x 10^3 cells: {large * 1e6:8.2f} us   growth {large / small:.3f}x (target <= 1.25x)")


def main():
    with open("/proc/loadavg") as f:
        print("load average:", " ".join(f.read().split()[:3]))
    face_versus_shapely()
    assembly()
    vf.clear_store()


if __name__ == "__main__":
    main()
