"""Wire speed against numpy and shapely, measured in the same run.

- Construction of 10^6 points: Wire.Spiral (1000 turns of 1000 sides) against
  numpy computing the same points plus one shapely LineString over them;
  500,000 Wire.Line calls against numpy end points plus shapely.linestrings
  making 500,000 lines at once. We append vertex, edge and wire records (and
  register every edge for sharing); shapely keeps a coordinate array. Target:
  at most 3x.
- Wire.VertexByParameter per call on an open 1,000-vertex wire against
  LineString.interpolate(u, normalized=True). Target: at most 1x.
- Wire.IsSimilar of two regular 10^4-gons (the second larger, started at
  another corner) against numpy computing both angle lists and trying the
  rotations in turn until one matches. No target; reported.

Ratios are ours / reference (below 1 means faster). Best of REPEATS runs each.
Run with the built module on the path:
    PYTHONPATH=build/<dir>/python python bench/wire_bench.py
"""
import math
import time

import numpy as np
import shapely

import vornalith_fast as vf
from vornalith_fast import Vertex, Wire

REPEATS = 5
TURNS, SIDES = 1000, 1000  # 10^6 segments, 10^6 + 1 points
LINES = 500_000  # 10^6 points
POLYLINE = 1000
CALLS = 2000
GON = 10_000


def best(run, prepare=vf.clear_store):
    out = float("inf")
    for _ in range(REPEATS):
        prepare()
        start = time.perf_counter()
        run()
        out = min(out, time.perf_counter() - start)
    return out


def spiral_reference():
    n = TURNS * SIDES
    t = np.arange(n + 1) / n
    a = (TURNS * 2 * math.pi) * t
    r = (0.5 - 0.05) * t + 0.05
    shapely.LineString(np.column_stack([r * np.cos(a), r * np.sin(a), t]))


def lines_ours():
    for i in range(LINES):
        Wire.Line(length=float(i), direction=[1.0, 0.5, 0.25])


def lines_reference():
    d = np.array([1.0, 0.5, 0.25]) / math.sqrt(1.3125)
    ends = np.zeros((LINES, 2, 3))
    ends[:, 1, :] = np.arange(LINES, dtype=float)[:, None] * d
    shapely.linestrings(ends)


def interior_angles(xy):
    """Interior angles in degrees of a closed ring, as Wire.InteriorAngles gives them."""
    d = np.roll(xy, -1, axis=0) - xy
    u = d / np.linalg.norm(d, axis=1)[:, None]
    prev = np.roll(u, 1, axis=0)
    cos = np.clip((prev * u).sum(axis=1), -1.0, 1.0)
    return 180.0 - np.degrees(np.arccos(cos))


def similar_reference(a_xy, b_xy, tolerance=0.1):
    a, b = interior_angles(a_xy), interior_angles(b_xy)
    if len(a) != len(b) or len(a) == 0:
        return False
    return any(np.all(np.abs(a - np.roll(b, -s)) <= tolerance) for s in range(len(b)))


def gon(n, radius, start):
    k = (np.arange(n) + start) * (2 * math.pi / n)
    return np.column_stack([radius * np.cos(k), radius * np.sin(k)])


def main():
    load = open("/proc/loadavg").read().split()[0]
    print(f"load average (1 min) at start: {load}")
    rows = []

    ours = best(lambda: Wire.Spiral(turns=TURNS, sides=SIDES))
    ref = best(spiral_reference)
    rows.append(("Wire.Spiral, 10^6 points", ours, ref, "numpy + LineString", 3.0))

    ours = best(lines_ours)
    ref = best(lines_reference)
    rows.append((f"Wire.Line x {LINES:,}", ours, ref, "numpy + shapely.linestrings", 3.0))

    vf.clear_store()
    rng = np.random.default_rng(1)
    xs = np.cumsum(rng.random(POLYLINE))
    ys = np.sin(np.arange(POLYLINE))
    wire = Wire.ByVertices([Vertex.ByCoordinates(float(x), float(y), 0.0) for x, y in zip(xs, ys)], close=False)
    line = shapely.LineString(np.column_stack([xs, ys]))
    us = rng.random(CALLS).tolist()
    ours = best(lambda: [wire.VertexByParameter(u) for u in us], prepare=lambda: None) / CALLS
    ref = best(lambda: [line.interpolate(u, normalized=True) for u in us], prepare=lambda: None) / CALLS
    rows.append((f"VertexByParameter, {POLYLINE} vertices (per call)", ours, ref, "interpolate(normalized)", 1.0))

    vf.clear_store()
    a_xy, b_xy = gon(GON, 1.0, 0), gon(GON, 3.0, 17)
    a = Wire.ByVertices([Vertex.ByCoordinates(float(x), float(y), 0.0) for x, y in a_xy])
    b = Wire.ByVertices([Vertex.ByCoordinates(float(x), float(y), 0.0) for x, y in b_xy])
    assert Wire.IsSimilar(a, b) and similar_reference(a_xy, b_xy)
    ours = best(lambda: Wire.IsSimilar(a, b), prepare=lambda: None)
    ref = best(lambda: similar_reference(a_xy, b_xy), prepare=lambda: None)
    rows.append((f"IsSimilar of two {GON:,}-gons", ours, ref, "numpy angles + rotations", None))
    vf.clear_store()

    print(f"{'case':<46} {'ours (ms)':>10} {'ref (ms)':>10} {'ratio':>7}  reference, target")
    for label, ours, ref, what, target in rows:
        verdict = "" if target is None else (f"<= {target:g}x met" if ours / ref <= target else f"<= {target:g}x MISSED")
        print(f"{label:<46} {ours * 1e3:>10.4f} {ref * 1e3:>10.4f} {ours / ref:>7.2f}  {what}, {verdict or 'reported'}")
    print(f"load average (1 min) at end: {open('/proc/loadavg').read().split()[0]}")


if __name__ == "__main__":
    main()
