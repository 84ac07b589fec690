"""Cell constructors, roofs, spheres and tori, and the cell measures, queries and repr."""
import math
import os
import pathlib
import subprocess
import sys

import pytest

import vornalith_fast as vf
from shape_helpers import added, empty_store, refused_in_child  # noqa: F401 (autouse fixture)
from vornalith_fast import Cell, Face, Topology, Vertex


def coords(cell):
    return [tuple(v.Coordinates()) for v in cell.Vertices()]


def bounds(cell):
    pts = coords(cell)
    return tuple(min(p[i] for p in pts) for i in range(3)), tuple(max(p[i] for p in pts) for i in range(3))


def base_4x2():
    return Face.Rectangle(width=4, length=2, placement="lowerleft")


# ---- boxes, measures, queries -------------------------------------------------------

def test_unit_box_records_measures_and_queries():
    box, delta = added(Cell.Box)
    assert delta == (8, 12, 6, 6, 1, 1, 0, 0)
    assert box.Volume() == 1.0
    assert box.Area() == 6.0
    assert box.Compactness() == pytest.approx(math.pi / 6)
    assert box.CenterOfMass() == (0.5, 0.5, 0.5)
    assert (len(box.Faces()), len(box.Edges()), len(box.Vertices())) == (6, 12, 8)
    assert repr(box) == "Cell(volume=1.0000, area=6.0000)"
    assert bounds(box) == ((0, 0, 0), (1, 1, 1))


def test_box_origin_and_extents():
    assert bounds(Cell.Box(1, 2, 3, 2, 1, 1)) == ((1, 2, 3), (3, 3, 4))


def test_faces_are_new_objects_naming_the_same_records():
    box = Cell.Box()
    first, second = box.Faces(), box.Faces()
    assert all(a is not b for a, b in zip(first, second))
    assert [Topology.UUID(f) for f in first] == [Topology.UUID(f) for f in second]


@pytest.mark.parametrize("mantissa, expected", [(None, 14.125), (2, 14.13), (0, 14.0), (-1, 10.0)])
def test_volume_mantissa(mantissa, expected):
    assert Cell.Box(width=14.125).Volume(mantissa=mantissa) == expected


@pytest.mark.parametrize("point, inside", [
    ((0.5, 0.5, 0.5), True), ((2, 0.5, 0.5), False), ((-1, 0.5, 0.5), False), ((0.5, 2, 0.5), False),
    ((0.9, 0.1, 0.8), True),
])
def test_box_contains_point(point, inside):
    assert Cell.Box().ContainsPoint(*point) is inside


def test_contains_point_counts_a_repeated_face_once():
    faces = Cell.Box().Faces()
    assert Cell.ByFaces(faces + [faces[5]]).ContainsPoint(0.5, 0.5, 0.5) is True  # x-max side twice


def test_empty_cell_measures():
    cell = Cell.ByFaces([])
    assert cell.Volume() == 0.0
    assert cell.Area() == 0.0
    assert cell.Compactness() == 0.0
    assert cell.CenterOfMass() == (0.0, 0.0, 0.0)
    assert cell.Faces() == []
    assert cell.ContainsPoint(0, 0, 0) is False


def test_by_faces_keeps_the_faces_and_their_order():
    faces = Cell.Box().Faces()
    cell = Cell.ByFaces(faces)
    assert [Topology.UUID(f) for f in cell.Faces()] == [Topology.UUID(f) for f in faces]
    assert cell.Volume() == 1.0


# ---- prisms, cylinders, cones ------------------------------------------------------------

def test_prism_follows_the_base_and_leaves_it_out():
    base = Face.Rectangle(placement="lowerleft")
    prism, delta = added(lambda: Cell.Prism(base, 2))
    assert delta == (4, 8, 6, 6, 1, 1, 0, 0)
    assert Topology.UUID(base) not in [Topology.UUID(f) for f in prism.Faces()]
    assert bounds(prism) == ((0, 0, 0), (1, 1, 2))
    assert prism.Volume() == pytest.approx(2.0)


def test_prism_over_a_ring_keeps_the_hole():
    ring = Face.Ring(sides=16)
    prism = Cell.Prism(ring, 1.0)
    assert len(prism.Faces()) == 2 + 16 + 16
    expected = 16 * 0.5 * math.sin(2 * math.pi / 16) * (0.5 ** 2 - 0.25 ** 2)
    assert prism.Volume(mantissa=None) == pytest.approx(expected)
    assert prism.ContainsPoint(0, 0.01, 0.5) is False  # the hole goes right through
    assert prism.ContainsPoint(0.4, 0.01, 0.5) is True


@pytest.mark.parametrize("segments, sides", [(0, 3), (3, 3), (4, 4), (32, 32)])
def test_cylinder_segments(segments, sides):
    cyl, delta = added(lambda: Cell.Cylinder(segments=segments))
    assert len(cyl.Faces()) == sides + 2
    # circle and its base face, then the prism over it
    assert delta[:4] == (2 * sides, 3 * sides, sides + 3, sides + 3)
    (_, _, z0), (_, _, z1) = bounds(cyl)
    assert (z0, z1) == (0, 1)


@pytest.mark.parametrize("segments, base_sides", [(0, 3), (2, 3), (3, 3), (4, 4), (16, 16)])
def test_cone_segments_and_apex(segments, base_sides):
    cone = Cell.Cone(1, 2, 3, segments=segments)
    assert len(cone.Faces()) == base_sides + 1
    assert coords(cone)[-1] == pytest.approx((1, 2, 5))


def test_default_cylinder_and_cone_volumes():
    area32 = 16 * math.sin(2 * math.pi / 32)
    assert Cell.Cylinder().Volume(mantissa=None) == pytest.approx(area32)
    area16 = 8 * math.sin(2 * math.pi / 16)
    assert Cell.Cone().Volume(mantissa=None) == pytest.approx(area16 * 2 / 3)


PROFILE_AREAS = [
    ("Rectangle", 1.0), ("Square", 1.0), ("Trapezoid", 0.875),
    ("LShape", 0.4375), ("TShape", 0.4375), ("CrossShape", 0.4375), ("CShape", 0.625), ("IShape", 0.625),
    ("Circle", 2 * math.sin(math.pi / 8)), ("Ring", 3 * math.sin(math.pi / 16)),
    ("Ellipse", 8 * math.sin(math.pi / 16)), ("Star", 0.8 * math.sin(math.pi / 8)),
    ("Squircle", 121 / 2 * 0.25 * math.sin(2 * math.pi / 121)),
]


@pytest.mark.parametrize("name, area", PROFILE_AREAS)
def test_prism_over_every_profile_encloses_its_true_volume(name, area):
    prism = Cell.Prism(getattr(Face, name)(), 2.0)
    assert prism.Volume(mantissa=None) == pytest.approx(2 * area)
    assert prism.ContainsPoint(-10, 0.01, 1.0) is False


@pytest.mark.parametrize("make, area", [
    (lambda: Cell.Box(width=2, length=3, height=4), 52.0),
    (lambda: Cell.Cylinder(radius=1, height=2, segments=4), 4 + 8 * math.sqrt(2)),
    (lambda: Cell.Cone(radius=1, height=1, segments=4), 2 + 2 * math.sqrt(3)),
    (lambda: Cell.Roof(base_4x2(), 1.0), 10 + 8 * math.sqrt(2)),
    (lambda: Cell.Roof(base_4x2(), 1.0, "hip"), 8 + 4 * math.sqrt(2) + 2 * math.sqrt(5)),
    (lambda: Cell.Sphere(u_segments=4, v_segments=2), 8 * math.sqrt(3) / 2),
])
def test_cell_surface_areas(make, area):
    assert make().Area(mantissa=None) == pytest.approx(area)


# ---- roofs --------------------------------------------------------------------------------

@pytest.mark.parametrize("roof_type, new_vertices, volume", [
    ("gable", 2, 4.0), ("Gabled", 2, 4.0), ("anything", 2, 4.0), (" hip", 2, 4.0),
    ("hip", 1, 8 / 3), ("HiPpEd", 1, 8 / 3),
    ("FLAT", 4, 8.0),
    ("shed", 4, 4.0),
])
def test_roof_type_selects_the_construction(roof_type, new_vertices, volume):
    base = base_4x2()
    roof, delta = added(lambda: Cell.Roof(base, 1.0, roof_type))
    assert delta[0] == new_vertices
    assert roof.Volume(mantissa=None) == pytest.approx(volume)


def test_default_roof_is_a_closed_gable_of_height_three():
    roof = Cell.Roof(base_4x2())
    assert len(roof.Faces()) == 5
    assert bounds(roof)[1][2] == 3.0
    assert roof.Volume() == 12.0
    assert roof.ContainsPoint(2, 1, 1) is True


def test_shed_roof_over_the_unit_square():
    roof = Cell.Roof(Face.Rectangle(placement="lowerleft"), 3.0, "shed")
    assert len(roof.Faces()) == 6
    assert roof.Volume() == 1.5
    assert sorted(p for p in coords(roof) if p[2] == 3.0) == [(0, 0, 3), (1, 0, 3)]


def test_clockwise_base_puts_a_flat_roof_below_while_others_rise():
    corners = [(0, 0, 0), (0, 1, 0), (1, 1, 0), (1, 0, 0)]
    base = Face.ByVertices([Vertex.ByCoordinates(*c) for c in corners])
    assert bounds(Cell.Roof(base, 1.0, "flat"))[0][2] == -1.0
    for kind in ("hip", "shed", "gable"):
        assert bounds(Cell.Roof(base, 1.0, kind))[1][2] == 1.0


# ---- spheres and tori ----------------------------------------------------------------------

def test_default_sphere():
    sphere, delta = added(Cell.Sphere)
    assert delta == (114, 240, 128, 128, 1, 1, 0, 0)
    assert 3.8 < sphere.Volume(mantissa=None) < 4 * math.pi / 3
    assert 0.9 < sphere.Compactness() < 1.0
    pts = coords(sphere)
    assert pts[0] == (0, 0, -1)
    assert pts[-1] == (0, 0, 1)
    assert sphere.ContainsPoint(0.01, 0.02, 0.03) is True
    assert sphere.ContainsPoint(0, 0, 1.5) is False


def test_smallest_sphere_and_its_rings():
    sphere, delta = added(lambda: Cell.Sphere(u_segments=0, v_segments=0))
    assert delta[:4] == (6, 12, 8, 8)
    three = coords(Cell.Sphere(2, 0, 0, radius=2, u_segments=4, v_segments=3))
    heights = sorted({round(p[2], 12) for p in three})
    assert heights == [-2, round(-2 * math.cos(math.pi / 3), 12), round(-2 * math.cos(2 * math.pi / 3), 12), 2]


def test_default_torus():
    torus, delta = added(Cell.Torus)
    assert delta == (288, 576, 288, 288, 1, 1, 0, 0)
    assert coords(torus)[0] == pytest.approx((0, 1.25, 0))
    smooth = 2 * math.pi ** 2 * 1.0 * 0.25 ** 2
    assert 0.9 * smooth < torus.Volume(mantissa=None) < smooth
    # Points off the vertex rings, so that the ray meets no shared edge.
    assert torus.ContainsPoint(0.02, 1.0, 0.03) is True
    assert torus.ContainsPoint(0.0, 0.003, 0.01) is False


@pytest.mark.parametrize("direction, axis", [
    (None, (0, 0, 1)), ([], (0, 0, 1)), ([1, 0, 0], (1, 0, 0)), ([0.5], (0.5, 0, 1)), ([0, 2], (0, 2, 1)),
    ([0, 0, 3, "ignored"][:3], (0, 0, 1)),
])
def test_torus_direction_is_completed_and_sets_the_axis(direction, axis):
    torus = Cell.Torus(minor_radius=0.25, direction=direction, u_segments=8, v_segments=4)
    norm = math.sqrt(sum(a * a for a in axis))
    d = [a / norm for a in axis]
    for p in coords(torus):
        along = sum(a * b for a, b in zip(p, d))
        assert abs(along) <= 0.25 + 1e-12  # within the tube's half width along the axis


def test_torus_clamps_segments():
    torus, delta = added(lambda: Cell.Torus(u_segments=3, v_segments=3))
    assert delta[:4] == (16, 32, 16, 16)


def test_torus_zero_direction_is_refused_before_any_record():
    with pytest.raises(ValueError):
        Cell.Torus(direction=[0, 0, 0])
    assert vf.store_stats() == (0,) * 8


# ---- errors ------------------------------------------------------------------------------------

@pytest.mark.parametrize("call, error, text", [
    (lambda: Cell.Roof(Face.Square(), roof_type=None), TypeError, "roof_type"),
    (lambda: Cell.Cylinder(segments=-1), OverflowError, None),
    (lambda: Cell.Sphere(u_segments=1.5), TypeError, "u_segments"),
    (lambda: Cell.Prism(None, 1.0), TypeError, "face"),
    (lambda: Cell.Prism(Cell.Box(), 1.0), TypeError, "face"),
    (lambda: Cell.ByFaces("abc"), TypeError, "faces"),
    (lambda: Cell.Torus(direction="z"), TypeError, "direction"),
    (lambda: Cell.Box().Volume(mantissa=1.5), TypeError, "mantissa"),
    (lambda: Cell.Box().ContainsPoint(0, 0), TypeError, None),
])
def test_bad_arguments(call, error, text):
    with pytest.raises(error, match=text):
        call()


def test_roof_type_error_creates_nothing():
    base = Face.Square()
    before = vf.store_stats()
    with pytest.raises(TypeError):
        Cell.Roof(base, roof_type=None)
    assert vf.store_stats() == before


POINT_FACE_CONSTRUCTIONS = {
    "prism": lambda f: Cell.Prism(f, 1.0),
    "flat": lambda f: Cell.Roof(f, 1.0, "flat"),
    "shed": lambda f: Cell.Roof(f, 1.0, "shed"),
}


@pytest.mark.parametrize("make", POINT_FACE_CONSTRUCTIONS.values(), ids=POINT_FACE_CONSTRUCTIONS.keys())
def test_base_face_over_one_distinct_vertex_is_refused_with_nothing_appended(make):
    a = Vertex.ByCoordinates(1, 2, 3)
    base = Face.ByVertices([a, a])
    before = vf.store_stats()
    with pytest.raises(ValueError, match="^Wire requires at least 2 vertices$"):
        make(base)
    assert vf.store_stats() == before


@pytest.mark.parametrize("roof_type", ["hip", "gable"])
def test_roofs_with_an_apex_over_one_distinct_vertex_still_make_a_cell(roof_type):
    a = Vertex.ByCoordinates(1, 2, 3)
    roof = Cell.Roof(Face.ByVertices([a, a]), 1.0, roof_type)
    assert roof.Volume() == 0.0


def test_cell_kept_across_clear_store_is_refused():
    box = Cell.Box()
    vf.clear_store()
    for call in (box.Volume, box.Area, box.Faces, box.CenterOfMass, lambda: repr(box)):
        with pytest.raises(ValueError):
            call()


def test_degenerate_sizes_build_cells():
    assert Cell.Box(width=0).Volume() == 0.0
    assert Cell.Box(width=-1).Volume() == 1.0
    assert len(Cell.Cylinder(radius=0).Faces()) == 34
    assert len(Cell.Sphere(radius=0).Faces()) == 128


NAN, INF = float("nan"), float("inf")


# Each shape beside the same shape of a finite size, and where that one's
# corners go: a non-finite size reaches only the coordinates it sets. A
# cylinder's top follows its base's normal, which a ring of NaNs makes NaN.
@pytest.mark.parametrize("make, faces, like, move", [
    (lambda: Cell.Box(width=NAN), 6, Cell.Box, lambda x, y, z: (NAN if x else x, y, z)),
    (lambda: Cell.Box(height=INF), 6, Cell.Box, lambda x, y, z: (x, y, INF if z else z)),
    (lambda: Cell.Cylinder(radius=NAN), 34, Cell.Cylinder, lambda x, y, z: (NAN, NAN, NAN if z else z)),
    (lambda: Cell.Cone(height=-INF), 17, Cell.Cone, lambda x, y, z: (x, y, -INF if z else z)),
    (lambda: Cell.Sphere(radius=NAN), 128, Cell.Sphere,
     lambda x, y, z: (x, y, NAN) if (x, y) == (0, 0) else (NAN, NAN, NAN)),
    (lambda: Cell.Torus(major_radius=NAN, minor_radius=INF), 288, Cell.Torus, lambda x, y, z: (NAN, NAN, NAN)),
    (lambda: Cell.Roof(Face.Rectangle(width=0), 1.0), 5, lambda: Cell.Roof(Face.Rectangle(width=0.5), 1.0),
     lambda x, y, z: (0.0, y, z)),
    (lambda: Cell.Roof(Face.Rectangle(width=NAN), NAN, "hip"), 5, lambda: Cell.Roof(Face.Rectangle(), 1.0, "hip"),
     lambda x, y, z: (NAN, y, NAN if z else z)),
    (lambda: Cell.Roof(Face.Circle(radius=0), 1.0, "shed"), 18, lambda: Cell.Roof(Face.Circle(), 1.0, "shed"),
     lambda x, y, z: (0.0, 0.0, z)),
    (lambda: Cell.Prism(Face.Circle(radius=0), -2.0), 18, lambda: Cell.Prism(Face.Circle(), -2.0),
     lambda x, y, z: (0.0, 0.0, z)),
])
def test_non_finite_and_degenerate_sizes_still_build_every_face(make, faces, like, move):
    cell = make()
    assert len(cell.Faces()) == faces
    # Compared as text, so that NaN matches NaN and 0.0 does not match -0.0.
    assert [repr(p) for p in coords(cell)] == [repr(move(*p)) for p in coords(like())]
    repr(cell)  # measures of such cells never raise


HUGE_COUNTS = [
    "lambda: Wire.Circle(sides=2**64 - 1)",
    "lambda: Wire.Star(rays=2**63)",
    "lambda: Wire.Ellipse(sides=2**64 - 1)",
    "lambda: Wire.Squircle(sides=10**8)",
    "lambda: Face.Ring(sides=10**9)",
    "lambda: Cell.Sphere(u_segments=2**32, v_segments=2**32)",
    "lambda: Cell.Sphere(u_segments=2**64 - 1, v_segments=2)",
    "lambda: Cell.Torus(u_segments=2**40)",
    "lambda: Cell.Cone(segments=2**64 - 1)",
    "lambda: Cell.Cylinder(segments=10**12)",
]


def test_huge_counts_are_refused_quickly_in_a_child_process():
    refused_in_child(HUGE_COUNTS)


def test_demo_builds_the_house_and_leaves_nothing_behind(tmp_path):
    demo = pathlib.Path(__file__).resolve().parents[2] / "examples" / "demo.py"
    # Without a file name the demo writes nothing: not in its folder, not in a temporary one.
    work, temporary = tmp_path / "work", tmp_path / "tmp"
    work.mkdir()
    temporary.mkdir()
    env = dict(os.environ, TMPDIR=str(temporary), PYTHONPATH=os.pathsep.join(sys.path))
    done = subprocess.run([sys.executable, str(demo)], capture_output=True, text=True, timeout=120, cwd=work,
                          env=env)
    assert done.returncode == 0, done.stderr
    assert "house volume: 96.0" in done.stdout
    assert list(work.iterdir()) == [] and list(temporary.iterdir()) == []
