"""Per-call cost of Edge.Length, Edge.Evaluate, Edge.ClosestParameter and
Edge.Intersect2D against shapely's LineString.length, interpolate(normalized=True),
project(normalized=True) and intersection on the same segments, measured in the
same run. Prints the ratios (target: at most 1.0 each)."""
import random
import time

from shapely.geometry import LineString, Point

import vornalith_fast as vf
from vornalith_fast import Edge

COUNT = 2000


def per_call(run, repeat=7):
    """Best time of one pass over COUNT calls, per call."""
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return best / COUNT


def main():
    vf.clear_store()
    rng = random.Random(7)
    coords = [((rng.uniform(-10, 10), rng.uniform(-10, 10)), (rng.uniform(-10, 10), rng.uniform(-10, 10)))
              for _ in range(COUNT + 1)]
    queries = [[rng.uniform(-10, 10), rng.uniform(-10, 10)] for _ in range(COUNT)]
    params = [rng.random() for _ in range(COUNT)]

    edges = [Edge.ByCoordinates(a[0], a[1], 0.0, b[0], b[1], 0.0) for a, b in coords]
    lines = [LineString([a, b]) for a, b in coords]
    points = [Point(q) for q in queries]
    edge_pairs = list(zip(edges, edges[1:]))
    line_pairs = list(zip(lines, lines[1:]))
    edge_at = list(zip(edges, params))
    line_at = list(zip(lines, params))
    edge_query = list(zip(edges, queries))
    line_query = list(zip(lines, points))

    # The same answers first, so that both sides do the same work.
    for (e, q), (ls, p) in zip(edge_query[:50], line_query[:50]):
        assert abs(e.ClosestParameter(q) - ls.project(p, normalized=True)) < 1e-9
    for (e1, e2), (l1, l2) in zip(edge_pairs[:200], line_pairs[:200]):
        hit, cut = Edge.Intersect2D(e1, e2, 0.0), l1.intersection(l2)
        assert (hit is None) == cut.is_empty

    cases = [
        ("Edge.Length()", lambda: [e.Length() for e in edges],
         "LineString.length", lambda: [ls.length for ls in lines]),
        ("Edge.Evaluate(t)", lambda: [e.Evaluate(t) for e, t in edge_at],
         "interpolate(t, normalized=True)", lambda: [ls.interpolate(t, normalized=True) for ls, t in line_at]),
        ("Edge.ClosestParameter(p)", lambda: [e.ClosestParameter(q) for e, q in edge_query],
         "project(p, normalized=True)", lambda: [ls.project(p, normalized=True) for ls, p in line_query]),
        ("Edge.Intersect2D(a, b)", lambda: [Edge.Intersect2D(a, b) for a, b in edge_pairs],
         "a.intersection(b)", lambda: [a.intersection(b) for a, b in line_pairs]),
    ]
    for ours_name, ours, ref_name, ref in cases:
        mine, theirs = per_call(ours), per_call(ref)
        print(f"{ours_name:26s} {mine * 1e9:8.1f} ns   {ref_name:32s} {theirs * 1e9:8.1f} ns   "
              f"ratio {mine / theirs:.3f} (target <= 1.0)")
    vf.clear_store()


if __name__ == "__main__":
    main()
