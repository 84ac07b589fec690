"""Per-call cost of Vector.Dot, Vector.Cross and Vector.Add on lists of three
floats against numpy on 3-element arrays and plain Python arithmetic on lists,
and of Matrix.Multiply on nested lists against numpy's @ on 4x4 arrays, all
measured in the same run. Prints the costs and the ratios (target: at most the
numpy call's cost, ratio <= 1.0)."""
import os
import timeit

import numpy as np

from vornalith_fast import Matrix, Vector


def per_call(stmt, g, number=200_000, repeat=7):
    t = timeit.Timer(stmt, globals=g)
    return min(t.repeat(repeat=repeat, number=number)) / number


def main():
    a, b = [1.5, -2.25, 3.0], [0.5, 4.0, -1.25]
    m = [[1.0, 2.0, 3.0, 4.0], [0.5, 0.0, -1.0, 2.0], [3.0, 1.0, 0.0, -2.0], [0.0, 0.0, 0.0, 1.0]]
    g = {"Vector": Vector, "Matrix": Matrix, "np": np, "a": a, "b": b, "m": m,
         "na": np.array(a), "nb": np.array(b), "nm": np.array(m)}
    cases = [
        ("Vector.Dot", "Vector.Dot(a, b)", "np.dot(na, nb)", "a[0] * b[0] + a[1] * b[1] + a[2] * b[2]"),
        ("Vector.Cross", "Vector.Cross(a, b)", "np.cross(na, nb)",
         "[a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]"),
        ("Vector.Add", "Vector.Add(a, b)", "np.add(na, nb)", "[x + y for x, y in zip(a, b)]"),
        ("Matrix.Multiply", "Matrix.Multiply(m, m)", "nm @ nm",
         "[[sum(m[i][k] * m[k][j] for k in range(4)) for j in range(4)] for i in range(4)]"),
    ]
    print(f"numpy {np.__version__}; OPENBLAS_CORETYPE={os.environ.get('OPENBLAS_CORETYPE', '(unset)')}")
    print(f"{'method':16} {'ours':>9} {'numpy':>9} {'python':>9}   ours/numpy  ours/python")
    for name, ours, numpy_stmt, python_stmt in cases:
        number = 20_000 if name == "Matrix.Multiply" else 200_000
        t_ours = per_call(ours, g, number)
        t_numpy = per_call(numpy_stmt, g, number)
        t_python = per_call(python_stmt, g, number)
        print(f"{name:16} {t_ours * 1e9:7.1f}ns {t_numpy * 1e9:7.1f}ns {t_python * 1e9:7.1f}ns   "
              f"{t_ours / t_numpy:10.2f}  {t_ours / t_python:11.2f}")


if __name__ == "__main__":
    main()
