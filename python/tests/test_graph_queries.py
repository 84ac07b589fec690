"""Degrees and adjacency, connectivity, distances and paths of graphs: a table
of small graphs with their answers, the tolerance rules, deep graphs, and
differential tests against networkx on random simple graphs."""
import math
import random
import subprocess
import sys
import textwrap
import threading

import pytest

import vornalith_fast as vf
from vornalith_fast import Edge, Graph, Topology, Vertex, Wire

from child_limits import memory_cap
from graph_helpers import make_graph, on_x

pytestmark = pytest.mark.usefixtures("fresh")

# name: (coordinates, edges as index pairs, vertex cluster as indices or None for all)
GRAPHS = {
    # One vertex outside the graph, for the queries that take a vertex.
    "empty": ([(0, 0, 0)], [], []),
    "lone": ([(0, 0, 0)], [], None),
    "two apart": ([(0, 0, 0), (5, 0, 0)], [], None),
    "path": (on_x(3), [(0, 1), (1, 2)], None),
    "triangle": ([(0, 0, 0), (1, 0, 0), (0, 1, 0)], [(0, 1), (1, 2), (2, 0)], None),
    "square": ([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)], [(0, 1), (1, 2), (2, 3), (3, 0)], None),
    "bowtie": ([(0, 0, 0), (0, 1, 0), (1, 0.5, 0), (2, 0, 0), (2, 1, 0)],
               [(0, 1), (1, 2), (2, 0), (2, 3), (3, 4), (4, 2)], None),
    # A second edge record between the same positions, over other vertex records.
    "parallel": ([(0, 0, 0), (1, 0, 0), (1, 0, 0), (0, 0, 0)], [(0, 1), (2, 3)], [0, 1]),
    # An edge whose two ends lie at the first vertex.
    "loop": ([(0, 0, 0), (1, 0, 0), (0, 0, 0.0001)], [(0, 1), (0, 2)], [0, 1]),
    # Three edges of which two join the same pair.
    "pair twice": ([(0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 0, 0), (0, 0, 0)], [(0, 1), (3, 4), (1, 2)], [0, 1, 2]),
    "repeated member": ([(0, 0, 0)], [], [0, 0]),
    # The third vertex coincides with the first, so nothing is located at it.
    "coincident": ([(0, 0, 0), (1, 0, 0), (0, 0, 0)], [(0, 1)], None),
    # Vertices joined only through edges whose ends lie nowhere near them.
    "unlocated": ([(0, 0, 0), (1, 0, 0), (0, 0, 0.5), (1, 0, 0.5)], [(2, 3)], [0, 1]),
}

EXPECTED = {
    "empty": dict(DegreeSequence=[], MaximumDelta=0, MinimumDelta=0, IsolatedVertices=[], AdjacencyList=[],
                  AdjacencyMatrix=[], Density=0.0, IsComplete=True, IsBipartite=True, IsConnected=True,
                  ConnectedComponents=[], CutVertices=[], Bridges=[], Eccentricity=[], Diameter=0, Radius=-1,
                  Center=[], Periphery=[]),
    "lone": dict(DegreeSequence=[0], IsolatedVertices=[0], AdjacencyMatrix=[[0]], Density=0.0, IsComplete=True,
                 IsConnected=True, ConnectedComponents=[[0]], CutVertices=[], Bridges=[], Eccentricity=[0],
                 Diameter=0, Radius=0, Center=[0], Periphery=[0]),
    "two apart": dict(IsConnected=False, ConnectedComponents=[[0], [1]], Eccentricity=[0, 0], Radius=0,
                      Center=[0, 1], Periphery=[0, 1], IsComplete=False),
    "path": dict(DegreeSequence=[2, 1, 1], MaximumDelta=2, MinimumDelta=1, IsolatedVertices=[],
                 AdjacencyList=[[1], [0, 2], [1]], AdjacencyMatrix=[[0, 1, 0], [1, 0, 1], [0, 1, 0]],
                 Density=2 / 3, IsComplete=False, IsBipartite=True, IsConnected=True,
                 ConnectedComponents=[[0, 1, 2]], CutVertices=[1], Bridges=[1, 0], Eccentricity=[2, 1, 2],
                 Diameter=2, Radius=1, Center=[1], Periphery=[0, 2]),
    "triangle": dict(DegreeSequence=[2, 2, 2], AdjacencyMatrix=[[0, 1, 1], [1, 0, 1], [1, 1, 0]], Density=1.0,
                     IsComplete=True, IsBipartite=False, CutVertices=[], Bridges=[]),
    "square": dict(IsBipartite=True, Eccentricity=[2, 2, 2, 2], Bridges=[], CutVertices=[]),
    "bowtie": dict(CutVertices=[2], Bridges=[], IsBipartite=False, Eccentricity=[2, 2, 1, 2, 2], Radius=1,
                   Center=[2], Diameter=2, ConnectedComponents=[[0, 1, 2, 3, 4]]),
    "parallel": dict(DegreeSequence=[2, 2], AdjacencyList=[[1, 1], [0, 0]], AdjacencyMatrix=[[0, 1], [1, 0]],
                     Bridges=[], CutVertices=[], Density=2.0, IsComplete=True),
    "loop": dict(DegreeSequence=[1, 1], AdjacencyList=[[1], [0]], IsBipartite=True, Bridges=[0],
                 IsolatedVertices=[], Density=2.0),
    "pair twice": dict(Density=1.0, IsComplete=False, DegreeSequence=[3, 2, 1]),
    "repeated member": dict(Density=0.0, IsComplete=True, DegreeSequence=[0], IsolatedVertices=[0]),
    "coincident": dict(IsolatedVertices=[2], ConnectedComponents=[[0, 1], [2]], IsConnected=False,
                       Eccentricity=[1, 1, 1], Center=[0, 1, 2], Periphery=[0, 1, 2], Diameter=1),
    "unlocated": dict(IsConnected=False, ConnectedComponents=[[0], [1]], IsolatedVertices=[0, 1], Bridges=[],
                      Density=1.0),
}

# Queries that take vertices: (graph, call on (graph, vertices), expected).
VERTEX_QUERIES = [
    ("empty", lambda g, v: g.VertexDegree(v[0]), 0),
    ("empty", lambda g, v: g.AdjacentVertices(v[0]), []),
    ("empty", lambda g, v: g.DepthMap(v[0]), []),
    ("empty", lambda g, v: g.Distance(v[0], v[0]), None),
    ("empty", lambda g, v: g.Path(v[0], v[0]), None),
    ("lone", lambda g, v: g.DepthMap(v[0]), [0]),
    ("lone", lambda g, v: g.Distance(v[0], v[0]), 0),
    ("lone", lambda g, v: g.Path(v[0], v[0]), None),
    ("two apart", lambda g, v: g.Distance(v[0], v[1]), None),
    ("two apart", lambda g, v: g.Path(v[0], v[1]), None),
    ("two apart", lambda g, v: g.DepthMap(v[1]), [-1, 0]),
    ("path", lambda g, v: g.VertexDegree(v[1]), 2),
    ("path", lambda g, v: g.AdjacentVertices(v[1]), [0, 2]),
    ("path", lambda g, v: g.DepthMap(v[0]), [0, 1, 2]),
    ("path", lambda g, v: g.Distance(v[0], v[2]), 2),
    ("path", lambda g, v: g.Path(v[0], v[2]), [0, 1, 2]),
    ("path", lambda g, v: g.DepthMap(Vertex.ByCoordinates(9, 9, 9)), [-1, -1, -1]),
    ("path", lambda g, v: g.Distance(v[0], Vertex.ByCoordinates(9, 9, 9)), None),
    # A query near a vertex but not itself a graph vertex.
    ("path", lambda g, v: g.AdjacentVertices(Vertex.ByCoordinates(2, 0.0005, 0)), [1]),
    ("square", lambda g, v: g.Path(v[0], v[2]), [0, 1, 2]),
    ("parallel", lambda g, v: g.AdjacentVertices(v[0]), [1, 1]),
    ("parallel", lambda g, v: g.Distance(v[0], v[1]), 1),
    ("loop", lambda g, v: g.AdjacentVertices(v[0]), [1, 0]),
    ("loop", lambda g, v: g.VertexDegree(v[0]), 1),
    ("coincident", lambda g, v: g.DepthMap(v[2]), [0, 1, -1]),
    ("coincident", lambda g, v: g.Distance(v[0], v[2]), 0),
    ("coincident", lambda g, v: g.VertexDegree(v[2]), 1),
    ("unlocated", lambda g, v: g.AdjacentVertices(v[2]), []),
]


def build(name):
    coords, pairs, order = GRAPHS[name]
    return make_graph(coords, pairs, order)


def plain(x, vs, es):
    """Results as indices into the coordinate list and the edge list."""
    if isinstance(x, list):
        return [plain(i, vs, es) for i in x]
    if isinstance(x, Vertex):
        return [Topology.UUID(v) for v in vs].index(Topology.UUID(x))
    if isinstance(x, Edge):
        return [Topology.UUID(e) for e in es].index(Topology.UUID(x))
    if isinstance(x, Wire):
        return plain(x.Vertices(), vs, es)
    return x


@pytest.mark.parametrize("name, method, expected",
                         [(n, m, e) for n, answers in EXPECTED.items() for m, e in answers.items()])
def test_graph_answers(name, method, expected):
    g, vs, es = build(name)
    got = plain(getattr(g, method)(), vs, es)
    assert got == pytest.approx(expected) if isinstance(expected, float) else got == expected


@pytest.mark.parametrize("name, call, expected", VERTEX_QUERIES)
def test_vertex_queries(name, call, expected):
    g, vs, es = build(name)
    assert plain(call(g, vs), vs, es) == expected


@pytest.mark.parametrize("tolerance", [0.0, -1.0, math.nan])
def test_tolerance_that_matches_nothing(tolerance):
    g, v, es = build("path")
    assert g.DegreeSequence(tolerance) == [0, 0, 0]
    assert g.MaximumDelta(tolerance) == 0
    assert len(g.IsolatedVertices(tolerance)) == 3
    assert g.AdjacencyMatrix(tolerance) == [[0] * 3] * 3
    assert g.AdjacentVertices(v[1], tolerance) == []
    assert g.IsConnected(tolerance) is False
    assert len(g.ConnectedComponents(tolerance)) == 3
    assert g.IsBipartite(tolerance) is True
    assert g.CutVertices(tolerance) == [] and g.Bridges(tolerance) == []
    assert g.DepthMap(v[0], tolerance) == [-1, -1, -1]
    assert g.Eccentricity(tolerance) == [-1, -1, -1]
    assert (g.Diameter(tolerance), g.Radius(tolerance)) == (0, -1)
    assert len(g.Center(tolerance)) == 3 and len(g.Periphery(tolerance)) == 3
    assert g.Distance(v[0], v[1], tolerance) is None and g.Path(v[0], v[1], tolerance) is None
    # The member counts do not depend on matching.
    assert (g.Density(), g.IsComplete()) == (pytest.approx(2 / 3), False)


def test_path_wire_reuses_the_graph_records_and_appends_one_wire():
    g, vs, es = build("path")
    before = vf.store_stats()
    w = g.Path(Vertex.ByCoordinates(0, 0, 0.0004), vs[2])
    after = vf.store_stats()
    assert (after[1], after[2]) == (before[1], before[2] + 1)  # shared edges, one new wire
    assert [Topology.UUID(e) for e in w.Edges()] == [Topology.UUID(e) for e in es]
    assert w.IsClosed() is False


def test_deep_path_in_a_small_thread():
    """20,000 vertices deep: every inner vertex is a cut vertex and every edge a
    bridge, the deepest first, from a thread with a small stack."""
    n = 20_000
    g, vs, es = make_graph(on_x(n), [(i, i + 1) for i in range(n - 1)])
    uuid = {Topology.UUID(v): i for i, v in enumerate(vs)}
    out = {}

    def work():
        out["cuts"] = [uuid[Topology.UUID(v)] for v in g.CutVertices()]
        out["bridges"] = g.Bridges()
        out["diameter"] = g.Diameter()

    threading.stack_size(256 * 1024)
    try:
        t = threading.Thread(target=work)
        t.start()
        t.join()
    finally:
        threading.stack_size(0)
    assert out["cuts"] == list(range(1, n - 1))
    assert [Topology.UUID(e) for e in out["bridges"]] == [Topology.UUID(e) for e in reversed(es)]
    assert out["diameter"] == n - 1


def test_huge_adjacency_matrix_is_refused_in_a_child():
    """A matrix of more than 8192 vertices is refused before it is built."""
    child = memory_cap(4) + textwrap.dedent("""
        from vornalith_fast import Graph
        g = Graph.ByAdjacencyMatrix([[]] * 8193)
        try:
            g.AdjacencyMatrix()
        except ValueError as e:
            print(e)
        print(len(Graph.ByAdjacencyMatrix([[]] * 8192).AdjacencyMatrix()))
    """)
    proc = subprocess.run([sys.executable, "-c", child], capture_output=True, text=True, timeout=300)
    assert proc.returncode == 0, proc.stderr[-2000:]
    assert proc.stdout.split("\n")[:2] == [
        "An adjacency matrix has at most 8192 vertices, this graph has 8193", "8192"]


# ---- differential tests against networkx ------------------------------------

nx = pytest.importorskip("networkx")


def random_simple_graph(seed):
    rng = random.Random(seed)
    n = rng.randint(0, 40)
    cells = rng.sample(range(1000), n)
    coords = [(c % 10, (c // 10) % 10, c // 100) for c in cells]
    pairs = [(a, b) for a in range(n) for b in range(a + 1, n)]
    rng.shuffle(pairs)
    pairs = [(a, b) if rng.random() < 0.5 else (b, a) for a, b in pairs[:rng.randint(0, 2 * n)]]
    g, vs, es = make_graph(coords, pairs)
    peer = nx.Graph()
    peer.add_nodes_from(range(n))
    peer.add_edges_from(pairs)
    return g, vs, es, peer


def peer_eccentricity(peer):
    ecc = {}
    for component in nx.connected_components(peer):
        ecc.update(nx.eccentricity(peer.subgraph(component)))
    return [ecc[i] for i in range(len(peer))]


@pytest.mark.parametrize("seed", range(30))
def test_against_networkx(seed):
    g, vs, es, peer = random_simple_graph(seed)
    n = len(vs)
    index = {Topology.UUID(v): i for i, v in enumerate(vs)}
    as_index = lambda vertices: [index[Topology.UUID(v)] for v in vertices]  # noqa: E731

    assert g.DegreeSequence() == sorted((d for _, d in peer.degree), reverse=True)
    assert g.AdjacencyMatrix() == nx.to_numpy_array(peer, nodelist=range(n), dtype=int).tolist()
    assert g.Density() == pytest.approx(nx.density(peer) if n > 1 else 0.0)
    assert g.IsBipartite() == nx.is_bipartite(peer)
    if n:
        assert g.IsConnected() == nx.is_connected(peer)
    assert {frozenset(as_index(c)) for c in g.ConnectedComponents()} == \
        {frozenset(c) for c in nx.connected_components(peer)}
    assert set(as_index(g.CutVertices())) == set(nx.articulation_points(peer))
    ends = {Topology.UUID(e): frozenset(as_index([e.StartVertex(), e.EndVertex()])) for e in es}
    assert {ends[Topology.UUID(e)] for e in g.Bridges()} == {frozenset(b) for b in nx.bridges(peer)}
    ecc = peer_eccentricity(peer)
    assert g.Eccentricity() == ecc
    assert g.Diameter() == max(ecc, default=0)
    assert g.Radius() == min(ecc, default=-1)
    assert set(as_index(g.Center())) == {i for i in range(n) if ecc[i] == min(ecc)}
    assert set(as_index(g.Periphery())) == {i for i in range(n) if ecc[i] == max(ecc)}
    if n:
        rng = random.Random(seed)
        a, b = rng.randrange(n), rng.randrange(n)
        lengths = nx.single_source_shortest_path_length(peer, a)
        assert g.DepthMap(vs[a]) == [lengths.get(i, -1) for i in range(n)]
        assert g.Distance(vs[a], vs[b]) == lengths.get(b)
        wire = g.Path(vs[a], vs[b])
        if a == b or b not in lengths:
            assert wire is None
        else:
            path = as_index(wire.Vertices())
            assert (path[0], path[-1], len(path)) == (a, b, lengths[b] + 1)
            assert all(peer.has_edge(p, q) for p, q in zip(path, path[1:]))
