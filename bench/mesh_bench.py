"""Meshing speed against trimesh and numpy, measured in the same run.

- A sphere cell of about 200,000 triangles: Mesh.ByCell + ToOBJ and
  Mesh.ByCell + ToSTL against trimesh's OBJ and ASCII STL export of the same
  triangles (target: at least 3x faster).
- Mesh.Area of that mesh against numpy's vectorised triangle-area sum
  (target: within 2x of numpy).
- Triangulation (Mesh.ByFace) of a 20,000-corner convex polygon (target: under
  1 s; it runs on the calling thread), of a 2,000-corner star and, for scale,
  of a 100,000-corner convex polygon.

Run with the built module on the path and the packages of bench/requirements.txt:
    PYTHONPATH=build/<dir>/python python bench/mesh_bench.py
"""
import math
import time

import numpy as np
import trimesh

import vornalith_fast as vf
from vornalith_fast import Cell, Face, Mesh, Vertex

REPEATS = 5


def best_time(run, repeats=REPEATS):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return best


def trimesh_of(obj_text):
    """The same vertices, normals and triangles, read back from OBJ text."""
    verts, normals, faces = [], [], []
    for line in obj_text.splitlines():
        if line.startswith("v "):
            verts.append([float(x) for x in line.split()[1:]])
        elif line.startswith("vn "):
            normals.append([float(x) for x in line.split()[1:]])
        elif line.startswith("f "):
            faces.append([int(c.split("/")[0]) - 1 for c in line.split()[1:]])
    return trimesh.Trimesh(vertices=np.array(verts), faces=np.array(faces), vertex_normals=np.array(normals),
                           process=False)


def polygon_face(radii, n):
    return Face.ByVertices([Vertex.ByCoordinates(radii(i) * math.cos(2 * math.pi * i / n),
                                                 radii(i) * math.sin(2 * math.pi * i / n), 0.0)
                            for i in range(n)])


def ratio_line(label, ours, theirs, theirs_label, target):
    print(f"{label:<34} {ours * 1e3:9.1f} ms   {theirs_label:<30} {theirs * 1e3:9.1f} ms   "
          f"speed-up {theirs / ours:5.2f}x ({target})")


def main():
    vf.clear_store()
    sphere = Cell.Sphere(u_segments=400, v_segments=250)
    mesh = Mesh.ByCell(sphere)
    print(f"sphere cell: {mesh!r}")

    tm = trimesh_of(mesh.ToOBJ())  # normals given: only the export is timed
    obj_ours = best_time(lambda: Mesh.ByCell(sphere).ToOBJ())
    obj_theirs = best_time(lambda: trimesh.exchange.obj.export_obj(tm, include_normals=True))
    stl_ours = best_time(lambda: Mesh.ByCell(sphere).ToSTL())
    stl_theirs = best_time(lambda: trimesh.exchange.stl.export_stl_ascii(tm))
    ratio_line("Mesh.ByCell + ToOBJ", obj_ours, obj_theirs, "trimesh export_obj", "target >= 3x")
    ratio_line("Mesh.ByCell + ToSTL", stl_ours, stl_theirs, "trimesh export_stl_ascii", "target >= 3x")

    verts, faces = tm.vertices.view(np.ndarray), tm.faces.view(np.ndarray)

    def numpy_area():
        t = verts[faces]
        return 0.5 * np.linalg.norm(np.cross(t[:, 1] - t[:, 0], t[:, 2] - t[:, 0]), axis=1).sum()

    assert abs(mesh.Area() - numpy_area()) < 1e-9 * numpy_area()
    area_ours = best_time(mesh.Area, 20)
    area_numpy = best_time(numpy_area, 20)
    print(f"{'Mesh.Area':<34} {area_ours * 1e3:9.2f} ms   {'numpy triangle-area sum':<30} "
          f"{area_numpy * 1e3:9.2f} ms   ratio ours/numpy {area_ours / area_numpy:5.2f} (target <= 2)")

    for label, n, radii, target in [
        ("convex 20,000-gon", 20_000, lambda i: 1.0, "target < 1 s"),
        ("star of 2,000 corners", 2_000, lambda i: 1.0 if i % 2 == 0 else 0.4, ""),
        ("convex 100,000-gon", 100_000, lambda i: 1.0, "must finish"),
    ]:
        vf.clear_store()
        face = polygon_face(radii, n)
        made = Mesh.ByFace(face)
        assert made.NumTriangles() == n - 2
        seconds = best_time(lambda: Mesh.ByFace(face), 3)
        print(f"{'Mesh.ByFace ' + label:<34} {seconds * 1e3:9.1f} ms   {target}")
    vf.clear_store()


if __name__ == "__main__":
    main()
