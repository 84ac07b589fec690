"""Timing shared by the benchmark scripts (run as `python bench/<name>.py`,
so this folder is on the import path)."""
import time


def best_time(run, repeats):
    """The shortest of `repeats` runs of `run()`, and the last run's result."""
    best, result = float("inf"), None
    for _ in range(repeats):
        start = time.perf_counter()
        result = run()
        best = min(best, time.perf_counter() - start)
    return best, result
