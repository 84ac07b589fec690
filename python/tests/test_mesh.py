"""The Mesh class: meshes of faces and cells, their measures and their OBJ and STL text."""
import math
import multiprocessing
import os
import random
import re

import pytest

import vornalith_fast as vf
from vornalith_fast import Cell, Face, Mesh, Vertex, Wire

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


def test_square_face(fresh):
    m = Mesh.ByFace(face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]))
    assert (m.NumVertices(), m.NumTriangles(), m.Area()) == (4, 2, 1.0)
    assert m.ToOBJ() == SQUARE_OBJ
    assert repr(m) == "Mesh(vertices=4, triangles=2)"
    assert m.ToSTL().startswith("solid mesh\nfacet normal 0 0 1\n  outer loop\n    vertex 0 1 0\n")


NUMBER = r"-?(?:\d+(?:\.\d*)?|\.\d+)(?:e[-+]?\d+)?"
OBJ_LINE = re.compile(rf"v {NUMBER} {NUMBER} {NUMBER}|vn {NUMBER} {NUMBER} {NUMBER}|f (\d+)//\1 (\d+)//\2 (\d+)//\3")
STL_FACET = re.compile(rf"facet normal {NUMBER} {NUMBER} {NUMBER}\n  outer loop\n"
                       rf"(?:    vertex {NUMBER} {NUMBER} {NUMBER}\n){{3}}  endloop\nendfacet\n")


def turned(corners):
    """A triangle's corners turned to start at the least one: the same triangle,
    wound the same way, whatever corner it was written from."""
    k = corners.index(min(corners))
    return tuple(corners[k:] + corners[:k])


def obj_triangles(obj):
    """The triangles of OBJ text (with normals) as a sorted list of turned
    corner triples, each corner its point and its normal."""
    lines = obj.splitlines()
    assert all(OBJ_LINE.fullmatch(line) for line in lines), obj
    points = [tuple(float(x) for x in line.split()[1:]) for line in lines if line.startswith("v ")]
    normals = [tuple(float(x) for x in line.split()[1:]) for line in lines if line.startswith("vn ")]
    assert len(points) == len(normals)
    faces = [[int(corner.split("//")[0]) - 1 for corner in line.split()[1:]] for line in lines if line[0] == "f"]
    return sorted(turned([(points[i], normals[i]) for i in face]) for face in faces)


def stl_triangles(stl):
    """The facets of STL text as a sorted list of (normal, turned corners)."""
    assert stl.startswith("solid mesh\n") and stl.endswith("endsolid mesh\n")
    body = stl[len("solid mesh\n"):-len("endsolid mesh\n")]
    assert STL_FACET.sub("", body) == "", stl
    return sorted((tuple(n), turned([tuple(c) for c in corners])) for n, corners in facets(stl))


def test_unit_box_texts_hold_its_triangles(fresh):
    # The same triangles, wound the same way, in the same text format; the
    # order in which the faces are cut into triangles is free.
    m = Mesh.ByCell(unit_box())
    assert (m.NumVertices(), m.NumTriangles(), m.Area()) == (24, 12, 6.0)
    assert obj_triangles(m.ToOBJ()) == obj_triangles(BOX_OBJ)
    assert stl_triangles(m.ToSTL()) == stl_triangles(BOX_STL)
    for normal, (a, b, c) in facets(m.ToSTL()):
        cross = [(b[1] - a[1]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[1] - a[1]),
                 (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]),
                 (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])]
        assert normal == pytest.approx([x / math.hypot(*cross) for x in cross])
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


def test_cell_faces_are_written_outward(fresh):
    # All faces stored inward: both the STL facets and the OBJ winding face out.
    m = Mesh.ByCell(unit_box(inward=True))
    assert_outward(m.ToSTL(), (0.5, 0.5, 0.5))
    assert m.Area() == 6.0


def test_cells_of_a_complex_share_a_face_and_both_mesh_outward(fresh):
    left = Cell.Box(0, 0, 0, 1, 1, 1)
    right = Cell.Box(1, 0, 0, 1, 1, 1)
    vf.CellComplex.ByCells([left, right])
    assert_outward(Mesh.ByCell(left).ToSTL(), (0.5, 0.5, 0.5))
    assert_outward(Mesh.ByCell(right).ToSTL(), (1.5, 0.5, 0.5))


def test_box_and_sphere_constructors(fresh):
    box = Mesh.ByCell(Cell.Box(0, 0, 0, 2, 3, 4))
    assert (box.NumVertices(), box.NumTriangles()) == (24, 12)
    assert box.Area() == pytest.approx(2 * (6 + 8 + 12))
    sphere = Mesh.ByCell(Cell.Sphere())
    # 16 triangles at each pole and 6 bands of 16 quads, two triangles each;
    # every face keeps its own corners.
    assert (sphere.NumVertices(), sphere.NumTriangles()) == (2 * 16 * 3 + 6 * 16 * 4, 2 * 16 + 6 * 16 * 2)
    # Band by band between the rings at polar angles k pi / 8: 16 isosceles
    # trapezoids (triangles at the poles) of parallel sides 2 s sin(pi / 16),
    # and the pyramids they make with the centre.
    area = volume = 0.0
    half = math.pi / 16
    for k in range(8):
        (s0, z0), (s1, z1) = [(math.sin(i * math.pi / 8), -math.cos(i * math.pi / 8)) for i in (k, k + 1)]
        mean_side = (s0 + s1) * math.sin(half)
        area += 16 * mean_side * math.hypot((s1 - s0) * math.cos(half), z1 - z0)
        volume += 16 * mean_side * math.cos(half) * abs(s0 * z1 - s1 * z0) / 3
    assert sphere.Area() == pytest.approx(area, rel=1e-13)
    assert stl_volume(sphere.ToSTL()) == pytest.approx(volume, rel=1e-12)
    assert_outward(sphere.ToSTL(), (0.0, 0.0, 0.0))


def test_cell_with_a_cut_meshes_to_its_own_area(fresh):
    # The cut leaves a front face whose outline runs along a slit there and back.
    body = Cell.Box(0.0, 0.0, 0.0, 6.0, 4.0, 3.0)
    cut = vf.Topology.Difference(body, Cell.Box(2.4, -0.5, 1.0, 1.2, 1.0, 1.0))
    m = Mesh.ByCell(cut)
    assert m.Area() == pytest.approx(cut.Area(mantissa=None), rel=1e-12)
    # Wound outward: the facets enclose the cell's volume with a positive sign.
    assert stl_volume(m.ToSTL()) == pytest.approx(cut.Volume(mantissa=None), rel=1e-12)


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


CORNER = [(0, 0, 0), (1, 0, 0), (1, 1, 0)]
STRAIGHT = [(0, 0, 0), (1, 0, 0), (2, 0, 0)]


@pytest.mark.parametrize("points, walk, triangles", [
    (CORNER, [0, 1, 2], 1),          # a triangle
    (STRAIGHT, [0, 1, 2], 1),        # a straight triangle still gives its one triangle
    (CORNER, [0, 1, 2, 1], 0),       # out to a corner and back: encloses nothing
    (STRAIGHT, [0, 1, 2, 1], 0),     # along a line and back
    (CORNER, [0, 1, 2, 0], 1),       # closed back onto its start: the triangle
    (CORNER, [0, 1, 0, 2, 1], 1),    # back along a side, then round the other way
], ids=["triangle", "straight triangle", "out and back", "straight out and back", "closed twice",
        "back then round"])
def test_three_corner_faces_mesh_to_their_area(fresh, points, walk, triangles):
    # The ring passes the same vertex objects again, so the face has three distinct corners.
    corners = [Vertex.ByCoordinates(*p) for p in points]
    f = Face.ByVertices([corners[i] for i in walk])
    m = Mesh.ByFace(f)
    assert m.Area() == f.Area(mantissa=None)
    assert m.NumTriangles() == len(f.Triangulate()) == triangles
    if triangles == 0:
        assert (m.NumVertices(), m.ToOBJ()) == (0, "")
    elif f.Normal() is not None:
        # Wound along the face's normal, whichever way round the ring first meets its corners.
        normals = [tuple(map(float, line.split()[1:])) for line in m.ToOBJ().splitlines() if line.startswith("vn ")]
        assert all(sum(a * b for a, b in zip(n, f.Normal())) > 0 for n in normals)


def test_holes_are_left_open(fresh):
    outer = [(0, 0, 0), (4, 0, 0), (4, 4, 0), (0, 4, 0)]
    hole = [(1, 1, 0), (1, 3, 0), (3, 3, 0), (3, 1, 0)]
    m = Mesh.ByFace(face(outer, [hole]))
    assert m.Area() == pytest.approx(12.0, abs=1e-12)
    assert (m.NumVertices(), m.NumTriangles()) == (8, 8)


def test_collinear_runs_and_repeated_points_are_fully_triangulated(fresh):
    # Corners along every side, and one corner given twice at the same place.
    pts = [(0, 0, 0), (1, 0, 0), (2, 0, 0), (3, 0, 0), (3, 1, 0), (3, 2, 0), (2, 2, 0),
           (1, 2, 0), (0, 2, 0), (0, 2, 0), (0, 1, 0)]
    m = Mesh.ByFace(face(pts))
    assert m.NumTriangles() == len(pts) - 2
    assert m.Area() == pytest.approx(6.0, abs=1e-12)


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


# ---- faces with holes, straight corners, hostile rings ------------------------------------

# A bigger randomized sweep: VF_TRIANGULATION_SWEEP=<factor>.
SWEEP = int(os.environ.get("VF_TRIANGULATION_SWEEP", "1"))


def random_star(rng, cx, cy, radius, n):
    """A simple polygon: corners at sorted random angles, radii between 0.4 and 1 of `radius`."""
    angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(n))
    return [(cx + radius * rng.uniform(0.4, 1.0) * math.cos(a), cy + radius * rng.uniform(0.4, 1.0) * math.sin(a))
            for a in angles]


def random_holed_polygon(rng):
    """An outline with 1-4 holes that lie inside it apart from each other, each
    ring in either orientation and the holes in random order; None when the
    draw gives no valid polygon."""
    from shapely.geometry import Polygon
    outer = random_star(rng, 0, 0, 1.0, rng.randint(3, 12))
    outline = Polygon(outer)
    if not outline.is_valid:
        return None
    holes, want = [], rng.randint(1, 4)
    for _ in range(200):
        if len(holes) == want:
            break
        h = random_star(rng, rng.uniform(-0.8, 0.8), rng.uniform(-0.8, 0.8), rng.uniform(0.05, 0.3),
                        rng.randint(3, 7))
        hole = Polygon(h)
        if hole.is_valid and outline.contains(hole.buffer(1e-3)) and \
                not any(Polygon(o).buffer(1e-3).intersects(hole) for o in holes):
            holes.append(h)
    if len(holes) < want:
        return None
    rings = [r[::-1] if rng.random() < 0.5 else r for r in [outer, *holes]]
    holes = rings[1:]
    rng.shuffle(holes)
    return rings[0], holes


def holed_polygons(seed, count):
    """`count` seeded draws of random_holed_polygon that gave a polygon."""
    rng = random.Random(seed)
    made = 0
    while made < count:
        drawn = random_holed_polygon(rng)
        if drawn is not None:
            made += 1
            yield drawn


def offset_face(outer, holes, off):
    """The face with every corner moved by (off, 0.7 off, 0.3 off)."""
    def wire(ring):
        return Wire.ByVertices([Vertex.ByCoordinates(x + off, y + 0.7 * off, 0.3 * off) for x, y in ring])
    return Face.ByExternalInternalBoundaries(wire(outer), [wire(h) for h in holes])


@pytest.mark.parametrize("off", [0.0, 1e5, 1e7])
def test_faces_with_holes_triangulate_to_their_area(fresh, off):
    # n + 2h - 2 triangles whose areas sum to the polygon's: none lost, none folded over.
    from shapely.geometry import Polygon
    for outer, holes in holed_polygons(27, 40 * SWEEP):
        f = offset_face(outer, holes, off)
        corners = len(outer) + sum(len(h) for h in holes)
        assert len(f.Triangulate()) == corners + 2 * len(holes) - 2
        expected = Polygon(outer, holes).area
        assert Mesh.ByFace(f).Area() == pytest.approx(expected, rel=1e-9 + 1e-15 * off)


def exact_area(rings):
    """The area of an outline less its holes, exactly, from (x, y) corners as given."""
    from fractions import Fraction

    def shoelace(ring):
        return abs(sum(Fraction(x1) * Fraction(y2) - Fraction(x2) * Fraction(y1)
                       for (x1, y1), (x2, y2) in zip(ring, ring[1:] + ring[:1]))) / 2
    return shoelace(rings[0]) - sum(shoelace(h) for h in rings[1:])


def assert_meshes_to_its_area(f, rings, size, off):
    """n + 2h - 2 triangles whose areas add up to the face's, up to what the
    coordinates resolve: a few dozen units of rounding of the largest
    coordinate across the face (a corner that close to a line is straight)."""
    corners = sum(len(r) for r in rings)
    m = Mesh.ByFace(f)
    assert m.NumTriangles() == corners + 2 * (len(rings) - 1) - 2
    assert len(f.Triangulate()) == m.NumTriangles()
    resolved = 64 * 2.0 ** -52 * max(size, abs(off)) * size
    assert abs(m.Area() - exact_area(rings)) <= resolved + 1e-12 * exact_area(rings)


# A hole that small beside the face's long bridges once made every ear look
# blocked (a fixed fraction of each triangle counted as its side) and its
# ring's winding was read from products about a far point: the face then
# meshed to a few slivers.
@pytest.mark.parametrize("size", [1e-3, 1.0, 10.0, 1e6])
@pytest.mark.parametrize("off", [0.0, 1e4, 1e8])
def test_a_tiny_hole_leaves_the_rest_of_its_face(fresh, size, off):
    for k, (where, shape) in enumerate(
            [(w, s) for w in [(0.5, 0.5), (1e-3, 0.3), (0.9, 0.999)] for s in ("tri", "square", "cw")]):
        for rel in [10.0 ** -e for e in range(4, 18)]:
            h, (cx, cy) = size * rel, (where[0] * size, where[1] * size)
            hole = {"tri": [(cx, cy), (cx + h, cy), (cx, cy + h)],
                    "square": [(cx, cy), (cx + h, cy), (cx + h, cy + h), (cx, cy + h)],
                    "cw": [(cx, cy), (cx, cy + h), (cx + h, cy)]}[shape]
            rings = [[(off + x, off + y) for x, y in r]
                     for r in ([(0, 0), (size, 0), (size, size), (0, size)], hole)]
            wires = [Wire.ByVertices([Vertex.ByCoordinates(x, y, 0.3 * off) for x, y in r]) for r in rings]
            assert_meshes_to_its_area(Face.ByWires(wires), rings, size, off)


@pytest.mark.parametrize("off", [0.0, 1e4, 1e8])
def test_random_faces_with_tiny_holes_against_shapely(fresh, off):
    from shapely.geometry import Polygon
    rng = random.Random(33 + int(off))
    for _ in range(60 * SWEEP):
        size = 10.0 ** rng.uniform(-3, 6)
        outer = random_star(rng, 0.0, 0.0, size, rng.randint(3, 10))
        outline = Polygon(outer)
        if not outline.is_valid:
            continue
        holes = []
        for _ in range(rng.randint(1, 3)):
            spot = outline.representative_point() if not holes else None
            x, y = (spot.x, spot.y) if spot else (rng.uniform(-size, size), rng.uniform(-size, size))
            h = size * 10.0 ** rng.uniform(-16, -3)
            ring = random_star(rng, x, y, h, rng.randint(3, 5))
            hole = Polygon(ring)
            if hole.is_valid and outline.contains(hole.buffer(h)) and \
                    not any(Polygon(o).buffer(h).intersects(hole) for o in holes):
                holes.append(ring[::-1] if rng.random() < 0.5 else ring)
        if not holes:
            continue
        rings = [[(off + x, off + y) for x, y in r] for r in (outer, *holes)]
        wires = [Wire.ByVertices([Vertex.ByCoordinates(x, y, -off) for x, y in r]) for r in rings]
        f = Face.ByWires(wires)
        assert_meshes_to_its_area(f, rings, 2 * size, off)
        assert Mesh.ByFace(f).Area() == pytest.approx(Polygon(outer, holes).area,
                                                      rel=1e-9 + 64 * 2.0 ** -52 * abs(off) / size)


def test_a_bridge_may_start_where_an_earlier_bridge_ends(fresh):
    # The second hole's bridge reaches the first hole's bridge end, which the
    # ring passes twice: only one of the two passes opens towards it.
    outer = [(0.7, 0.5), (-0.4, 0.5), (-0.7, -0.4), (0.7, -0.2)]
    holes = [[(-0.1, -0.2), (-0.3, 0.0), (-0.1, 0.0)], [(0.4, 0.2), (0.3, 0.0), (0.4, 0.4)]]
    f = offset_face(outer, holes, 0.0)
    assert len(Face.Triangulate(f)) == 12
    assert Mesh.ByFace(f).Area() == pytest.approx(f.Area(mantissa=None), rel=1e-12) == pytest.approx(0.955)


def test_inverted_face_with_three_holes_keeps_its_area(fresh):
    outer = [(0, 0), (3, 0), (0, 2)]
    holes = [[(0.2, 0.2), (0.6, 0.2), (0.2, 0.6)], [(1.0, 0.2), (1.4, 0.2), (1.0, 0.5)],
             [(0.2, 1.0), (0.5, 1.0), (0.2, 1.3)]]
    f = offset_face(outer, holes, 0.0)
    inverted = f.Invert()
    for g in (f, inverted):
        assert len(g.Triangulate()) == 3 + 9 + 6 - 2
        assert Mesh.ByFace(g).Area() == pytest.approx(g.Area(mantissa=None), rel=1e-12)
    assert Mesh.ByFace(inverted).Area() == pytest.approx(3.0 - 0.08 - 0.06 - 0.045)


@pytest.mark.parametrize("off", [0.0, 1e5, 1e7])
def test_prisms_over_holed_faces_mesh_to_their_volume(fresh, off):
    from shapely.geometry import Polygon
    for outer, holes in holed_polygons(26, 8 * SWEEP):
        prism = Cell.Prism(offset_face(outer, holes, off), 0.5)
        expected = 0.5 * Polygon(outer, holes).area
        m = Mesh.ByCell(prism)
        assert abs(stl_volume_about(m.ToSTL(), (off, 0.7 * off, 0.3 * off))) == \
            pytest.approx(expected, rel=1e-9 + 1e-15 * off)
        assert_closed(m)


def stl_volume_about(stl, centre):
    """The signed volume enclosed by the STL facets, measured from `centre`."""
    total = 0.0
    for _, corners in facets(stl):
        a, b, c = ([p[k] - centre[k] for k in range(3)] for p in corners)
        total += (a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2])
                  + a[2] * (b[0] * c[1] - b[1] * c[0])) / 6.0
    return total


def welded(mesh):
    """Corners and triangles of the mesh with equal positions made one vertex."""
    index, tris = {}, []
    lines = mesh.ToOBJ().splitlines()
    positions = [tuple(float(x) for x in line.split()[1:]) for line in lines if line.startswith("v ")]
    ids = [index.setdefault(p, len(index)) for p in positions]
    for line in lines:
        if line.startswith("f "):
            tris.append(tuple(ids[int(c.split("//")[0]) - 1] for c in line.split()[1:]))
    return list(index), tris


def assert_closed(mesh):
    """Every edge of the welded mesh used exactly twice, once each way; no triangle of zero area."""
    positions, tris = welded(mesh)
    directed = {}
    for t in tris:
        assert len(set(t)) == 3, "a triangle with a repeated corner"
        a, b, c = (positions[i] for i in t)
        u = [b[k] - a[k] for k in range(3)]
        w = [c[k] - a[k] for k in range(3)]
        cross = (u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0])
        assert math.sqrt(sum(x * x for x in cross)) > 1e-12 * max(1.0, *map(abs, a)), "a zero-area triangle"
        for e in ((t[0], t[1]), (t[1], t[2]), (t[2], t[0])):
            directed[e] = directed.get(e, 0) + 1
    for (i, j), count in directed.items():
        assert count == 1 and directed.get((j, i)) == 1, "an edge not used exactly twice, once each way"


@pytest.mark.parametrize("off", [0.0, 1e6, 1e7, 1e8])
@pytest.mark.parametrize("nudge", [(1, 0), (-1, 0), (0, 1), (0, -1), (1, -1)])
def test_a_corner_straight_up_to_rounding_is_never_cut_alone(fresh, off, nudge):
    # A unit box whose bottom front edge carries a corner at its middle, moved
    # off the edge by one unit of rounding: both faces through it must use it
    # inside proper triangles, so the welded mesh stays closed.
    def at(x, y, z):
        return (x + off, y + 0.7 * off, z + 0.3 * off)
    mid = list(at(0.5, 0.0, 0.0))
    for axis, steps in zip((1, 2), nudge):
        for _ in range(abs(steps)):
            mid[axis] = math.nextafter(mid[axis], math.copysign(math.inf, steps))
    p = [Vertex.ByCoordinates(*at(i & 1, (i >> 1) & 1, (i >> 2) & 1)) for i in range(8)]
    m = Vertex.ByCoordinates(*mid)
    # Both faces through it start there, so their first ear test is of it.
    rings = [[m, p[0], p[2], p[3], p[1]], [p[4], p[5], p[7], p[6]], [m, p[1], p[5], p[4], p[0]],
             [p[2], p[6], p[7], p[3]], [p[0], p[4], p[6], p[2]], [p[1], p[3], p[7], p[5]]]
    cell = Cell.ByFaces([Face.ByVertices(r) for r in rings])
    mesh = Mesh.ByCell(cell)
    assert mesh.NumTriangles() == 3 + 2 + 3 + 2 + 2 + 2
    assert_closed(mesh)
    # The moved corner changes the volume by about a unit of rounding.
    assert stl_volume_about(mesh.ToSTL(), at(0, 0, 0)) == pytest.approx(1.0, abs=1e-12 + 4e-16 * off)


def test_union_with_straight_corners_meshes_watertight(fresh):
    import trimesh
    import numpy as np
    T = vf.Topology
    cell = T.Union(Cell.Cylinder(0, 0, 0, 0.5, 1.0, 12), T.Rotate(Cell.Box(0.1, -0.2, 0.3, 0.8, 0.7, 0.9), None,
                                                                   [1, 1, 0], 5))
    mesh = Mesh.ByCell(cell)
    positions, tris = welded(mesh)
    tm = trimesh.Trimesh(np.array(positions), np.array(tris), process=False)
    assert tm.is_watertight and tm.is_winding_consistent
    assert tm.volume == pytest.approx(cell.Volume(mantissa=None), rel=1e-9)
    assert_closed(mesh)


def test_a_ring_walking_four_points_many_times_is_cut_quickly(fresh):
    # Every corner has copies of its neighbours in its triangle: the cuts come
    # from the fallbacks, each found without scanning the ring.
    corners = [Vertex.ByCoordinates(*p) for p in [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]]
    f = Face.ByVertices(corners * 5000)
    mesh = Mesh.ByFace(f)
    assert mesh.NumTriangles() == 4 * 5000 - 2
    assert len(f.Triangulate()) == 4 * 5000 - 2
