"""Per-call cost of creating a vertex and reading X(), against complex() and a
float attribute read, measured in the same run. Prints the ratios."""
import timeit

import vornalith_fast as vf
from vornalith_fast import Vertex


def per_call(stmt, setup_globals, number=200_000, repeat=7):
    t = timeit.Timer(stmt, globals=setup_globals)
    return min(t.repeat(repeat=repeat, number=number)) / number


def main():
    vf.clear_store()
    g = {"Vertex": Vertex, "v": Vertex.ByCoordinates(1.0, 2.0, 3.0), "f": 1.0}
    create = per_call("Vertex.ByCoordinates(1.0, 2.0, 3.0)", g)
    vf.clear_store()
    g["v"] = Vertex.ByCoordinates(1.0, 2.0, 3.0)
    baseline_create = per_call("complex(1.0, 2.0)", g)
    read = per_call("v.X()", g)
    baseline_read = per_call("f.real", g)
    print(f"Vertex.ByCoordinates(1.0, 2.0, 3.0): {create * 1e9:7.1f} ns   complex(1.0, 2.0): "
          f"{baseline_create * 1e9:6.1f} ns   ratio {create / baseline_create:.2f} (target <= 2.0)")
    print(f"Vertex.X():                          {read * 1e9:7.1f} ns   (1.0).real:        "
          f"{baseline_read * 1e9:6.1f} ns   ratio {read / baseline_read:.2f} (target <= 1.5)")
    vf.clear_store()


if __name__ == "__main__":
    main()
