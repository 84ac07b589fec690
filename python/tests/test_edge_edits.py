"""Edge edits: new vertices and edges derived from an edge, which stays as it is."""
import pytest

import vornalith_fast as vf
from vornalith_fast import Edge, Face, Topology, Vertex

from conftest import points, stale, uuids

pytestmark = pytest.mark.usefixtures("fresh")


def ends(e):
    return [tuple(v.Coordinates()) for v in e.Vertices()]


@pytest.fixture
def e():
    """The edge (0, 0, 0) to (4, 0, 0)."""
    return Edge.ByCoordinates(0, 0, 0, 4, 0, 0)


def grown(before):
    return tuple(n - b for n, b in zip(vf.store_stats(), before))


def test_reverse_is_a_new_record_outside_edge_sharing(e):
    back = e.Reverse()
    assert ends(back) == [(4.0, 0.0, 0.0), (0.0, 0.0, 0.0)]
    assert Topology.UUID(back.StartVertex()) == Topology.UUID(e.EndVertex())
    again = e.Reverse()
    assert Topology.UUID(again) != Topology.UUID(back)
    assert vf.store_stats()[:2] == (2, 3)
    # The pair still names the source edge.
    assert Topology.UUID(Edge.ByStartVertexEndVertex(e.EndVertex(), e.StartVertex())) == Topology.UUID(e)
    assert uuids(e.AdjacentEdges()) == uuids([back, again])


def test_split_reuses_the_ends_and_keeps_the_source(e):
    before = vf.store_stats()
    first, second = e.SplitAt(0.25)
    assert grown(before)[:2] == (1, 2)
    assert ends(first) == [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0)]
    assert ends(second) == [(1.0, 0.0, 0.0), (4.0, 0.0, 0.0)]
    assert Topology.UUID(first.StartVertex()) == Topology.UUID(e.StartVertex())
    assert Topology.UUID(second.EndVertex()) == Topology.UUID(e.EndVertex())
    assert Topology.UUID(first.EndVertex()) == Topology.UUID(second.StartVertex())
    assert ends(e) == [(0.0, 0.0, 0.0), (4.0, 0.0, 0.0)]
    _, back = e.SplitAt(t=1.5)  # not clamped: the second part runs back
    assert ends(back) == [(6.0, 0.0, 0.0), (4.0, 0.0, 0.0)]


def test_split_edge_keeps_its_faces():
    a, b, c = points([(0, 0), (4, 0), (0, 4)])
    f = Face.ByVertices([a, b, c])
    ab = Edge.ByStartVertexEndVertex(a, b)
    parts = ab.SplitAt(0.5)
    assert uuids(ab.Faces()) == uuids([f])
    assert all(p.Faces() == [] for p in parts)


@pytest.mark.parametrize("method, args, at", [
    ("Bisect", (0.5,), (2.0, 0.0, 0.0)),
    ("Bisect", (2,), (8.0, 0.0, 0.0)),
    ("VertexByParameter", (2,), (4.0, 0.0, 0.0)),
    ("VertexByParameter", (-1,), (0.0, 0.0, 0.0)),
    ("VertexByParameter", (0.75,), (3.0, 0.0, 0.0)),
    ("VertexByDistance", (1,), (1.0, 0.0, 0.0)),
    ("VertexByDistance", (10,), (4.0, 0.0, 0.0)),
    ("VertexByDistance", (-1,), (0.0, 0.0, 0.0)),
])
def test_one_new_vertex(e, method, args, at):
    before = vf.store_stats()
    v = getattr(e, method)(*args)
    assert isinstance(v, Vertex) and tuple(v.Coordinates()) == at
    assert grown(before)[:2] == (1, 0)


@pytest.mark.parametrize("method, args, expected", [
    ("Trim", (0.25, 0.75), [(1.0, 0.0, 0.0), (3.0, 0.0, 0.0)]),
    ("Trim", (0.75, 0.25), [(3.0, 0.0, 0.0), (1.0, 0.0, 0.0)]),
    ("Trim", (-1, 2), [(0.0, 0.0, 0.0), (4.0, 0.0, 0.0)]),
    ("Trim", (0.5, 0.5), [(2.0, 0.0, 0.0), (2.0, 0.0, 0.0)]),
    ("Extend", (1,), [(0.0, 0.0, 0.0), (5.0, 0.0, 0.0)]),
    ("Extend", (-1,), [(-1.0, 0.0, 0.0), (4.0, 0.0, 0.0)]),
    ("Extend", (1, True), [(-1.0, 0.0, 0.0), (5.0, 0.0, 0.0)]),
    ("Extend", (-1, True), [(-1.0, 0.0, 0.0), (5.0, 0.0, 0.0)]),
    ("Extend", (0,), [(0.0, 0.0, 0.0), (4.0, 0.0, 0.0)]),
    ("SetLength", (2,), [(0.0, 0.0, 0.0), (2.0, 0.0, 0.0)]),
    ("SetLength", (-2,), [(0.0, 0.0, 0.0), (-2.0, 0.0, 0.0)]),
    ("Normalize", (), [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0)]),
])
def test_two_new_vertices_and_an_edge(e, method, args, expected):
    before = vf.store_stats()
    made = getattr(e, method)(*args)
    assert isinstance(made, Edge) and ends(made) == expected
    assert grown(before)[:2] == (2, 1)
    # Even a start at the source's own start point is a new vertex.
    assert Topology.UUID(made.StartVertex()) != Topology.UUID(e.StartVertex())


def test_keywords(e):
    assert ends(e.Extend(distance=1, both_sides=True)) == [(-1.0, 0.0, 0.0), (5.0, 0.0, 0.0)]
    assert ends(e.Trim(t2=0.5, t1=0)) == [(0.0, 0.0, 0.0), (2.0, 0.0, 0.0)]
    assert ends(e.SetLength(new_length=3)) == [(0.0, 0.0, 0.0), (3.0, 0.0, 0.0)]


@pytest.mark.parametrize("method, args", [
    ("Normalize", ()), ("SetLength", (3,)), ("Extend", (2,)), ("Extend", (2, True)),
])
def test_zero_length_edges_stay_zero_length(method, args):
    dot = Edge.ByCoordinates(1, 2, 3, 1, 2, 3)
    assert ends(getattr(dot, method)(*args)) == [(1.0, 2.0, 3.0)] * 2


def test_zero_length_vertex_by_distance_is_the_start():
    dot = Edge.ByCoordinates(1, 2, 3, 1, 2, 3)
    assert dot.VertexByDistance(5).Coordinates() == [1.0, 2.0, 3.0]


@pytest.mark.parametrize("method, args, name", [
    ("Extend", (1, 1), "both_sides"),
    ("Extend", (None,), "distance"),
    ("Trim", ("0", 1), "t1"),
    ("Trim", (0, None), "t2"),
    ("SplitAt", ([0.5],), "t"),
    ("Bisect", (None,), "t"),
    ("VertexByParameter", ("a",), "t"),
    ("VertexByDistance", (None,), "distance"),
    ("SetLength", (None,), "new_length"),
])
def test_wrong_arguments_make_nothing(e, method, args, name):
    before = vf.store_stats()
    with pytest.raises(TypeError, match=f"argument '{name}'"):
        getattr(e, method)(*args)
    assert vf.store_stats() == before


@pytest.mark.parametrize("method, args", [
    ("Reverse", ()), ("SplitAt", (0.5,)), ("Bisect", (0.5,)), ("VertexByParameter", (0.5,)),
    ("VertexByDistance", (1,)), ("Trim", (0, 1)), ("Extend", (1, True)), ("SetLength", (2,)),
    ("Normalize", ()),
])
def test_stale_edge_appends_nothing(method, args):
    old = stale(lambda: Edge.ByCoordinates(0, 0, 0, 4, 0, 0))
    before = vf.store_stats()
    with pytest.raises(ValueError, match="Edge handle is stale"):
        getattr(old, method)(*args)
    assert vf.store_stats() == before
