"""Shape construction speed: cost per record and how it grows with the count.

Each shape is built at a ladder of doubling counts. Construction must be linear
in the records it makes: the last doubling (counts whose records no longer fit
in the processor caches) may at most 2.2x the time. The first rungs show the
per-record cost while the store still fits in cache, where it is lower.
Run with the built module on the path:
    PYTHONPATH=build/<dir>/python python bench/shapes_bench.py
"""
import time

import vornalith_fast as vf
from vornalith_fast import Cell, Wire

REPEATS = 5
LIMIT = 2.2


def best_time(make):
    best = float("inf")
    for _ in range(REPEATS):
        vf.clear_store()
        start = time.perf_counter()
        make()
        best = min(best, time.perf_counter() - start)
    vf.clear_store()
    return best


# label, builder of a count, the doubling counts, what the count counts
CASES = [
    ("Cell.Sphere", lambda n: Cell.Sphere(u_segments=n // 50, v_segments=50), (10_000, 20_000, 40_000, 80_000),
     "faces"),
    ("Cell.Cylinder", lambda n: Cell.Cylinder(segments=n - 2), (10_000, 20_000, 40_000, 80_000), "faces"),
    ("Wire.Circle", lambda n: Wire.Circle(sides=n), (100_000, 200_000, 400_000), "vertices"),
]


def main():
    print(f"{'shape':<14} {'count':>9} {'time (ms)':>10} {'per record (us)':>16} {'ratio':>7}")
    worst = 0.0
    for label, build, ladder, unit in CASES:
        previous = None
        for n in ladder:
            t = best_time(lambda: build(n))
            ratio = f"{t / previous:7.2f}" if previous else ""
            print(f"{label:<14} {n:>9} {t * 1e3:>10.2f} {t / n * 1e6:>16.3f} {ratio:>7}  {unit}")
            last_ratio = t / previous if previous else None
            previous = t
        worst = max(worst, last_ratio)
    verdict = "linear" if worst <= LIMIT else "NOT linear"
    print(f"worst last doubling: {worst:.2f} ({verdict}; limit {LIMIT})")


if __name__ == "__main__":
    main()
