"""Triangulation of random simple polygons against shapely's constrained
Delaunay triangulation of the same polygons, in one run: 10^3, 10^4 and
10^5 corners, without and with holes, for two kinds of outline:

- smooth: a circle whose radius wanders (a few random harmonics), the
  outline of a real part or a contour line;
- spiky: every corner at a random radius between 0.5 and 1 (a comb of thin
  spikes, whose ears are long slivers among many close corners).

With holes, half of the corners go to 16 holes on a grid inside the outline.
Ours is Mesh.ByFace (triangulation and the mesh value, no Python object per
triangle); shapely's is shapely.constrained_delaunay_triangles (or
shapely.ops.triangulate where that is missing). Then rings that walk four
points many times, and a plate with many square holes.

Targets: at most 1x shapely's time at 10^5 corners, growth per 10x corners at
most 15x. The machine is shared: the load average is printed with the figures.

    PYTHONPATH=build/<dir>/python python bench/triangulation_bench.py
"""
import math
import os
import random

import shapely
from shapely.geometry import Polygon

from timing import best_time
from vornalith_fast import Face, Mesh, Vertex, Wire

SIZES = [1_000, 10_000, 100_000]
HOLES = 16


def outline(kind, rng, n, cx=0.0, cy=0.0, scale=1.0):
    """n corners counter-clockwise about (cx, cy)."""
    if kind == "smooth":
        harmonics = [(0.1 / j * rng.random(), j, rng.uniform(0, 2 * math.pi)) for j in range(1, 9)]
        radius = [0.7 + sum(a * math.sin(j * 2 * math.pi * k / n + p) for a, j, p in harmonics) for k in range(n)]
    else:
        radius = [rng.uniform(0.5, 1.0) for _ in range(n)]
    return [(cx + scale * r * math.cos(2 * math.pi * k / n), cy + scale * r * math.sin(2 * math.pi * k / n))
            for k, r in enumerate(radius)]


def polygon(kind, n, holes, seed):
    """The outline and its holes (clockwise), n corners in all."""
    rng = random.Random(seed)
    if not holes:
        return outline(kind, rng, n), []
    inner = []
    for i in range(4):
        for j in range(4):
            ring = outline(kind, rng, n // (2 * HOLES), -0.24 + 0.16 * i, -0.24 + 0.16 * j, 0.06)
            inner.append(ring[::-1])
    return outline(kind, rng, n - sum(map(len, inner))), inner


def face_of(outer, holes):
    def wire(ring):
        return Wire.ByVertices([Vertex.ByCoordinates(x, y, 0.0) for x, y in ring])
    if not holes:
        return Face.ByVertices([Vertex.ByCoordinates(x, y, 0.0) for x, y in outer])
    return Face.ByExternalInternalBoundaries(wire(outer), [wire(h) for h in holes])


def shapely_triangles():
    if hasattr(shapely, "constrained_delaunay_triangles"):
        return "constrained_delaunay_triangles", shapely.constrained_delaunay_triangles
    from shapely.ops import triangulate
    return "ops.triangulate (unconstrained)", lambda p: triangulate(p)


def main():
    name, theirs = shapely_triangles()
    print(f"load average {os.getloadavg()[0]:.2f}; shapely {shapely.__version__} {name}")
    print(f"{'kind':<7} {'holes':>5} {'corners':>8} {'ours ms':>9} {'shapely ms':>11} {'ratio':>6} {'growth':>7} "
          f"{'triangles':>10} {'area error':>11}")
    for kind in ("smooth", "spiky"):
        for holes in (False, True):
            previous = None
            for n in SIZES:
                outer, inner = polygon(kind, n, holes, seed=n)
                f = face_of(outer, inner)
                repeats = 3 if n < 100_000 else 1
                ours, mesh = best_time(lambda: Mesh.ByFace(f), repeats)
                poly = Polygon(outer, inner)
                try:
                    t_theirs, _ = best_time(lambda: theirs(poly), repeats)
                    ratio = f"{ours / t_theirs:6.2f}"
                    shown = f"{t_theirs * 1e3:11.1f}"
                except shapely.errors.GEOSException:
                    ratio, shown = "   n/a", "     failed"
                growth = f"{ours / previous:7.1f}" if previous else " " * 7
                previous = ours
                error = abs(mesh.Area() - poly.area) / poly.area
                corners = len(outer) + sum(map(len, inner))
                print(f"{kind:<7} {len(inner):>5} {corners:>8} {ours * 1e3:9.1f} {shown} {ratio} {growth} "
                      f"{mesh.NumTriangles():>10} {error:11.1e}")
    print()
    print("rings walking four points k times (ours only)")
    for k in (1_000, 2_000, 50_000):
        corners = [Vertex.ByCoordinates(x, y, 0.0) for x, y in [(0, 0), (1, 0), (1, 1), (0, 1)]]
        f = Face.ByVertices(corners * k)
        t, mesh = best_time(lambda: Mesh.ByFace(f), 1)
        print(f"  k = {k:>6}: {t * 1e3:8.1f} ms, {mesh.NumTriangles()} triangles")
    print("plates of g x g square holes")
    for g in (10, 30, 100):
        outer = [(0, 0), (g, 0), (g, g), (0, g)]
        inner = [[(i + 0.3, j + 0.3), (i + 0.3, j + 0.7), (i + 0.7, j + 0.7), (i + 0.7, j + 0.3)]
                 for i in range(g) for j in range(g)]
        f = face_of(outer, inner)
        ours, mesh = best_time(lambda: Mesh.ByFace(f), 1)
        t_theirs, _ = best_time(lambda: theirs(Polygon(outer, inner)), 1)
        print(f"  {g * g:>6} holes: ours {ours * 1e3:8.1f} ms, shapely {t_theirs * 1e3:8.1f} ms, "
              f"ratio {ours / t_theirs:5.2f}, {mesh.NumTriangles()} triangles")


if __name__ == "__main__":
    main()
