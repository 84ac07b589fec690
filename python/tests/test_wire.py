import pytest

import vornalith_fast as vf
from vornalith_fast import Edge, Face, Topology, Vertex, Wire

from conftest import check_method_table, points, stale, uuids

pytestmark = pytest.mark.usefixtures("fresh")


class TestByVertices:
    def test_closed_by_default(self, square):
        w = Wire.ByVertices(square)
        assert w.IsClosed() is True
        assert len(w.Edges()) == 4
        assert uuids(w.Vertices()) == uuids(square)
        assert w.DebugOrientations() == [True] * 4
        assert w.IsManifold() is True

    def test_open_wire_has_one_edge_fewer(self, square):
        a, b, c, _ = square
        w = Wire.ByVertices([a, b, c], close=False)
        assert w.IsClosed() is False
        assert len(w.Edges()) == 2
        assert uuids(w.Vertices()) == uuids([a, b, c])
        assert w.IsManifold() is True

    @pytest.mark.parametrize("close", [True, False])
    def test_two_vertices_make_an_open_one_edge_wire(self, close):
        a, b = points([(0, 0), (1, 0)])
        w = Wire.ByVertices([a, b], close=close)
        assert w.IsClosed() is False
        assert uuids(w.Vertices()) == uuids([a, b])
        assert len(w.Edges()) == 1
        assert w.IsManifold() is False

    def test_reused_edge_walked_backwards(self, square):
        a, b, c, d = square
        Edge.ByStartVertexEndVertex(b, a)  # the bottom side exists, running right to left
        w = Wire.ByVertices(square)
        assert w.DebugOrientations() == [False, True, True, True]
        assert uuids(w.Vertices()) == uuids(square)
        # Walked through its flags the square still chains end to start.
        assert w.IsManifold() is True

    def test_repeated_last_vertex_asks_for_a_loop_edge(self, square):
        a, b, c, _ = square
        w = Wire.ByVertices([a, b, c, a])
        sides = w.Edges()
        assert len(sides) == 4
        assert uuids(sides[3].Vertices()) == uuids([a, a])

    @pytest.mark.parametrize("count", [0, 1])
    def test_fewer_than_two_vertices_are_refused(self, count):
        vs = points([(0, 0)])[:count]
        before = vf.store_stats()
        with pytest.raises(ValueError, match="^Wire requires at least 2 vertices$"):
            Wire.ByVertices(vs)
        assert vf.store_stats() == before

    @pytest.mark.parametrize(
        "make_arg, text",
        [
            (lambda vs: "abc", "argument 'vertices'"),
            (lambda vs: 5, "argument 'vertices'"),
            (lambda vs: vs + [Edge.ByCoordinates(0, 0, 0, 1, 1, 1)], "argument 'vertices'"),
            (lambda vs: vs + [None], "argument 'vertices'"),
        ],
    )
    def test_wrong_types(self, square, make_arg, text):
        arg = make_arg(square)
        before = vf.store_stats()
        with pytest.raises(TypeError, match=text):
            Wire.ByVertices(arg)
        assert vf.store_stats() == before

    def test_close_must_be_a_bool(self, square):
        with pytest.raises(TypeError, match="argument 'close'"):
            Wire.ByVertices(square, close=1)

    def test_stale_vertex_late_in_the_list_leaves_no_edges(self, square):
        old = stale(lambda: Vertex.ByCoordinates(9, 9, 9))
        fresh = points([(0, 0), (1, 0), (1, 1)])
        before = vf.store_stats()
        with pytest.raises(ValueError, match="Vertex handle is stale"):
            Wire.ByVertices(fresh + [old])
        assert vf.store_stats() == before

    def test_any_sequence_of_vertices(self, square):
        w = Wire.ByVertices(tuple(square), False)
        assert uuids(w.Vertices()) == uuids(square)


class TestByEdges:
    def test_empty_wire(self):
        w = Wire.ByEdges([])
        assert w.IsClosed() is False
        assert w.Edges() == [] and w.Vertices() == [] and w.Faces() == []
        assert w.DebugOrientations() == []
        assert w.IsManifold() is False

    def test_flags_follow_how_edges_meet(self, square):
        a, b, c, d = square
        ab = Edge.ByStartVertexEndVertex(a, b)
        cb = Edge.ByStartVertexEndVertex(c, b)
        cd = Edge.ByStartVertexEndVertex(c, d)
        ad = Edge.ByStartVertexEndVertex(a, d)
        closed = Wire.ByEdges([ab, cb, cd, ad])
        assert closed.DebugOrientations() == [True, False, True, False]
        assert closed.IsClosed() is True
        assert uuids(closed.Vertices()) == uuids([a, b, c, d])
        assert closed.IsManifold() is True
        # The first edge is turned round when it meets the second at its start.
        open_ = Wire.ByEdges([ab, ad, cd])
        assert open_.DebugOrientations() == [False, True, False]
        assert open_.IsClosed() is False
        assert uuids(open_.Vertices()) == uuids([b, a, d, c])

    def test_edges_that_do_not_meet_are_kept_but_not_manifold(self, square):
        a, b, c, d = square
        w = Wire.ByEdges([Edge.ByStartVertexEndVertex(a, b), Edge.ByStartVertexEndVertex(c, d)])
        assert len(w.Edges()) == 2
        assert w.IsManifold() is False

    def test_wrong_types(self, square):
        e = Edge.ByStartVertexEndVertex(*square[:2])
        for arg in ("ab", [e, square[0]], e):
            with pytest.raises(TypeError, match="argument 'edges'"):
                Wire.ByEdges(arg)


class TestQueries:
    def test_faces_using_the_wire_in_link_order(self, square):
        w = Wire.ByVertices(square)
        f1 = Face.ByWire(w)
        f2 = Face.ByWires([w, w])  # outline and hole: listed once per use
        assert uuids(w.Faces()) == uuids([f1, f2, f2])

    def test_new_objects_on_every_call(self, square):
        w = Wire.ByVertices(square)
        first, second = w.Edges(), w.Edges()
        assert all(x is not y for x, y in zip(first, second))
        assert uuids(first) == uuids(second)

    @pytest.mark.parametrize(
        "method", ["IsClosed", "IsManifold", "Edges", "Vertices", "Faces", "DebugOrientations"]
    )
    def test_stale_wire_is_refused(self, method):
        w = stale(lambda: Wire.ByVertices(points([(0, 0), (1, 0), (1, 1)])))
        with pytest.raises(ValueError, match="Wire handle is stale"):
            getattr(w, method)()


class TestMeasures:
    def test_unit_square(self, square):
        w = Wire.ByVertices(square)
        assert w.Length() == 4.0
        assert w.Area() == 1.0
        assert w.Normal() == (0.0, 0.0, 1.0)
        assert w.CenterOfMass() == (0.5, 0.5, 0.0)
        assert w.BoundingBox() == ((0.0, 0.0, 0.0), (1.0, 1.0, 0.0))
        assert w.IsPlanar() is True
        assert repr(w) == "Wire(closed=true, length=4.0000)"

    def test_clockwise_ring_turns_the_normal_not_the_area(self, square):
        w = Wire.ByVertices(square[::-1])
        assert w.Normal() == (0.0, 0.0, -1.0)
        assert w.Area() == 1.0

    def test_open_wire_has_no_area_but_a_normal(self, square):
        w = Wire.ByVertices(square[:3], close=False)
        assert w.Area() == 0.0
        assert w.Normal() == (0.0, 0.0, 1.0)
        assert repr(w) == "Wire(closed=false, length=2.0000)"

    def test_collinear_ring_has_no_normal(self):
        w = Wire.ByVertices(points([(0, 0), (1, 0), (3, 0)]))
        assert w.Normal() is None
        assert w.Area() == 0.0

    def test_planarity_and_box_in_3d(self):
        flat = Wire.ByVertices(points([(0, 0), (2, 0), (2, 1), (0, 1)], z=3.0))
        assert flat.IsPlanar() is True
        a, b, c = points([(0, 0), (2, 0), (2, 1)])
        bent = Wire.ByVertices([a, b, c, Vertex.ByCoordinates(0, 1, 1e-9)])
        assert bent.IsPlanar() is False
        assert bent.BoundingBox() == ((0.0, 0.0, 0.0), (2.0, 1.0, 1e-9))

    def test_box_passes_over_nan(self):
        a, b = points([(1, 5), (3, -1)])
        w = Wire.ByVertices([a, Vertex.ByCoordinates(float("nan"), 0, 2), b], close=False)
        assert w.BoundingBox() == ((1.0, -1.0, 0.0), (3.0, 5.0, 2.0))

    @pytest.mark.parametrize(
        "kwargs, expected",
        [
            ({}, 3.414214),  # six decimals by default
            ({"mantissa": None}, 2 + 2**0.5),
            ({"mantissa": 2}, 3.41),
            ({"mantissa": 0}, 3.0),
            ({"mantissa": -1}, 0.0),
        ],
    )
    def test_length_rounding(self, kwargs, expected):
        w = Wire.ByVertices(points([(0, 0), (1, 0), (1, 1)]))  # perimeter 2 + sqrt(2)
        assert w.Length(**kwargs) == expected

    def test_length_rounds_to_tens(self):
        w = Wire.ByVertices(points([(0, 0), (15, 0)]))
        assert w.Length(mantissa=-1) == 20.0
        assert w.Length(mantissa=400) != w.Length(mantissa=400)  # NaN past the double range

    @pytest.mark.parametrize(
        "kwargs, error",
        [({"mantissa": 2.0}, TypeError), ({"mantissa": 2**40}, OverflowError), ({"mantissa": "2"}, TypeError)],
    )
    def test_length_mantissa_type(self, square, kwargs, error):
        with pytest.raises(error):
            Wire.ByVertices(square).Length(**kwargs)

    def test_empty_wire(self):
        w = Wire.ByEdges([])
        assert w.Length() == 0.0 and w.Length(mantissa=None) == 0.0
        assert w.Area() == 0.0
        assert w.CenterOfMass() == (0.0, 0.0, 0.0)
        assert w.Normal() is None
        assert w.BoundingBox() == ((0.0, 0.0, 0.0), (0.0, 0.0, 0.0))
        assert w.StartVertex() is None and w.EndVertex() is None
        assert w.InteriorAngles() == [] and w.ExteriorAngles() == []
        assert w.IsPlanar() is True
        assert repr(w).startswith("Wire(closed=false, length=")


class TestWalk:
    """Start, end and angles answer for the wire as it is walked."""

    def test_wire_whose_edges_all_run_backwards(self, square):
        a, b, c, _ = square
        ab = Edge.ByStartVertexEndVertex(a, b)
        bc = Edge.ByStartVertexEndVertex(b, c)
        w = Wire.ByEdges([bc, ab])  # walked c -> b -> a
        assert w.DebugOrientations() == [False, False]
        assert uuids(w.Vertices()) == uuids([c, b, a])
        assert Topology.UUID(w.StartVertex()) == Topology.UUID(c)
        assert Topology.UUID(w.EndVertex()) == Topology.UUID(a)
        assert w.IsManifold() is True
        assert w.InteriorAngles() == pytest.approx([90.0])

    def test_closed_wire_starts_and_ends_at_its_first_vertex(self, square):
        a, b, c, d = square
        Edge.ByStartVertexEndVertex(b, a)
        w = Wire.ByVertices(square)
        assert Topology.UUID(w.StartVertex()) == Topology.UUID(a)
        assert Topology.UUID(w.EndVertex()) == Topology.UUID(a)

    def test_inverted_face_ring(self, square):
        ring = Face.ByVertices(square).Invert().ExternalBoundary()
        assert ring.DebugOrientations() == [False] * 4
        assert ring.IsManifold() is True
        assert ring.InteriorAngles() == pytest.approx([90.0] * 4)
        assert ring.Normal() == (0.0, 0.0, -1.0)

    def test_triangle_reusing_an_edge_backwards(self):
        a, b, c = points([(0, 0), (1, 0), (0, 1)])
        Edge.ByStartVertexEndVertex(b, a)
        w = Wire.ByVertices([a, b, c])
        assert w.DebugOrientations() == [False, True, True]
        assert w.InteriorAngles() == pytest.approx([90.0, 45.0, 45.0])
        assert w.ExteriorAngles() == pytest.approx([90.0, 135.0, 135.0])


class TestAngles:
    @pytest.mark.parametrize(
        "xy, close, interior",
        [
            ([(0, 0), (1, 0), (1, 1), (0, 1)], True, [90, 90, 90, 90]),
            ([(0, 0), (1, 0), (0, 1)], True, [90, 45, 45]),
            # An open wire has one joint fewer than it has edges.
            ([(0, 0), (1, 0), (1, 1)], False, [90]),
            ([(0, 0), (1, 0), (2, 0), (2, 1)], False, [180, 90]),
            ([(0, 0), (1, 0), (0, 0.5)], False, [pytest.approx(26.565051177, abs=1e-6)]),
            ([(0, 0), (1, 0)], False, []),
            # The concave corner of an L reports 360 minus its 270 degrees.
            ([(0, 0), (2, 0), (2, 1), (1, 1), (1, 2), (0, 2)], True, [90] * 6),
        ],
    )
    def test_interior_and_exterior(self, xy, close, interior):
        w = Wire.ByVertices(points(xy), close=close)
        assert w.InteriorAngles() == pytest.approx(interior)
        assert w.ExteriorAngles() == pytest.approx([180 - x for x in w.InteriorAngles()])

    def test_options_are_converted_but_unused(self, square):
        w = Wire.ByVertices(points([(0, 0), (1, 0), (0, 0.3)]))
        assert w.InteriorAngles(tolerance=5, mantissa=0) == w.InteriorAngles()
        assert w.ExteriorAngles(0.5, 1) == w.ExteriorAngles()
        with pytest.raises(OverflowError):
            w.InteriorAngles(mantissa=-1)
        with pytest.raises(TypeError, match="argument 'tolerance'"):
            w.ExteriorAngles(tolerance=None)
        with pytest.raises(TypeError, match="argument 'mantissa'"):
            w.InteriorAngles(mantissa=1.5)


@pytest.mark.parametrize(
    "method",
    ["IsPlanar", "Length", "Area", "CenterOfMass", "Normal", "BoundingBox", "StartVertex", "EndVertex",
     "InteriorAngles", "ExteriorAngles", "__repr__"],
)
def test_stale_wire_measures_are_refused(method):
    w = stale(lambda: Wire.ByVertices(points([(0, 0), (1, 0), (1, 1)])))
    with pytest.raises(ValueError, match="Wire handle is stale"):
        getattr(w, method)()


WIRE_METHODS = [
    ("ByVertices", "ByVertices(vertices, close=True)", "Create a wire from vertices"),
    ("ByEdges", "ByEdges(edges)", "Create a wire from edges"),
    ("IsClosed", "IsClosed($self)", "Check if the wire is closed"),
    ("IsManifold", "IsManifold($self)", "Check if the wire is manifold"),
    ("IsPlanar", "IsPlanar($self)", "Check if the wire is planar"),
    ("Length", "Length($self, mantissa=...)", "Get the length"),
    ("Area", "Area($self)", "Get the area (if closed)"),
    ("CenterOfMass", "CenterOfMass($self)", "Get the center of mass"),
    ("Normal", "Normal($self)", "Get the normal (if planar)"),
    ("BoundingBox", "BoundingBox($self)", "Get the bounding box"),
    ("Edges", "Edges($self)", "Get all edges"),
    ("Vertices", "Vertices($self)", "Get all vertices"),
    ("Faces", "Faces($self)", "Get faces using this wire"),
    ("StartVertex", "StartVertex($self)", "Get the start vertex"),
    ("EndVertex", "EndVertex($self)", "Get the end vertex"),
    ("DebugOrientations", "DebugOrientations($self)", "Debug: get edge orientations"),
    ("InteriorAngles", "InteriorAngles($self, tolerance=0.0001, mantissa=6)", "Get interior angles at each vertex"),
    ("ExteriorAngles", "ExteriorAngles($self, tolerance=0.0001, mantissa=6)", "Get exterior angles at each vertex"),
    ("Line", 'Line(origin=None, length=1.0, direction=None, sides=2, placement="center", tolerance=0.0001)',
     "Create a line wire"),
    ("Spiral", 'Spiral(origin=None, radius_a=0.05, radius_b=0.5, height=1.0, turns=10, sides=36, clockwise=False, '
     'direction=None, placement="center", tolerance=0.0001)', "Create a spiral wire"),
    ("VertexByParameter", "VertexByParameter($self, u)", "Get vertex by parameter t in [0, 1]"),
    ("VertexByDistance", "VertexByDistance($self, distance=0.0, origin=None, tolerance=0.0001)",
     "Get vertex by distance along the wire"),
    ("ParameterAtVertex", "ParameterAtVertex($self, vertex, tolerance=0.0001)", "Get parameter at a vertex"),
    ("IsSimilar", "IsSimilar(wire_a, wire_b, ang_tolerance=0.1, tolerance=0.0001)", "Check if two wires are similar"),
    ("Reverse", "Reverse($self)", "Reverse the wire direction"),
    ("Invert", "Invert($self)", "Invert the wire (same as reverse)"),
    ("Close", "Close($self)", "Close the wire if not already closed"),
    ("Split", "Split($self)", "Split wire into individual edges"),
    ("Project", "Project($self, face, direction=None, tolerance=0.0001)", "Project wire onto a face"),
    ("ByOffset", "ByOffset(wire, offset, miter_threshold=2.0)", "Create an offset wire (2D offset)"),
    ("Offset", "Offset($self, offset, miter_threshold=2.0)", "Offset this wire (instance method)"),
    ("Fillet", "Fillet($self, radius, segments=8)", "Create a fillet (rounded corners) on the wire"),
]


def test_published_method_table():
    check_method_table(Wire, WIRE_METHODS)
    # With the twelve profiles and the four dictionary methods: 48 in all.
    assert len([k for k in vars(Wire) if not k.startswith("_")]) == 48
    with pytest.raises(TypeError, match="No constructor defined for Wire"):
        Wire()
