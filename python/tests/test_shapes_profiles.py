"""Wire and Face profile constructors: outlines, placement, record counts and argument errors."""
import math

import pytest

import vornalith_fast as vf
from shape_helpers import added, empty_store  # noqa: F401 (autouse fixture)
from vornalith_fast import Cell, Face, Vertex, Wire


def face_points(face):
    # A cell around the single face lists the face's vertices in outline order.
    return [tuple(v.Coordinates()) for v in Cell.ByFaces([face]).Vertices()]


def wire_points(wire):
    return [tuple(v.Coordinates()) for v in wire.Vertices()]


def close(points, expected, tol=1e-12):
    assert len(points) == len(expected)
    for p, e in zip(points, expected):
        assert p == pytest.approx(e, abs=tol)


# ---- record counts -------------------------------------------------------------

WIRE_COUNTS = [
    ("Rectangle", {}, 4, 4), ("Square", {}, 4, 4), ("Trapezoid", {}, 4, 4),
    ("LShape", {}, 6, 6), ("TShape", {}, 8, 8), ("CShape", {}, 8, 8),
    ("IShape", {}, 12, 12), ("CrossShape", {}, 12, 12),
    ("Circle", {}, 16, 16), ("Circle", {"sides": 0}, 3, 3), ("Circle", {"sides": 2}, 3, 3),
    ("Circle", {"from_angle": 0, "to_angle": 90, "close": False}, 16, 16),
    ("Star", {}, 16, 16), ("Star", {"rays": 2}, 6, 6),
    ("Squircle", {}, 121, 121), ("Squircle", {"sides": 3}, 4, 4),
    ("Ellipse", {}, 33, 32), ("Ellipse", {"to_angle": 180}, 33, 33),
    ("Ellipse", {"to_angle": 180, "close": False}, 33, 32),
    ("Ellipse", {"from_angle": 90, "to_angle": -270}, 33, 32),
]


@pytest.mark.parametrize("name, kwargs, vertices, edges", WIRE_COUNTS)
def test_wire_profile_adds_fresh_vertices_edges_and_one_wire(name, kwargs, vertices, edges):
    wire, delta = added(lambda: getattr(Wire, name)(**kwargs))
    assert isinstance(wire, Wire)
    assert delta == (vertices, edges, 1, 0, 0, 0, 0, 0)


FACE_COUNTS = [
    ("Circle", {}, 16, 16, 1), ("Circle", {"sides": 1}, 3, 3, 1),
    ("Ring", {}, 64, 64, 2), ("Ellipse", {}, 33, 32, 1), ("Ellipse", {"sides": 2}, 4, 3, 1),
    ("Star", {}, 16, 16, 1), ("Star", {"rays": 2}, 6, 6, 1), ("Squircle", {"sides": 3}, 4, 4, 1),
    ("Rectangle", {}, 4, 4, 1), ("Square", {}, 4, 4, 1), ("Trapezoid", {}, 4, 4, 1),
    ("LShape", {}, 6, 6, 1), ("TShape", {}, 8, 8, 1), ("CShape", {}, 8, 8, 1),
    ("IShape", {}, 12, 12, 1), ("CrossShape", {}, 12, 12, 1),
]


@pytest.mark.parametrize("name, kwargs, vertices, edges, wires", FACE_COUNTS)
def test_face_profile_adds_its_outline_and_one_face(name, kwargs, vertices, edges, wires):
    face, delta = added(lambda: getattr(Face, name)(**kwargs))
    assert isinstance(face, Face)
    assert delta == (vertices, edges, wires, 1, 0, 0, 0, 0)


def test_two_equal_profiles_share_no_record():
    Wire.Rectangle()
    Wire.Rectangle()
    assert vf.store_stats()[:3] == (8, 8, 2)


# ---- outlines and placement ------------------------------------------------------

UNIT = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
CENTRED = [(-0.5, -0.5, 0), (0.5, -0.5, 0), (0.5, 0.5, 0), (-0.5, 0.5, 0)]

FACE_OUTLINES = [
    ("Rectangle", {}, CENTRED),
    ("Rectangle", {"placement": "lowerleft"}, UNIT),
    ("Rectangle", {"placement": "Center"}, UNIT),
    ("Rectangle", {"x": 1, "y": 2, "z": 3}, [(0.5, 1.5, 3), (1.5, 1.5, 3), (1.5, 2.5, 3), (0.5, 2.5, 3)]),
    ("Square", {"size": 2}, [(-1, -1, 0), (1, -1, 0), (1, 1, 0), (-1, 1, 0)]),
    ("Square", {"size": 2, "placement": "lowerleft"}, [(0, 0, 0), (2, 0, 0), (2, 2, 0), (0, 2, 0)]),
    ("Trapezoid", {}, [(0, 0, 0), (1, 0, 0), (0.75, 1, 0), (0, 1, 0)]),
    ("LShape", {}, [(0, 0, 0), (0.25, 0, 0), (0.25, 0.75, 0), (1, 0.75, 0), (1, 1, 0), (0, 1, 0)]),
    ("TShape", {}, [(0.375, 0, 0), (0.625, 0, 0), (0.625, 0.75, 0), (1, 0.75, 0), (1, 1, 0), (0, 1, 0),
                    (0, 0.75, 0), (0.375, 0.75, 0)]),
    ("CShape", {"b": 0.4}, [(0, 0, 0), (1, 0, 0), (1, 0.25, 0), (0.25, 0.25, 0), (0.25, 0.75, 0), (1, 0.75, 0),
                            (1, 1, 0), (0, 1, 0)]),
    ("CShape", {"c": 0.4}, [(0, 0, 0), (1, 0, 0), (1, 0.4, 0), (0.25, 0.4, 0), (0.25, 0.6, 0), (1, 0.6, 0),
                            (1, 1, 0), (0, 1, 0)]),
    ("IShape", {"b": 0.1, "c": 0.2}, [(0, 0, 0), (1, 0, 0), (1, 0.1, 0), (0.625, 0.1, 0), (0.625, 0.8, 0),
                                      (1, 0.8, 0), (1, 1, 0), (0, 1, 0), (0, 0.8, 0), (0.375, 0.8, 0),
                                      (0.375, 0.1, 0), (0, 0.1, 0)]),
    ("CrossShape", {"b": 0.5}, [(0.375, 0, 0), (0.625, 0, 0), (0.625, 0.25, 0), (1, 0.25, 0), (1, 0.75, 0),
                                (0.625, 0.75, 0), (0.625, 1, 0), (0.375, 1, 0), (0.375, 0.75, 0), (0, 0.75, 0),
                                (0, 0.25, 0), (0.375, 0.25, 0)]),
    ("Circle", {"sides": 4, "radius": 2}, [(2, 0, 0), (0, 2, 0), (-2, 0, 0), (0, -2, 0)]),
    ("Star", {"rays": 3, "radius_a": 1, "radius_b": 0.5},
     [(math.cos(a) * r, math.sin(a) * r, 0) for a, r in
      ((-math.pi / 2 + i * math.pi / 3, 1 if i % 2 == 0 else 0.5) for i in range(6))]),
    ("Ellipse", {"sides": 4}, [(1, 0, 0), (0, 0.5, 0), (-1, 0, 0), (0, -0.5, 0)]),
]


@pytest.mark.parametrize("name, kwargs, expected", FACE_OUTLINES)
def test_face_outline_corners_in_order(name, kwargs, expected):
    close(face_points(getattr(Face, name)(**kwargs)), expected)


def test_face_rectangle_prefers_the_origin_vertex_over_xyz():
    origin = Vertex.ByCoordinates(5, 5, 5)
    close(face_points(Face.Rectangle(1, 2, 3, 1, 1, origin=origin, placement="lowerleft")),
          [(5, 5, 5), (6, 5, 5), (6, 6, 5), (5, 6, 5)])
    with pytest.raises(TypeError, match="'x'"):
        Face.Rectangle(origin)


ALL_FACE_PROFILES = ["Circle", "Ring", "Ellipse", "Star", "Squircle", "Rectangle", "Square", "Trapezoid",
                     "LShape", "TShape", "CShape", "IShape", "CrossShape"]


@pytest.mark.parametrize("name", ALL_FACE_PROFILES)
def test_origin_vertex_moves_the_outline_and_is_never_reused(name):
    plain = face_points(getattr(Face, name)())
    origin = Vertex.ByCoordinates(1, 2, 3)
    before = vf.store_stats()[0]
    moved_face = getattr(Face, name)(origin=origin)
    moved = face_points(moved_face)
    assert vf.store_stats()[0] - before == len(plain) + (1 if name == "Ellipse" else 0)
    close(moved, [(x + 1, y + 2, 3) for x, y, _ in plain])


def test_face_areas_of_polygonal_circles_and_ring():
    assert Face.Circle().Area(mantissa=None) == pytest.approx(2 * math.sin(math.pi / 8))
    assert Face.Ring().Area(mantissa=None) == pytest.approx(3 * math.sin(math.pi / 16))
    assert Face.Ellipse().Area(mantissa=None) == pytest.approx(8 * math.sin(math.pi / 16))


def test_squircle_uses_the_mean_of_a_and_b():
    close(face_points(Face.Squircle(a=4, b=0)), face_points(Face.Squircle()))
    for x, y, _ in face_points(Face.Squircle(sides=12)):
        assert math.hypot(x, y) == pytest.approx(0.5)


WIRE_OUTLINES = [
    ("Rectangle", {}, CENTRED),
    ("Rectangle", {"placement": "lowerleft"}, UNIT),
    ("Rectangle", {"placement": "LowerLeft"}, CENTRED),
    ("Rectangle", {"placement": ""}, CENTRED),
    ("Square", {"size": 2}, [(-1, -1, 0), (1, -1, 0), (1, 1, 0), (-1, 1, 0)]),
    ("Square", {"size": 2, "placement": "Center"}, [(0, 0, 0), (2, 0, 0), (2, 2, 0), (0, 2, 0)]),
    ("Trapezoid", {}, [(0, 0, 0), (1, 0, 0), (0.75, 1, 0), (0, 1, 0)]),
    ("Squircle", {"sides": 3}, [(0.5, 0, 0), (0, 0.5, 0), (-0.5, 0, 0), (0, -0.5, 0)]),
]


@pytest.mark.parametrize("name, kwargs, expected", WIRE_OUTLINES)
def test_wire_outline_corners_in_order(name, kwargs, expected):
    close(wire_points(getattr(Wire, name)(**kwargs)), expected)


def test_wire_ignored_arguments_change_nothing():
    plain = wire_points(Wire.TShape())
    ignored = wire_points(Wire.TShape(flip_horizontal=True, flip_vertical=True, direction=[1, 0, 0], tolerance=5))
    assert plain == ignored
    origin = Vertex.ByCoordinates(1, 2, 3)
    assert wire_points(Wire.LShape(origin=origin))[0] == (1, 2, 3)


# ---- argument errors ----------------------------------------------------------------

BAD_ARGUMENTS = [
    (Wire.Circle, {"sides": -1}, OverflowError, None),
    (Wire.Circle, {"sides": 16.0}, TypeError, "sides"),
    (Wire.Circle, {"close": 1}, TypeError, "close"),
    (Wire.CShape, {"b": "x"}, TypeError, "'b'"),
    (Wire.TShape, {"direction": "xyz"}, TypeError, "direction"),
    (Wire.TShape, {"placement": None}, TypeError, "placement"),
    (Wire.TShape, {"tolerance": None}, TypeError, "tolerance"),
    (Wire.TShape, {"flip_vertical": 0}, TypeError, "flip_vertical"),
    (Wire.Rectangle, {"origin": 1.0}, TypeError, "origin"),
    (Face.Circle, {"sides": -1}, OverflowError, None),
    (Face.Star, {"rays": 2.5}, TypeError, "rays"),
    (Face.Square, {"placement": None}, TypeError, "placement"),
    (Face.Square, {"tolerance": None}, TypeError, "tolerance"),
    (Face.Ring, {"direction": "up"}, TypeError, "direction"),
    (Face.Ring, {"inner_radius": None}, TypeError, "inner_radius"),
]


@pytest.mark.parametrize("method, kwargs, error, text", BAD_ARGUMENTS)
def test_bad_arguments_are_refused_before_the_store_is_touched(method, kwargs, error, text):
    with pytest.raises(error, match=text):
        method(**kwargs)
    assert vf.store_stats() == (0,) * 8


def test_direction_and_none_defaults_are_accepted():
    Face.Circle(origin=None, direction=None)
    Face.Circle(direction=[0, 0, 1])
    Wire.Circle(direction=())
    assert vf.store_stats()[3] == 2


def test_origin_kept_across_clear_store_is_refused():
    origin = Vertex.ByCoordinates(1, 2, 3)
    vf.clear_store()
    with pytest.raises(ValueError):
        Face.Circle(origin=origin)
    with pytest.raises(ValueError):
        Wire.Rectangle(origin=origin)
    assert vf.store_stats() == (0,) * 8


def test_degenerate_sizes_are_built_as_given():
    Wire.Rectangle(width=-1)
    Face.Rectangle(width=0)
    Face.Circle(radius=float("nan"))
    assert vf.store_stats()[:4] == (24, 24, 3, 2)
