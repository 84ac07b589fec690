"""Topology transforms and Show, against numpy and plotly measured in the same run.

- Topology.Translate and Topology.Rotate of a shell of 10,000 quads (10,201
  shared corners) against numpy's `points @ M.T` over the same corners as a
  (n, 4) array. Not like for like: the copy rebuilds every vertex, edge, wire,
  face and the shell in the store, numpy only multiplies. Target: within 20x
  of the bare product.
- Topology.Show of a sphere cell of 2,000 faces: the time of gathering the
  geometry (Show against a stand-in plotly whose calls do nothing: gathering,
  markers and the argument lists) against the whole Show with the real plotly
  building its figure (the final `show` replaced by a no-op). Target:
  gathering under 10% of the total.

numpy runs on one thread (OPENBLAS_NUM_THREADS=1 unless set), as the copy does.

Run with the built module on the path and the packages of bench/requirements.txt:
    PYTHONPATH=build/<dir>/python python bench/topology_bench.py
"""
import math
import os
import sys
import timeit
import types

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np  # noqa: E402
import plotly.graph_objects as go

import vornalith_fast as vf
from vornalith_fast import Cell, Face, Shell, Topology, Vertex

GRID = 100  # quads per side of the shell
SHOW_U, SHOW_V = 50, 40  # sphere segments: 2,000 faces


def best_time(run, repeats):
    return min(timeit.repeat(run, number=1, repeat=repeats))


def grid_shell(n):
    """n x n quads over shared corners on a gently curved sheet."""
    corners = [[Vertex.ByCoordinates(i, j, 0.01 * math.sin(i) * math.cos(j)) for j in range(n + 1)]
               for i in range(n + 1)]
    faces = [Face.ByVertices([corners[i][j], corners[i + 1][j], corners[i + 1][j + 1], corners[i][j + 1]])
             for i in range(n) for j in range(n)]
    return Shell.ByFaces(faces), np.array([[*v.Coordinates(), 1.0] for row in corners for v in row])


def rotation_matrix(axis, degrees):
    n = np.asarray(axis, dtype=float) / np.linalg.norm(axis)
    t = math.radians(degrees)
    k = np.array([[0, -n[2], n[1]], [n[2], 0, -n[0]], [-n[1], n[0], 0]])
    m = np.eye(4)
    m[:3, :3] = np.eye(3) + math.sin(t) * k + (1 - math.cos(t)) * (k @ k)
    return m


def ratio_line(label, ours, theirs, theirs_label, target):
    print(f"{label:<36} {ours * 1e3:9.2f} ms   {theirs_label:<28} {theirs * 1e3:9.3f} ms   "
          f"ratio {ours / theirs:7.1f}x ({target})")


def transforms():
    vf.clear_store()
    shell, points = grid_shell(GRID)
    print(f"shell of {len(shell.Faces())} faces, {len(points)} corners")
    translation = np.eye(4)
    translation[:3, 3] = (1.0, 2.0, 3.0)
    rotation = rotation_matrix((1, 1, 1), 30)
    numpy_translate = best_time(lambda: points @ translation.T, 50)
    numpy_rotate = best_time(lambda: points @ rotation.T, 50)
    ours_translate = best_time(lambda: Topology.Translate(shell, 1.0, 2.0, 3.0), 7)
    ours_rotate = best_time(lambda: Topology.Rotate(shell, None, [1, 1, 1], 30.0), 7)
    ratio_line("Topology.Translate (10^4-face shell)", ours_translate, numpy_translate, "numpy points @ M.T",
               "target <= 20x")
    ratio_line("Topology.Rotate (10^4-face shell)", ours_rotate, numpy_rotate, "numpy points @ M.T",
               "target <= 20x")


def stand_in_plotly():
    module = types.ModuleType("plotly.graph_objects")

    class Figure:
        def add_trace(self, trace):
            pass

        def update_layout(self, **kwargs):
            pass

        def show(self, **kwargs):
            pass

    module.Figure = Figure
    module.Mesh3d = module.Scatter3d = lambda **kwargs: None
    return module


def show():
    vf.clear_store()
    sphere = Cell.Sphere(radius=5.0, u_segments=SHOW_U, v_segments=SHOW_V)
    print(f"sphere cell of {len(sphere.Faces())} faces")
    real = sys.modules["plotly.graph_objects"]
    sys.modules["plotly.graph_objects"] = stand_in_plotly()
    try:
        gathering = best_time(lambda: Topology.Show(sphere), 5)
    finally:
        sys.modules["plotly.graph_objects"] = real
    original_show = go.Figure.show
    go.Figure.show = lambda self, **kwargs: None
    try:
        total = best_time(lambda: Topology.Show(sphere), 2)
    finally:
        go.Figure.show = original_show
    print(f"{'Topology.Show (2,000-face cell)':<36} gathering {gathering * 1e3:8.2f} ms, plotly's figure "
          f"{(total - gathering) * 1e3:9.1f} ms: gathering {100 * gathering / total:5.2f}% of Show (target < 10%)")


if __name__ == "__main__":
    print(f"load average: {open('/proc/loadavg').read().split()[:3]}" if os.path.exists("/proc/loadavg") else "")
    transforms()
    show()
