import pytest

import vornalith_fast as vf
from vornalith_fast import Edge, Face, Topology, Vertex, Wire

from conftest import points, stale, uuids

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
