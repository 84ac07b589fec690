"""The Mesh class: meshes of faces and cells, their measures and their OBJ and STL text."""
import math
import multiprocessing

import pytest

import vornalith_fast as vf
from vornalith_fast import Cell, Face, Mesh, Vertex, Wire

needs_faces = pytest.mark.skipif(not hasattr(Face, "ByVertices"), reason="Face constructors not built yet")
needs_cells = pytest.mark.skipif(not (hasattr(Cell, "ByFaces") and hasattr(Face, "ByVertices")),
                                 reason="Face and Cell constructors not built yet")


def face(points, holes=()):
    if not holes:
        return Face.ByVertices([Vertex.ByCoordinates(*p) for p in points])
    rings = [Wire.ByVertices([Vertex.ByCoordinates(*p) for p in ring]) for ring in (points, *holes)]
    return Face.ByExternalInternalBoundaries(rings[0], rings[1:])


BOX_RINGS = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (3, 7, 6, 2), (0, 4, 7, 3), (1, 2, 6, 5)]
BOX_CORNERS = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]


def unit_box(inward=False):
    """A unit box cell from six faces over shared corners, wound outward (or all inward)."""
    corners = [Vertex.ByCoordinates(*p) for p in BOX_CORNERS]
    faces = []
    for ring in BOX_RINGS:
        ring = ring[::-1] if inward else ring
        faces.append(Face.ByVertices([corners[i] for i in ring]))
    return Cell.ByFaces(faces)


SQUARE_OBJ = ("v 0 1 0\nv 0 0 0\nv 1 0 0\nv 1 1 0\n" + "vn 0 0 1\n" * 4 +
              "f 1//1 2//2 3//3\nf 3//3 4//4 1//1\n")

BOX_OBJ = (
    "v 1 0 0\nv 0 0 0\nv 0 1 0\nv 1 1 0\n"
    "v 0 1 1\nv 0 0 1\nv 1 0 1\nv 1 1 1\n"
    "v 0 0 1\nv 0 0 0\nv 1 0 0\nv 1 0 1\n"
    "v 1 1 0\nv 0 1 0\nv 0 1 1\nv 1 1 1\n"
    "v 0 1 0\nv 0 0 0\nv 0 0 1\nv 0 1 1\n"
    "v 1 0 1\nv 1 0 0\nv 1 1 0\nv 1 1 1\n"
    + "vn 0 0 -1\n" * 4 + "vn 0 0 1\n" * 4 + "vn 0 -1 0\n" * 4
    + "vn 0 1 0\n" * 4 + "vn -1 0 0\n" * 4 + "vn 1 0 0\n" * 4
    + "".join(f"f {b + 1}//{b + 1} {b + 2}//{b + 2} {b + 3}//{b + 3}\n"
              f"f {b + 3}//{b + 3} {b + 4}//{b + 4} {b + 1}//{b + 1}\n" for b in range(0, 24, 4)))

# (facet normal, three corners) per triangle; the signed zeros come from the cross products.
BOX_FACETS = [
    ("0 0 -1", "1 0 0", "0 0 0", "0 1 0"), ("0 0 -1", "0 1 0", "1 1 0", "1 0 0"),
    ("0 0 1", "0 1 1", "0 0 1", "1 0 1"), ("0 -0 1", "1 0 1", "1 1 1", "0 1 1"),
    ("0 -1 0", "0 0 1", "0 0 0", "1 0 0"), ("0 -1 0", "1 0 0", "1 0 1", "0 0 1"),
    ("0 1 0", "1 1 0", "0 1 0", "0 1 1"), ("-0 1 0", "0 1 1", "1 1 1", "1 1 0"),
    ("-1 0 0", "0 1 0", "0 0 0", "0 0 1"), ("-1 0 0", "0 0 1", "0 1 1", "0 1 0"),
    ("1 0 0", "1 0 1", "1 0 0", "1 1 0"), ("1 0 -0", "1 1 0", "1 1 1", "1 0 1"),
]
BOX_STL = ("solid mesh\n" + "".join(
    f"facet normal {n}\n  outer loop\n    vertex {a}\n    vertex {b}\n    vertex {c}\n  endloop\nendfacet\n"
    for n, a, b, c in BOX_FACETS) + "endsolid mesh\n")


@needs_faces
def test_square_face(fresh):
    m = Mesh.ByFace(face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]))
    assert (m.NumVertices(), m.NumTriangles(), m.Area()) == (4, 2, 1.0)
    assert m.ToOBJ() == SQUARE_OBJ
    assert repr(m) == "Mesh(vertices=4, triangles=2)"
    assert m.ToSTL().startswith("solid mesh\nfacet normal 0 0 1\n  outer loop\n    vertex 0 1 0\n")


@needs_cells
def test_unit_box_texts_byte_for_byte(fresh):
    m = Mesh.ByCell(unit_box())
    assert (m.NumVertices(), m.NumTriangles(), m.Area()) == (24, 12, 6.0)
    assert m.ToOBJ() == BOX_OBJ
    assert m.ToSTL() == BOX_STL
    assert repr(m) == "Mesh(vertices=24, triangles=12)"


def facets(stl):
    """(normal, corners) per facet of STL text."""
    lines = stl.splitlines()
    out = []
    for i, line in enumerate(lines):
        if line.startswith("facet normal "):
            normal = [float(x) for x in line.split()[2:]]
            corners = [[float(x) for x in lines[i + k].split()[1:]] for k in (2, 3, 4)]
            out.append((normal, corners))
    return out


def stl_volume(stl):
    total = 0.0
    for _, (a, b, c) in facets(stl):
        total += (a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2])
                  + a[2] * (b[0] * c[1] - b[1] * c[0])) / 6.0
    return total


def assert_outward(stl, centre):
    for normal, corners in facets(stl):
        mid = [sum(c[k] for c in corners) / 3 - centre[k] for k in range(3)]
        assert sum(n * d for n, d in zip(normal, mid)) > 0


@needs_cells
def test_cell_faces_are_written_outward(fresh):
    # All faces stored inward: both the STL facets and the OBJ winding face out.
    m = Mesh.ByCell(unit_box(inward=True))
    assert_outward(m.ToSTL(), (0.5, 0.5, 0.5))
    assert m.Area() == 6.0


@needs_cells
def test_cells_of_a_complex_share_a_face_and_both_mesh_outward(fresh):
    left = Cell.Box(0, 0, 0, 1, 1, 1)
    right = Cell.Box(1, 0, 0, 1, 1, 1)
    vf.CellComplex.ByCells([left, right])
    assert_outward(Mesh.ByCell(left).ToSTL(), (0.5, 0.5, 0.5))
    assert_outward(Mesh.ByCell(right).ToSTL(), (1.5, 0.5, 0.5))


@needs_cells
def test_box_and_sphere_constructors(fresh):
    box = Mesh.ByCell(Cell.Box(0, 0, 0, 2, 3, 4))
    assert (box.NumVertices(), box.NumTriangles()) == (24, 12)
    assert box.Area() == pytest.approx(2 * (6 + 8 + 12))
    if hasattr(Cell, "Sphere"):
        sphere = Mesh.ByCell(Cell.Sphere())
        assert sphere.NumTriangles() > 0
        assert_outward(sphere.ToSTL(), (0.0, 0.0, 0.0))


@needs_cells
@pytest.mark.skipif(not hasattr(vf.Topology, "Difference"), reason="Booleans not built yet")
def test_cell_with_a_cut_meshes_to_its_own_area(fresh):
    # The cut leaves a front face whose outline runs along a slit there and back.
    body = Cell.Box(0.0, 0.0, 0.0, 6.0, 4.0, 3.0)
    cut = vf.Topology.Difference(body, Cell.Box(2.4, -0.5, 1.0, 1.2, 1.0, 1.0))
    m = Mesh.ByCell(cut)
    assert m.Area() == pytest.approx(cut.Area(mantissa=None), rel=1e-12)
    # Wound outward: the facets enclose the cell's volume with a positive sign.
    assert stl_volume(m.ToSTL()) == pytest.approx(cut.Volume(mantissa=None), rel=1e-12)


@needs_faces
@pytest.mark.parametrize("points", [
    [(0, 0, 0), (1, 0, 0), (2, 0, 0), (3, 0, 0)],        # collinear: no normal
    [(0, 0, 0), (1, 0, 0)],                              # too few corners
])
def test_faces_without_triangles_give_an_empty_mesh(fresh, points):
    m = Mesh.ByFace(face(points))
    assert (m.NumVertices(), m.NumTriangles()) == (0, 0)
    assert m.Area() == 0.0 and math.copysign(1.0, m.Area()) == -1.0
    assert m.ToOBJ() == ""
    assert m.ToSTL() == "solid mesh\nendsolid mesh\n"
    assert repr(m) == "Mesh(vertices=0, triangles=0)"


@needs_faces
def test_holes_are_left_open(fresh):
    outer = [(0, 0, 0), (4, 0, 0), (4, 4, 0), (0, 4, 0)]
    hole = [(1, 1, 0), (1, 3, 0), (3, 3, 0), (3, 1, 0)]
    m = Mesh.ByFace(face(outer, [hole]))
    assert m.Area() == pytest.approx(12.0, abs=1e-12)
    assert (m.NumVertices(), m.NumTriangles()) == (8, 8)


@needs_faces
def test_collinear_runs_and_repeated_points_are_fully_triangulated(fresh):
    # Corners along every side, and one corner given twice at the same place.
    pts = [(0, 0, 0), (1, 0, 0), (2, 0, 0), (3, 0, 0), (3, 1, 0), (3, 2, 0), (2, 2, 0),
           (1, 2, 0), (0, 2, 0), (0, 2, 0), (0, 1, 0)]
    m = Mesh.ByFace(face(pts))
    assert m.NumTriangles() == len(pts) - 2
    assert m.Area() == pytest.approx(6.0, abs=1e-12)


@needs_faces
def test_mesh_is_a_copy_that_outlives_the_store(fresh):
    f = face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
    a, b = Mesh.ByFace(f), Mesh.ByFace(f)
    assert a is not b and a.ToOBJ() == b.ToOBJ()
    vf.clear_store()
    assert a.ToOBJ() == SQUARE_OBJ
    with pytest.raises(ValueError):
        Mesh.ByFace(f)  # stale after clear_store


@pytest.mark.parametrize("call, text", [
    (lambda: Mesh.ByFace(1), "argument 'face'"),
    (lambda: Mesh.ByFace(Vertex.ByCoordinates()), "argument 'face'"),
    (lambda: Mesh.ByCell(Vertex.ByCoordinates()), "argument 'cell'"),
    (lambda: Mesh.ByFace(), "face"),
    (lambda: Mesh(), "No constructor defined for Mesh"),
])
def test_argument_errors(fresh, call, text):
    with pytest.raises(TypeError, match=text):
        call()


def test_method_table_and_docs():
    assert Mesh.__doc__ == "Mesh generation"
    assert Mesh.ByFace.__doc__ == "Create mesh from a face"
    assert Mesh.Area.__doc__.startswith("Get the area\n")
    assert "crosses itself" in Mesh.Area.__doc__
    assert Mesh.ToOBJ.__text_signature__ == "($self)"


def grid_mesh(n):
    """A face of n x n unit squares along a zig-zag outline: 2 n - 2 + 2 n triangles."""
    pts = [(i, 0, 0) for i in range(n + 1)] + [(n - i, 1 + (i % 2) * 0.5, 0) for i in range(n + 1)]
    return Mesh.ByFace(face(pts))


def mesh_in_child():
    m = grid_mesh(200)
    return m.NumTriangles(), m.Area(), len(m.ToSTL())


@needs_faces
@pytest.mark.filterwarnings("ignore:This process .* is multi-threaded:DeprecationWarning")
def test_forked_child_meshes_after_the_parent_used_the_pool(fresh):
    parent = grid_mesh(200)
    expected = (parent.NumTriangles(), parent.Area(), len(parent.ToSTL()))  # Area ran on the pool
    ctx = multiprocessing.get_context("fork")
    with ctx.Pool(2) as pool:
        results = [pool.apply_async(mesh_in_child) for _ in range(2)]
        for r in results:
            count, area, size = r.get(timeout=120)
            assert count == expected[0] and size == expected[2]
            assert area == pytest.approx(expected[1], rel=1e-12)
