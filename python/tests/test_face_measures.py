"""Face measures and tests, the vertices and edges derived from a face, and
its triangulation."""
import math

import pytest

import vornalith_fast as vf
from vornalith_fast import Cell, Edge, Face, Topology, Vertex, Wire

from conftest import points, stale, uuids

pytestmark = pytest.mark.usefixtures("fresh")


def face(xy, z=0.0, holes=()):
    outer = Wire.ByVertices(points(xy, z))
    return Face.ByWires([outer] + [Wire.ByVertices(points(h, z)) for h in holes])


UNIT = [(0, 0), (1, 0), (1, 1), (0, 1)]
L_OUTLINE = [(0, 0), (1, 0), (1, 2), (3, 2), (3, 3), (0, 3)]


def two_vertex_face():
    return Face.ByVertices(points([(0, 0), (1, 0)]))


class TestUnitSquare:
    def test_measures(self):
        f = face(UNIT)
        assert (f.Area(), f.Perimeter(), f.Compactness()) == (1.0, 4.0, math.pi / 4)
        assert f.Normal() == (0.0, 0.0, 1.0)
        assert f.CenterOfMass() == (0.5, 0.5, 0.0)
        assert f.PlaneEquation() == (0.0, 0.0, 1.0, 0.0)
        assert f.BoundingBox() == ((0.0, 0.0, 0.0), (1.0, 1.0, 0.0))
        assert (f.IsConvex(), f.IsPlanar(), f.IsManifold()) == (True, True, False)
        assert f.CompassAngle() == 0.0
        assert repr(f) == "Face(area=1.0000)"

    def test_inverted(self):
        f = face(UNIT)
        g = f.Invert()
        assert g.Normal() == (0.0, 0.0, -1.0)
        assert Face.Angle(f, g) == 180.0 and Face.Angle(face1=f, face2=f) == 0.0
        assert Face.IsCoplanar(f, g) is True
        assert f.FacingToward(0.5, 0.5, 1) is True and g.FacingToward(0.5, 0.5, 1) is False
        assert f.FacingToward(0.5, 0.5, 0) is False  # at the centre

    def test_measures_create_nothing(self):
        f = face(UNIT)
        before = vf.store_stats()
        f.Area(), f.Perimeter(), f.Normal(), f.ContainsPoint(0.5, 0.5, 0), f.Triangulate(), f.InteriorAngles()
        Face.IsCoplanar(f, f), f.IsManifold(), f.BoundingBox(), f.PlaneEquation(), repr(f)
        assert vf.store_stats() == before


def test_face_without_a_normal():
    f = two_vertex_face()
    square = face(UNIT)
    before = vf.store_stats()
    assert (f.Area(), f.Compactness()) == (0.0, 0.0)
    for answer in (f.Normal(), Face.Angle(f, square), f.CompassAngle(), f.PlaneEquation(), f.NormalEdge(1.0)):
        assert answer is None
    assert f.IsConvex() is True
    assert (Face.IsCoplanar(f, square, 10.0), f.ContainsPoint(0.5, 0, 0), f.FacingToward(0, 0, 1)) == (False,) * 3
    assert f.Triangulate() == [] and f.InteriorAngles() == []
    assert vf.store_stats() == before  # NormalEdge made nothing


def test_nan_coordinates_flow_through_as_nan_or_false():
    f = Face.ByVertices([Vertex.ByCoordinates(x, y, 0) for x, y in [(0, 0), (1, 0), (math.nan, 1), (0, 1)]])
    square = face(UNIT)
    assert math.isnan(f.Area()) and math.isnan(Face.Angle(f, square))  # not a clamped 180
    assert (f.ContainsPoint(0.5, 0.5, 0), f.FacingToward(0, 0, 1), Face.IsCoplanar(f, square, 1.0)) == (False,) * 3
    with pytest.raises(ValueError, match="not finite"):
        square.Project(f)


@pytest.mark.parametrize("build, convex", [
    (lambda: face(L_OUTLINE), False),
    (lambda: face([(0, 0), (4, 0), (4, 4), (0, 4)], holes=[[(1, 1), (2, 1), (2, 2)]]), False),
    (lambda: face([(0, 0), (1, 0), (1, 1), (0.5, 0.5), (0, 1)]), False),  # a notch
    (lambda: face([(0, 0), (1, 0), (2, 0), (2, 1), (0, 1)]), True),  # a straight corner
    (lambda: face([(0, 0), (1, 0), (1, 1), (0, 1)]).Invert(), True),
    (lambda: Face.Circle(sides=64), True),
])
def test_convexity(build, convex):
    assert build().IsConvex() is convex


def test_box_faces_walk_shared_edges_backwards():
    for f in Cell.Box().Faces():
        assert (f.IsConvex(), f.IsManifold()) == (True, True)
        assert f.InteriorAngles() == [90.0] * 4


class TestAngles:
    def test_a_reflex_corner_reads_270(self):
        f = face(L_OUTLINE)
        assert f.InteriorAngles() == [90.0, 90.0, 270.0, 90.0, 90.0, 90.0]
        assert f.ExteriorAngles() == [90.0, 90.0, -90.0, 90.0, 90.0, 90.0]
        assert sorted(Face.LShape().InteriorAngles()) == [90.0] * 5 + [270.0]
        assert sum(f.ExteriorAngles()) == 360.0

    def test_tolerance_and_mantissa_have_no_effect(self):
        f = face([(0, 0), (3, 0), (0, 1)])
        raw = f.InteriorAngles()
        assert f.InteriorAngles(tolerance=5, mantissa=0) == raw
        assert f.ExteriorAngles(5, 0) == [180.0 - a for a in raw]
        assert any(a != round(a, 6) for a in raw)  # unrounded
        assert math.isclose(sum(raw), 180.0)

    @pytest.mark.parametrize("corners, degrees", [
        ([(0, 0, 0), (0, 0, 1), (1, 0, 0)], 0.0),  # normal +Y
        ([(0, 0, 0), (0, 1, 0), (0, 0, 1)], 90.0),  # +X
        ([(0, 0, 0), (1, 0, 0), (0, 0, 1)], 180.0),  # -Y
        ([(0, 0, 0), (0, 0, 1), (0, 1, 0)], 270.0),  # -X
        ([(0, 0, 0), (1, 0, 0), (0, 1, 0)], 0.0),  # +Z: no horizontal part
    ])
    def test_compass_angle(self, corners, degrees):
        f = Face.ByVertices([Vertex.ByCoordinates(*p) for p in corners])
        assert f.CompassAngle() == pytest.approx(degrees, abs=1e-12)

    def test_coplanar_tolerance(self):
        ground = face(UNIT)
        assert Face.IsCoplanar(ground, face(UNIT, z=0.5)) is False
        assert Face.IsCoplanar(ground, face(UNIT, z=0.5), tolerance=0.6) is True
        wall = Face.ByVertices([Vertex.ByCoordinates(*p) for p in [(0, 0, 0), (1, 0, 0), (1, 0, 1), (0, 0, 1)]])
        assert Face.Angle(ground, wall) == pytest.approx(90.0)
        assert Face.IsCoplanar(ground, wall, 0.5) is False


@pytest.mark.parametrize("mantissa, area", [
    ((), 0.333333), ((None,), 1 / 3), ((2,), 0.33), ((0,), 0.0),
])
def test_area_rounding(mantissa, area):
    assert face([(0, 0), (2, 0), (0, 1 / 3)]).Area(*mantissa) == area


def test_area_rounds_halves_away_from_zero():
    assert face([(0, 0), (0.5, 0), (0.5, 0.25), (0, 0.25)]).Area(mantissa=2) == 0.13
    assert face([(0, 0), (10, 0), (10, 1.5), (0, 1.5)]).Area(mantissa=-1) == 20.0


class TestContainsPoint:
    @pytest.mark.parametrize("x, y, z, inside", [
        (0.5, 2.0, 0.0, True), (3.5, 3.5, 0.0, True),
        (1.5, 1.5, 0.0, False),  # in the first hole only
        (2.2, 2.2, 0.0, False),  # where the two holes overlap
        (5.0, 2.0, 0.0, False), (0.5, 2.0, 1e-9, False),
    ])
    def test_each_ring_on_its_own(self, x, y, z, inside):
        f = face([(0, 0), (4, 0), (4, 4), (0, 4)], holes=[[(1, 1), (2.5, 1), (2.5, 2.5), (1, 2.5)],
                                                         [(2, 2), (3, 2), (3, 3), (2, 3)]])
        assert f.ContainsPoint(x, y, z) is inside

    @pytest.mark.parametrize("radius, inside", [(0.1, False), (0.3, True), (0.45, True), (0.55, False)])
    def test_large_ring(self, radius, inside):
        f = Face.Ring(sides=256)  # large enough to keep its geometry
        for k in range(16):
            t = 2 * math.pi * (k + 0.5) / 16
            assert f.ContainsPoint(radius * math.cos(t), radius * math.sin(t), 0.0) is inside


class TestDerivedRecords:
    def test_internal_vertex_is_the_mean_of_the_vertices(self):
        f = face(L_OUTLINE)
        before = vf.store_stats()
        v = f.InternalVertex()
        assert vf.store_stats()[0] == before[0] + 1
        assert tuple(v.Coordinates()) == f.CenterOfMass() == (8 / 6, 10 / 6, 0.0)

    @pytest.mark.parametrize("outline, u, v, point", [
        (UNIT, 0, 0, (0, 1, 0)), (UNIT, 0.5, 0.5, (0.5, 0.5, 0)), (UNIT, 1, 1, (1, 0, 0)), (UNIT, 2, -1, (-1, -1, 0)),
        # Extents measured along the face's own axes: (0, 0) is a corner of this face too.
        ([(0, 0), (2, 0), (2, 1), (0, 1)], 0, 0, (0, 1, 0)),
        ([(0, 0), (2, 0), (2, 1), (0, 1)], 1, 1, (2, 0, 0)),
    ])
    def test_vertex_by_parameters(self, outline, u, v, point):
        got = face(outline).VertexByParameters(u, v).Coordinates()
        assert got == pytest.approx(list(point), abs=1e-15)

    def test_normal_edge(self):
        f = face(UNIT, z=2.0)
        e = f.NormalEdge(3)
        assert e.StartVertex().Coordinates() == [0.5, 0.5, 2.0]
        assert e.EndVertex().Coordinates() == [0.5, 0.5, 5.0]
        assert f.Invert().NormalEdge(length=-1).EndVertex().Coordinates() == [0.5, 0.5, 3.0]

    def test_triangulate_bridges_holes_and_makes_nothing(self):
        f = face([(0, 0), (4, 0), (4, 4), (0, 4)], holes=[[(1, 1), (3, 1), (3, 3), (1, 3)]])
        before = vf.store_stats()
        triangles = f.Triangulate()
        assert vf.store_stats() == before
        assert all(isinstance(t, tuple) and len(t) == 3 for t in triangles)
        area = sum(Face.ByVertices(list(t)).Area(None) for t in triangles)
        assert area == pytest.approx(f.Area()) == 12.0
        corner_ids = set(uuids(f.Vertices()))
        assert {Topology.UUID(v) for t in triangles for v in t} == corner_ids

    def test_triangle_and_square(self):
        tri = face([(0, 0), (1, 0), (0, 1)])
        assert [uuids(t) for t in tri.Triangulate()] == [uuids(tri.Vertices())]
        assert len(face(UNIT).Triangulate()) == 2


@pytest.mark.parametrize("call, name", [
    (lambda f, w: Face.Angle(f, w), "face2"),
    (lambda f, w: Face.IsCoplanar(w, f), "face1"),
    (lambda f, w: Face.IsCoplanar(f, f, tolerance=None), "tolerance"),
    (lambda f, w: f.ContainsPoint(0, "y", 0), "y"),
    (lambda f, w: f.FacingToward(0, 0, None), "z"),
    (lambda f, w: f.Area(mantissa=1.5), "mantissa"),
    (lambda f, w: f.InteriorAngles(mantissa=0.5), "mantissa"),
    (lambda f, w: f.ExteriorAngles(tolerance="t"), "tolerance"),
    (lambda f, w: f.VertexByParameters("u", 0), "u"),
    (lambda f, w: f.NormalEdge(length=[1]), "length"),
])
def test_wrong_arguments_name_themselves(call, name):
    f = face(UNIT)
    with pytest.raises(TypeError, match=f"argument '{name}'"):
        call(f, f.ExternalBoundary())


@pytest.mark.parametrize("call", [lambda f: f.Area(mantissa=2**31), lambda f: f.InteriorAngles(mantissa=-1)])
def test_integers_out_of_range(call):
    with pytest.raises(OverflowError):
        call(face(UNIT))


@pytest.mark.parametrize("call", [
    lambda f: f.Area(), lambda f: f.Perimeter(), lambda f: f.Compactness(), lambda f: f.Normal(),
    lambda f: f.CenterOfMass(), lambda f: f.BoundingBox(), lambda f: Face.Angle(f, f), lambda f: f.CompassAngle(),
    lambda f: f.PlaneEquation(), lambda f: f.IsPlanar(), lambda f: f.IsConvex(), lambda f: f.IsManifold(),
    lambda f: Face.IsCoplanar(f, f), lambda f: f.ContainsPoint(0, 0, 0), lambda f: f.FacingToward(0, 0, 1),
    lambda f: f.InteriorAngles(), lambda f: f.ExteriorAngles(), lambda f: f.InternalVertex(),
    lambda f: f.VertexByParameters(0, 0), lambda f: f.NormalEdge(1), lambda f: f.Triangulate(), lambda f: repr(f),
])
def test_stale_face_is_refused(call):
    f = stale(lambda: Face.Circle(sides=40))  # large: its kept geometry must not answer either
    before = vf.store_stats()
    with pytest.raises(ValueError, match="Face handle is stale"):
        call(f)
    assert vf.store_stats() == before
