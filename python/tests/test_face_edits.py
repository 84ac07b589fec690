"""Faces scaled to an area, offset inwards to an area, and projected onto
another face: new records only, refusals before any record."""
import math

import pytest

import vornalith_fast as vf
from vornalith_fast import Face, Topology, Vertex, Wire

from conftest import points, stale

pytestmark = pytest.mark.usefixtures("fresh")

UNIT = [(0, 0), (1, 0), (1, 1), (0, 1)]


def face(xy, z=0.0, holes=()):
    outer = Wire.ByVertices(points(xy, z))
    return Face.ByWires([outer] + [Wire.ByVertices(points(h, z)) for h in holes])


def wall():
    """The unit square standing in the plane y = 0."""
    return Face.ByVertices([Vertex.ByCoordinates(*p) for p in [(0, 0, 0), (1, 0, 0), (1, 0, 1), (0, 0, 1)]])


def corners(f):
    return [tuple(v.Coordinates()) for v in f.ExternalBoundary().Vertices()]


class TestScaleToArea:
    def test_unit_square_to_four(self):
        f = face(UNIT)
        g = f.ScaleToArea(4.0)
        assert g.BoundingBox() == ((-0.5, -0.5, 0.0), (1.5, 1.5, 0.0))
        assert g.Area() == 4.0
        assert corners(f) == [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
        assert vf.store_stats()[:4] == (8, 8, 2, 2)

    def test_holes_scale_about_the_same_centre(self):
        f = face([(0, 0), (4, 0), (4, 4), (0, 4)], holes=[[(1, 1), (3, 1), (3, 3), (1, 3)]])
        g = f.ScaleToArea(target_area=3.0)
        assert g.Area(None) == pytest.approx(3.0, rel=1e-15)
        assert len(g.InternalBoundaries()) == 1
        assert g.CenterOfMass() == pytest.approx(f.CenterOfMass())
        low, high = g.InternalBoundaries()[0].BoundingBox()
        assert low + high == pytest.approx((1.5, 1.5, 0, 2.5, 2.5, 0))

    def test_a_face_without_area_is_returned_itself(self):
        f = Face.ByVertices(points([(0, 0), (1, 0)]))
        before = vf.store_stats()
        g = f.ScaleToArea(10.0)
        assert g is not f and Topology.UUID(g) == Topology.UUID(f)
        assert vf.store_stats() == before

    @pytest.mark.parametrize("target", [-1.0, math.inf, math.nan])
    def test_a_scale_that_is_not_finite_is_refused(self, target):
        f = face(UNIT)
        before = vf.store_stats()
        with pytest.raises(ValueError, match="not finite"):
            f.ScaleToArea(target)
        assert vf.store_stats() == before

    def test_zero_collapses_onto_the_centre(self):
        g = face(UNIT).ScaleToArea(0)
        assert set(corners(g)) == {(0.5, 0.5, 0.0)} and g.Area() == 0.0


class TestByOffsetArea:
    @pytest.mark.parametrize("flip", [False, True])
    def test_first_step_reaches_a_quarter(self, flip):
        f = face(UNIT)
        if flip:
            f = f.Invert()
        before = vf.store_stats()
        g = Face.ByOffsetArea(f, 0.25)
        assert vf.store_stats()[3] == before[3] + 1  # one face made
        assert g.BoundingBox() == ((0.25, 0.25, 0.0), (0.75, 0.75, 0.0))
        assert g.InternalBoundaries() == []

    @pytest.mark.parametrize("build, target", [
        (lambda: face(UNIT), 0.5),
        (lambda: face(UNIT, holes=[[(0.4, 0.4), (0.6, 0.4), (0.6, 0.6)]]), 0.5),  # holes are not offset
        (wall, 0.3),  # offset in the face's own plane
        (lambda: face([(1, 0), (0, 1), (-1, 0), (0, -1)]), 0.05),  # a diamond, deep inside
        (lambda: Face.LShape(width=3, length=3, a=1, b=1), 2.0),
        (lambda: Face.Circle(radius=2, sides=64), 1.0),
    ])
    def test_reaches_the_target_within_tolerance(self, build, target):
        f = build()
        before = vf.store_stats()[3]
        g = Face.ByOffsetArea(face=f, target_area=target, tolerance=0.01)
        assert abs(g.Area(None) - target) < 0.01
        assert vf.store_stats()[3] == before + 1
        normal, centre = f.Normal(), f.CenterOfMass()
        for p in corners(g):
            assert f.ContainsPoint(*p)
            assert abs(sum(n * (a - c) for n, a, c in zip(normal, p, centre))) < 1e-12

    @pytest.mark.parametrize("target, tolerance", [
        (2.0, 0.01),  # larger than the face
        (1.0, 0.01),  # equal to it
        (0.005, 0.01),  # below the tolerance
        (0.5, 0.0),  # cannot be met within the tolerance
        (math.nan, 0.01), (0.5, math.nan),
    ])
    def test_none_makes_nothing(self, target, tolerance):
        f = face(UNIT)
        before = vf.store_stats()
        assert Face.ByOffsetArea(f, target, tolerance) is None
        assert vf.store_stats() == before

    def test_nan_coordinates_give_none(self):
        f = Face.ByVertices([Vertex.ByCoordinates(x, y, 0) for x, y in [(0, 0), (1, 0), (1, math.nan), (0, 1)]])
        assert Face.ByOffsetArea(f, 0.25) is None


class TestProject:
    def test_straight_down(self):
        high = face(UNIT, z=5.0, holes=[[(0.2, 0.2), (0.4, 0.2), (0.4, 0.4)]])
        ground = face([(-3, -3), (3, -3), (3, 3), (-3, 3)])
        for direction in ([None], [], [[]], [[0, 0, 0]], [[0.0, 0.0, 2.0]]):
            g = high.Project(ground, *direction)
            assert corners(g) == [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
            assert len(g.InternalBoundaries()) == 1
        assert corners(high)[0] == (0, 0, 5)

    def test_slanted(self):
        high, ground = face(UNIT, z=5.0), face(UNIT)
        g = high.Project(target=ground, direction=[1, 0, 1], tolerance=1.0)
        for (x, y, z), p in zip(corners(high), corners(g)):
            assert p == pytest.approx((x - 5, y, z - 5), abs=1e-12)
        # A short direction is completed with 0 for x and y and 1 for z.
        g = high.Project(ground, [1])
        assert corners(g)[0] == pytest.approx((-5, 0, 0), abs=1e-12)

    @pytest.mark.parametrize("direction", [[1, 0, 0], [0, 1, 0.0], [math.nan, 0, 1], [math.inf, 0, 1]])
    def test_directions_that_miss_the_plane_are_refused(self, direction):
        high, ground = face(UNIT, z=5.0), face(UNIT)
        before = vf.store_stats()
        with pytest.raises(ValueError):
            high.Project(ground, direction)
        assert vf.store_stats() == before

    def test_onto_a_wall(self):
        g = face(UNIT, z=5.0).Project(wall(), [0, 1, 0])
        assert {p[1] for p in corners(g)} == {0.0}


@pytest.mark.parametrize("call, name", [
    (lambda f, w: f.ScaleToArea(None), "target_area"),
    (lambda f, w: Face.ByOffsetArea(w, 0.5), "face"),
    (lambda f, w: Face.ByOffsetArea(f, "big"), "target_area"),
    (lambda f, w: Face.ByOffsetArea(f, 0.5, tolerance=None), "tolerance"),
    (lambda f, w: f.Project(w), "target"),
    (lambda f, w: f.Project(f, "abc"), "direction"),
    (lambda f, w: f.Project(f, [0, "z"]), "direction"),
    (lambda f, w: f.Project(f, None, None), "tolerance"),
])
def test_wrong_arguments_name_themselves(call, name):
    f = face(UNIT)
    before = vf.store_stats()
    with pytest.raises(TypeError, match=f"argument '{name}'"):
        call(f, f.ExternalBoundary())
    assert vf.store_stats() == before


@pytest.mark.parametrize("call", [
    lambda f, g: f.ScaleToArea(2.0), lambda f, g: Face.ByOffsetArea(f, 0.1),
    lambda f, g: f.Project(g), lambda f, g: g.Project(f),
])
def test_stale_faces_are_refused(call):
    old = stale(lambda: face(UNIT))
    good = face(UNIT, z=1.0)
    before = vf.store_stats()
    with pytest.raises(ValueError, match="Face handle is stale"):
        call(old, good)
    assert vf.store_stats() == before
