"""The global store: counts, clearing, stale handles, threads."""
import threading

import pytest

import vornalith_fast as vf
from vornalith_fast import Edge, Graph, Topology, Vertex, Wire


def test_counts_of_a_closed_wire(fresh):
    a, b, c = Vertex.Origin(), Vertex.ByCoordinates(1), Vertex.ByCoordinates(0, 1)
    Wire.ByVertices([a, b, c])
    assert vf.store_stats() == (3, 3, 1, 0, 0, 0, 0, 0)


def test_two_vertex_wire_is_one_edge(fresh):
    a, b = Vertex.Origin(), Vertex.ByCoordinates(1)
    Wire.ByVertices([a, b])
    assert vf.store_stats()[:3] == (2, 1, 1)


@pytest.mark.parametrize("vertices", [[], [None]])
def test_too_few_vertices(fresh, vertices):
    vs = [Vertex.Origin() for _ in vertices]
    with pytest.raises(ValueError, match="Wire requires at least 2 vertices"):
        Wire.ByVertices(vs)
    assert vf.store_stats()[1:3] == (0, 0)


def test_shared_edges_are_reused(fresh):
    a, b, c, d = (Vertex.ByCoordinates(x, y) for x, y in [(0, 0), (1, 0), (1, 1), (0, 1)])
    Wire.ByVertices([a, b, c, d])
    Wire.ByVertices([b, a, d])  # a-b and d-a exist already
    assert vf.store_stats()[1] == 5


def test_clear_store(fresh):
    v = Vertex.ByCoordinates(1, 2, 3)
    old = Topology.UUID(v)
    assert vf.clear_store() is None
    assert vf.clear_store() is None
    assert vf.store_stats() == (0,) * 8
    fresh_vertex = Vertex.Origin()
    assert Topology.UUID(fresh_vertex) > old
    assert Topology.UUID(v) == old  # the handle itself is still readable


def test_stale_vertex_is_refused(fresh):
    kept = Vertex.ByCoordinates(7, 8, 9)
    other = Vertex.ByCoordinates(1, 1, 1)
    vf.clear_store()
    # The table is empty: index out of range.
    with pytest.raises(ValueError, match=r"^Vertex handle is stale or foreign \(index 0, id \d+\)$"):
        kept.X()
    # A new vertex takes slot 0 again: the identifier no longer matches.
    Vertex.ByCoordinates(4, 5, 6)
    Vertex.ByCoordinates(4, 5, 6)
    for call in (kept.X, kept.Coordinates, kept.AdjacentVertices, lambda: repr(kept),
                 lambda: kept.Distance(other), lambda: Vertex.Origin().Distance(kept)):
        with pytest.raises(ValueError, match="stale or foreign"):
            call()
    before = vf.store_stats()
    with pytest.raises(ValueError, match="stale or foreign"):
        Wire.ByVertices([Vertex.Origin(), kept, Vertex.ByCoordinates(1)])
    assert vf.store_stats()[1:] == before[1:]  # no edge, no wire appended


def small_graph():
    a, b = Vertex.Origin(), Vertex.ByCoordinates(1)
    return Graph.ByVerticesEdges([a, b], [Edge.ByStartVertexEndVertex(a, b)])


@pytest.mark.parametrize("call", [
    lambda g, live: g.Order(), lambda g, live: repr(g), lambda g, live: g.Distance(Vertex.Origin(), Vertex.Origin()),
    lambda g, live: Graph.Union(live, g), lambda g, live: g.Reshape(),
])
def test_stale_graph_is_refused_as_a_graph(fresh, call):
    # A graph is two clusters of the store, which the caller never sees: the refusal names the Graph, in the
    # text of every other kind's.
    kept = small_graph()
    vf.clear_store()
    live = small_graph()
    with pytest.raises(ValueError, match=r"^Graph handle is stale or foreign \(index \d+, id \d+\)$"):
        call(kept, live)


def test_live_graph_with_a_stale_vertex_names_the_vertex(fresh):
    kept = Vertex.ByCoordinates(7, 8, 9)
    vf.clear_store()
    with pytest.raises(ValueError, match=r"^Vertex handle is stale or foreign"):
        small_graph().AddVertex(kept)


@pytest.mark.parametrize("call", [lambda: vf.clear_store(1), lambda: vf.store_stats(None)])
def test_store_functions_take_no_arguments(fresh, call):
    Vertex.Origin()
    with pytest.raises(TypeError):
        call()
    assert vf.store_stats()[0] == 1


def test_threads_create_vertices_and_share_edges(fresh):
    ring = [Vertex.ByCoordinates(i, 0, 0) for i in range(64)]
    per_thread = 500
    errors = []
    barrier = threading.Barrier(8)

    def work(t):
        try:
            barrier.wait()
            for i in range(per_thread):
                Vertex.ByCoordinates(t, i, 0)
                j = (i * 7 + t) % 63
                pair = [ring[j], ring[j + 1]] if (i + t) % 2 else [ring[j + 1], ring[j]]
                Wire.ByVertices(pair, close=False)
        except Exception as exc:  # pragma: no cover - reported below
            errors.append(exc)

    threads = [threading.Thread(target=work, args=(t,)) for t in range(8)]
    for th in threads:
        th.start()
    for th in threads:
        th.join()
    assert not errors
    vertices, edges, wires = vf.store_stats()[:3]
    assert vertices == 64 + 8 * per_thread
    assert edges == 63  # one edge per neighbouring pair, whatever the direction and thread
    assert wires == 8 * per_thread
    for i in range(1, 63):
        assert len(ring[i].AdjacentVertices()) == 2
