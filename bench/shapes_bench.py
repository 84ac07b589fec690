"""Shape construction speed: cost per record and how it grows with the count.

Each shape is built at a ladder of doubling counts, best of REPEATS runs each.
Construction must be linear in the records it makes: doubling the count may at
most 2.2x the time. Single doublings are noisy on a shared machine, so the
verdict takes the mean doubling ratio over the whole ladder,
(t_last / t_first) ** (1 / doublings). The per-record cost is lowest while the
store still fits in the processor caches.
Run with the built module on the path:
    PYTHONPATH=build/<dir>/python python bench/shapes_bench.py
"""
import time

import vornalith_fast as vf
from vornalith_fast import Cell, Wire

REPEATS = 7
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
        times = []
        for n in ladder:
            t = best_time(lambda: build(n))
            ratio = f"{t / times[-1]:7.2f}" if times else ""
            print(f"{label:<14} {n:>9} {t * 1e3:>10.2f} {t / n * 1e6:>16.3f} {ratio:>7}  {unit}")
            times.append(t)
        mean = (times[-1] / times[0]) ** (1 / (len(times) - 1))
        worst = max(worst, mean)
        print(f"{label:<14} mean doubling ratio {mean:.2f}")
    verdict = "linear" if worst <= LIMIT else "NOT linear"
    print(f"worst mean doubling ratio: {worst:.2f} ({verdict}; limit {LIMIT})")


if __name__ == "__main__":
    main()
