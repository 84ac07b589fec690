import pytest

import vornalith_fast as vf
from vornalith_fast import Edge, Face, Topology, Vertex, Wire

from conftest import check_method_table, points, stale, uuids

pytestmark = pytest.mark.usefixtures("fresh")


def edge_count():
    return vf.store_stats()[1]


class TestByStartVertexEndVertex:
    def test_one_record_per_vertex_pair_in_either_order(self):
        a, b = points([(0, 0), (1, 0)])
        first = Edge.ByStartVertexEndVertex(a, b)
        assert edge_count() == 1
        again = Edge.ByStartVertexEndVertex(a, b)
        backwards = Edge.ByStartVertexEndVertex(b, a)
        assert edge_count() == 1
        assert first is not again
        assert uuids([first, again, backwards]) == [Topology.UUID(first)] * 3
        # The first call fixed the direction.
        assert Topology.UUID(backwards.StartVertex()) == Topology.UUID(a)

    def test_coincident_vertex_records_get_separate_edges(self):
        here, twin, other = points([(0, 0), (0, 0), (5, 5)])
        one = Edge.ByStartVertexEndVertex(other, here)
        two = Edge.ByStartVertexEndVertex(other, twin)
        assert Topology.UUID(one) != Topology.UUID(two)

    def test_loop_edge_is_shared_too(self):
        (a,) = points([(2, 3)])
        loop = Edge.ByStartVertexEndVertex(a, a)
        assert uuids(loop.Vertices()) == [Topology.UUID(a)] * 2
        assert Topology.UUID(Edge.ByStartVertexEndVertex(a, a)) == Topology.UUID(loop)
        assert repr(loop) == "Edge(length=0.0000)"

    def test_tolerance_and_silent_have_no_effect(self):
        a, b = points([(0, 0), (1e-9, 0)])
        e = Edge.ByStartVertexEndVertex(a, b, tolerance=5.0, silent=True)
        assert uuids(e.Vertices()) == uuids([a, b])
        assert Topology.UUID(Edge.ByStartVertexEndVertex(start=a, end=b)) == Topology.UUID(e)

    @pytest.mark.parametrize(
        "kwargs, name",
        [
            ({"silent": 1}, "silent"),
            ({"tolerance": None}, "tolerance"),
            ({"tolerance": "0.1"}, "tolerance"),
        ],
    )
    def test_option_types(self, kwargs, name):
        a, b = points([(0, 0), (1, 0)])
        with pytest.raises(TypeError, match=f"argument '{name}'"):
            Edge.ByStartVertexEndVertex(a, b, **kwargs)
        assert edge_count() == 0

    @pytest.mark.parametrize("bad_position", [0, 1])
    def test_wrong_class_names_the_argument(self, bad_position):
        a, b = points([(0, 0), (1, 0)])
        w = Wire.ByVertices([a, b])
        before = vf.store_stats()
        args = [a, b]
        args[bad_position] = w
        with pytest.raises(TypeError, match=f"argument '{['start', 'end'][bad_position]}'"):
            Edge.ByStartVertexEndVertex(*args)
        assert vf.store_stats() == before

    def test_stale_vertex_appends_nothing(self):
        (old,) = points([(0, 0)])
        vf.clear_store()
        heir, fresh = points([(0, 0), (1, 1)])  # heir now holds the stale object's slot
        before = vf.store_stats()
        with pytest.raises(ValueError, match="Vertex handle is stale"):
            Edge.ByStartVertexEndVertex(fresh, old)
        assert vf.store_stats() == before
        assert heir.AdjacentVertices() == [] and fresh.AdjacentVertices() == []


class TestByCoordinates:
    def test_two_new_vertices_and_a_new_edge(self):
        e = Edge.ByCoordinates(0, 0, 0, 3, 4, 0)
        assert vf.store_stats()[:2] == (2, 1)
        assert repr(e) == "Edge(length=5.0000)"
        assert e.StartVertex().Coordinates() == [0.0, 0.0, 0.0]
        assert e.EndVertex().Coordinates() == [3.0, 4.0, 0.0]

    def test_equal_coordinates_still_make_distinct_vertices(self):
        e = Edge.ByCoordinates(0, 0, 0, 0, 0, 0)
        s, t = e.Vertices()
        assert Topology.UUID(s) != Topology.UUID(t)
        assert uuids(Edge.SharedVertices(e, e)) == uuids([s, t])
        assert vf.store_stats()[:2] == (2, 1)

    def test_all_six_numbers_are_required(self):
        with pytest.raises(TypeError, match="z2"):
            Edge.ByCoordinates(0, 0, 0, 1, 1)
        with pytest.raises(TypeError, match="argument 'y2'"):
            Edge.ByCoordinates(0, 0, 0, 1, None, 1)
        assert vf.store_stats()[:2] == (0, 0)


@pytest.mark.parametrize(
    "end, text",
    [
        ((3, 4, 0), "Edge(length=5.0000)"),
        ((0.00015, 0, 0), "Edge(length=0.0001)"),  # the double lies just below the tie
        ((0.00005, 0, 0), "Edge(length=0.0001)"),  # and this one just above
        ((0.00004, 0, 0), "Edge(length=0.0000)"),
        ((float("nan"), 0, 0), "Edge(length=NaN)"),
        ((float("inf"), 0, 0), "Edge(length=inf)"),
    ],
)
def test_repr(end, text):
    assert repr(Edge.ByCoordinates(0, 0, 0, *end)) == text


class TestNavigation:
    def test_isolated_edge(self):
        e = Edge.ByCoordinates(0, 0, 0, 1, 0, 0)
        vs = e.Vertices()
        assert isinstance(vs, tuple) and len(vs) == 2
        assert uuids(vs) == uuids([e.StartVertex(), e.EndVertex()])
        assert e.Wires() == [] and e.Faces() == []
        assert e.IsManifold() is False

    def test_parents_in_link_order(self, square):
        w1 = Wire.ByVertices(square)
        f1 = Face.ByWire(w1)
        f2 = Face.ByVertices(square)  # same edges, a wire and a face of its own
        e = w1.Edges()[0]
        assert uuids(e.Wires()) == uuids([w1, f2.ExternalBoundary()])
        assert uuids(e.Faces()) == uuids([f1, f2])

    def test_wire_walking_an_edge_twice_is_listed_twice(self):
        e = Edge.ByCoordinates(0, 0, 0, 1, 0, 0)
        w = Wire.ByEdges([e, e])
        assert uuids(e.Wires()) == [Topology.UUID(w)] * 2

    def test_shared_vertices(self):
        a, b, c, twin_b = points([(0, 0), (1, 0), (2, 0), (1, 0)])
        ab = Edge.ByStartVertexEndVertex(a, b)
        bc = Edge.ByStartVertexEndVertex(b, c)
        ca = Edge.ByStartVertexEndVertex(c, a)
        loop = Edge.ByStartVertexEndVertex(b, b)
        apart = Edge.ByStartVertexEndVertex(twin_b, c)
        cases = [
            ((ab, ab), [a, b]),
            ((ab, bc), [b]),
            ((bc, ab), [b]),
            ((ab, ca), [a]),
            ((loop, loop), [b]),
            ((loop, ab), [b]),
            ((ab, apart), []),  # coincident but distinct records are not shared
        ]
        for (e1, e2), expected in cases:
            assert uuids(Edge.SharedVertices(e1, e2)) == uuids(expected)
        assert uuids(Edge.SharedVertices(edge2=ab, edge1=ca)) == uuids([a])
        with pytest.raises(TypeError, match="argument 'edge2'"):
            Edge.SharedVertices(ab, a)

    @pytest.mark.parametrize("face_count, manifold", [(0, False), (1, False), (2, True), (3, False)])
    def test_manifold_means_exactly_two_faces(self, face_count, manifold):
        a, b = points([(0, 0), (1, 0)])
        for i in range(face_count):
            (apex,) = points([(0.5, 1 + i)])
            Face.ByVertices([a, b, apex])
        assert Edge.ByStartVertexEndVertex(a, b).IsManifold() is manifold

    @pytest.mark.parametrize(
        "method", ["StartVertex", "EndVertex", "Vertices", "Wires", "Faces", "IsManifold", "__repr__"]
    )
    def test_stale_edge_is_refused(self, method):
        e = stale(lambda: Edge.ByCoordinates(0, 0, 0, 1, 0, 0))
        with pytest.raises(ValueError, match="Edge handle is stale"):
            getattr(e, method)()


class TestByOriginDirectionLength:
    @pytest.mark.parametrize(
        "direction, length, end",
        [
            ([1], 2, (2**0.5, 0.0, 2**0.5)),  # missing z is 1, missing y is 0
            ([], 3, (0.0, 0.0, 3.0)),
            ((0, 2, 0), 1.5, (0.0, 1.5, 0.0)),  # normalised before scaling
            ([0, 0, 0], 5, (0.0, 0.0, 0.0)),  # no direction: a zero-length edge
            ([3, 4, 0, 99], 10, (6.0, 8.0, 0.0)),  # items after the third are ignored
            ([1, 0, 0], -2, (-2.0, 0.0, 0.0)),
        ],
    )
    def test_end_point(self, direction, length, end):
        (origin,) = points([(1, 1)], z=1.0)
        e = Edge.ByOriginDirectionLength(origin, direction, length)
        start, stop = e.Vertices()
        assert start.Coordinates() == [1.0, 1.0, 1.0]
        assert stop.Coordinates() == pytest.approx([1 + end[0], 1 + end[1], 1 + end[2]], abs=1e-12)
        # Both ends are new records: the origin vertex is copied, not used.
        assert Topology.UUID(start) != Topology.UUID(origin)
        assert vf.store_stats()[:2] == (3, 1)

    @pytest.mark.parametrize(
        "args, name",
        [
            ((None, [1, 0, 0], 1.0), "origin"),
            (("origin", "xyz", 1.0), "direction"),
            (("origin", [1, "y"], 1.0), "direction"),
            (("origin", 7, 1.0), "direction"),
            (("origin", [1, 0, 0], None), "length"),
        ],
    )
    def test_wrong_types_create_nothing(self, args, name):
        (origin,) = points([(0, 0)])
        args = tuple(origin if a == "origin" else a for a in args)
        with pytest.raises(TypeError, match=f"argument '{name}'"):
            Edge.ByOriginDirectionLength(*args)
        assert vf.store_stats()[:2] == (1, 0)

    def test_stale_origin_creates_nothing(self):
        old = stale(lambda: Vertex.ByCoordinates(0, 0, 0))
        before = vf.store_stats()
        with pytest.raises(ValueError, match="Vertex handle is stale"):
            Edge.ByOriginDirectionLength(old, [1, 0, 0], 1.0)
        assert vf.store_stats() == before


class TestByFaceNormal:
    def test_from_the_centre_along_the_unit_normal(self, square):
        f = Face.ByVertices(square)
        up = Edge.ByFaceNormal(f, 2)
        assert [v.Coordinates() for v in up.Vertices()] == [[0.5, 0.5, 0.0], [0.5, 0.5, 2.0]]
        down = Edge.ByFaceNormal(face=f.Invert(), length=2)
        assert down.EndVertex().Coordinates() == [0.5, 0.5, -2.0]

    def test_centre_counts_hole_vertices(self):
        outer = Wire.ByVertices(points([(0, 0), (4, 0), (4, 4), (0, 4)]))
        hole = Wire.ByVertices(points([(1, 1), (2, 1), (2, 2), (1, 2)]))
        e = Edge.ByFaceNormal(Face.ByWires([outer, hole]), 1)
        assert e.StartVertex().Coordinates() == [1.75, 1.75, 0.0]

    def test_face_without_a_normal_gives_none_and_makes_nothing(self):
        f = Face.ByVertices(points([(0, 0), (1, 0), (2, 0)]))  # collinear
        before = vf.store_stats()
        assert Edge.ByFaceNormal(f, 1.0) is None
        assert vf.store_stats() == before

    def test_refusals(self, square):
        with pytest.raises(TypeError, match="argument 'face'"):
            Edge.ByFaceNormal(Wire.ByVertices(square), 1.0)
        old = stale(lambda: Face.ByVertices(points([(0, 0), (1, 0), (1, 1)])))
        before = vf.store_stats()
        with pytest.raises(ValueError, match="Face handle is stale"):
            Edge.ByFaceNormal(old, 1.0)
        assert vf.store_stats() == before


class TestAdjacentEdges:
    def test_start_vertex_edges_first_without_itself(self, square):
        a, b, c, d = square
        chain = Wire.ByVertices([a, b, c, d], close=False).Edges()
        assert uuids(chain[1].AdjacentEdges()) == uuids([chain[0], chain[2]])
        p, q, r = points([(5, 5), (6, 5), (6, 6)])
        pq, qr, rp = Wire.ByVertices([p, q, r]).Edges()
        # At p: the closing edge r-p; then at q: q-r. Each edge once, never itself.
        assert uuids(pq.AdjacentEdges()) == uuids([rp, qr])

    def test_isolated_and_loop_edges(self):
        assert Edge.ByCoordinates(0, 0, 0, 1, 0, 0).AdjacentEdges() == []
        (a,) = points([(0, 0)])
        loop = Edge.ByStartVertexEndVertex(a, a)
        other = Edge.ByStartVertexEndVertex(a, Vertex.ByCoordinates(1, 0, 0))
        assert uuids(loop.AdjacentEdges()) == uuids([other])
        assert uuids(other.AdjacentEdges()) == uuids([loop])


EDGE_METHODS = [
    ("ByStartVertexEndVertex", "ByStartVertexEndVertex(start, end, tolerance=0.0001, silent=False)",
     "Create an edge from start and end vertices"),
    ("ByCoordinates", "ByCoordinates(x1, y1, z1, x2, y2, z2)", "Create an edge from coordinates"),
    ("ByOriginDirectionLength", "ByOriginDirectionLength(origin, direction, length)",
     "Create an edge by origin, direction, and length"),
    ("ByFaceNormal", "ByFaceNormal(face, length)", "Create an edge along the normal of a face"),
    ("StartVertex", "StartVertex($self)", "Get the start vertex"),
    ("EndVertex", "EndVertex($self)", "Get the end vertex"),
    ("Vertices", "Vertices($self)", "Get both vertices"),
    ("Wires", "Wires($self)", "Get all wires containing this edge"),
    ("Faces", "Faces($self)", "Get all faces containing this edge"),
    ("AdjacentEdges", "AdjacentEdges($self)", "Get adjacent edges (sharing a vertex)"),
    ("SharedVertices", "SharedVertices(edge1, edge2)", "Get shared vertices between two edges"),
    ("IsManifold", "IsManifold($self)", "Check if the edge is manifold"),
    ("Length", "Length($self, mantissa=...)", "Get the length"),
    ("Quadrance", "Quadrance($self)", "Get the quadrance (squared length) of the edge"),
    ("Direction", "Direction($self)", "Get the direction (normalized)"),
    ("Normal", "Normal($self)", "Get the normal to the edge (perpendicular in XY plane)"),
    ("Midpoint", "Midpoint($self)", "Get the midpoint"),
    ("CenterOfMass", "CenterOfMass($self)", "Get the center of mass"),
    ("Evaluate", "Evaluate($self, t)", "Evaluate a point along the edge at parameter t \u2208 [0, 1]"),
    ("ClosestParameter", "ClosestParameter($self, point)",
     "Get the parameter of the closest point on the edge to a given point"),
    ("ClosestPoint", "ClosestPoint($self, point)", "Get the closest point on the edge to a given point"),
    ("DistanceToPoint", "DistanceToPoint($self, point)", "Get the distance from a point to the edge"),
    ("ParameterAtVertex", "ParameterAtVertex($self, vertex)", "Get parameter value at a vertex on the edge"),
    ("Angle", "Angle(edge1, edge2)", "Get the angle between two edges in degrees"),
    ("Spread", "Spread(edge1, edge2)", "Get the spread (squared sine of angle) between two edges"),
    ("IsParallel", "IsParallel(edge1, edge2, tolerance=0.0001)", "Check if two edges are parallel"),
    ("IsCollinear", "IsCollinear(edge1, edge2, tolerance=0.0001)", "Check if two edges are collinear"),
    ("IsCoplanar", "IsCoplanar(edge1, edge2, tolerance=0.0001)", "Check if two edges are coplanar"),
    ("Reverse", "Reverse($self)", "Reverse the edge direction"),
    ("SplitAt", "SplitAt($self, t)", "Split the edge at parameter t"),
    ("Bisect", "Bisect($self, t)", "Bisect the edge at a given parameter"),
    ("VertexByParameter", "VertexByParameter($self, t)", "Get vertex by parameter t in [0, 1]"),
    ("VertexByDistance", "VertexByDistance($self, distance)", "Get vertex by distance along the edge"),
    ("Trim", "Trim($self, t1, t2)", "Trim the edge to a new parameter range"),
    ("Extend", "Extend($self, distance, both_sides=False)", "Extend the edge by a distance"),
    ("SetLength", "SetLength($self, new_length)", "Set the length of the edge"),
    ("Normalize", "Normalize($self)", "Normalize the edge to unit length"),
    ("ByOffset2D", "ByOffset2D($self, offset)", "Create an offset edge in 2D (XY plane)"),
    ("Intersect2D", "Intersect2D(edge1, edge2, tolerance=0.0001)", "Find intersection point of two edges in 2D"),
    ("Equation2D", "Equation2D($self)", "Get the 2D line equation coefficients (ax + by + c = 0)"),
    ("ExtendToEdge", "ExtendToEdge($self, other, tolerance=0.0001)", "Extend edge to intersect another edge"),
    ("TrimByEdge", "TrimByEdge($self, cutter, tolerance=0.0001)",
     "Trim edge by another edge (at intersection point)"),
    ("Align2D", "Align2D($self)", "Align the edge to 2D (project to XY plane)"),
]


def test_published_method_table():
    check_method_table(Edge, EDGE_METHODS)
    # With the four dictionary methods, the class's 47.
    assert len([name for name in vars(Edge) if name[0].isupper()]) == 47
    with pytest.raises(TypeError, match="No constructor defined for Edge"):
        Edge()
