"""Centralities, communities, partitions, quotient and line graphs of Graph:
worked values on small graphs, argument and count refusals, huge counts in a
child process, and differential tests against networkx on random graphs."""
import math
import random
import subprocess
import sys
import textwrap

import pytest

import vornalith_fast as vf
from vornalith_fast import Graph, Topology, Vertex

from child_limits import memory_cap
from conftest import check_method_table, stale
from graph_helpers import ids, make_graph, on_x, path_graph

pytestmark = pytest.mark.usefixtures("fresh")

TABLE = [
    ("PageRank", "PageRank($self, tolerance=0.001, damping=0.85, max_iterations=100, convergence=0.0001)",
     "Calculate PageRank for all vertices"),
    ("BetweennessCentrality", "BetweennessCentrality($self, tolerance=0.001, normalized=True)",
     "Calculate betweenness centrality for all vertices"),
    ("ClosenessCentrality", "ClosenessCentrality($self, tolerance=0.001)",
     "Get the closeness centrality of all vertices"),
    ("DegreeCentrality", "DegreeCentrality($self, tolerance=0.001)", "Get the degree centrality of all vertices"),
    ("Louvain", "Louvain($self, tolerance=0.001, resolution=1.0, max_iterations=100)",
     "Louvain community detection algorithm"),
    ("Modularity", "Modularity($self, partition, tolerance=0.001)", "Get modularity score for a partition"),
    ("Partition", 'Partition($self, method="community", num_partitions=None, tolerance=0.001)',
     "Partition the graph into communities"),
    ("CommunityPartition", "CommunityPartition($self, method=None, tolerance=0.001)",
     "Partition the graph into communities and return as groups of vertices\n"
     "This matches vornalithpy's Graph.CommunityPartition() API"),
    ("Quotient", "Quotient($self, partition, tolerance=0.001)",
     "Create a quotient graph by contracting vertices in the same partition"),
    ("LineGraph", "LineGraph($self, tolerance=0.001)", "Create a line graph (edge-to-vertex dual)"),
]


def test_method_table():
    check_method_table(Graph, TABLE)


TRIANGLE = ([(0, 0, 0), (1, 0, 0), (0, 1, 0)], [(0, 1), (1, 2), (2, 0)])
K4 = ([(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1)], [(0, 1), (0, 2), (0, 3), (1, 2), (1, 3), (2, 3)])
STAR = ([(0, 0, 0), (1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0)], [(0, 1), (0, 2), (0, 3), (0, 4)])
TWO_TRIANGLES = ([(0, 0, 0), (1, 0, 0), (0.5, 1, 0), (3, 1, 0), (4, 0, 0), (4, 1, 0)],
                 [(0, 1), (1, 2), (2, 0), (3, 4), (4, 5), (5, 3), (2, 3)])
EMPTY = ([], [])


def path(n):
    return on_x(n), [(i, i + 1) for i in range(n - 1)]


GRAPHS = {
    "empty": EMPTY, "lone": ([(0, 0, 0)], []), "edge": path(2), "path3": path(3), "path4": path(4),
    "triangle": TRIANGLE, "k4": K4, "star": STAR, "two triangles": TWO_TRIANGLES,
    "apart": (on_x(4), [(0, 1)]),
    # Two edge records between the same two positions, over other vertex records.
    "parallel": ([(0, 0, 0), (1, 0, 0), (2, 0, 0), (1, 0, 0), (0, 0, 0)], [(0, 1), (3, 4), (1, 2)]),
}
VERTEX_LISTS = {"parallel": [0, 1, 2]}

# (graph, call, expected); floats compared to 1e-12.
CASES = [
    ("empty", lambda g: g.PageRank(), []),
    ("empty", lambda g: g.BetweennessCentrality(), []),
    ("empty", lambda g: g.ClosenessCentrality(), []),
    ("empty", lambda g: g.DegreeCentrality(), []),
    ("empty", lambda g: g.Louvain(), []),
    ("empty", lambda g: g.Modularity([]), 0.0),
    ("empty", lambda g: g.Modularity([0, 1]), 0.0),
    ("empty", lambda g: g.Partition("spectral"), []),
    ("empty", lambda g: g.CommunityPartition(), []),
    ("lone", lambda g: g.PageRank(), [1.0]),
    ("lone", lambda g: g.BetweennessCentrality(), [0.0]),
    ("lone", lambda g: g.ClosenessCentrality(), [0.0]),
    ("lone", lambda g: g.DegreeCentrality(), [0.0]),
    ("edge", lambda g: g.BetweennessCentrality(normalized=False), [0.0, 0.0]),
    ("edge", lambda g: g.ClosenessCentrality(), [1.0, 1.0]),
    ("edge", lambda g: g.DegreeCentrality(), [1.0, 1.0]),
    ("edge", lambda g: g.Louvain(), [0, 0]),
    ("edge", lambda g: g.Modularity([0, 0]), 0.0),
    ("edge", lambda g: g.Modularity([0, 1]), -0.5),
    ("path3", lambda g: g.BetweennessCentrality(), [0.0, 1.0, 0.0]),
    ("path3", lambda g: g.BetweennessCentrality(normalized=False), [0.0, 1.0, 0.0]),
    ("path3", lambda g: g.ClosenessCentrality(), [2 / 3, 1.0, 2 / 3]),
    ("path3", lambda g: g.DegreeCentrality(), [0.5, 1.0, 0.5]),
    ("path3", lambda g: g.PageRank(max_iterations=0), [1 / 3] * 3),
    ("path4", lambda g: g.Louvain(), [0, 0, 1, 1]),
    ("path4", lambda g: g.Partition("spectral"), [0, 0, 1, 1]),
    ("path4", lambda g: g.Partition("FiEdLeR", 3), [0, 1, 2, 2]),
    ("path4", lambda g: g.Partition("spectral", 4), [0, 1, 2, 3]),
    ("path4", lambda g: g.Partition("betweenness"), [0, 0, 1, 1]),
    ("path4", lambda g: g.Partition("GIRVAN-NEWMAN", 0), [0, 0, 0, 0]),
    ("path4", lambda g: g.Partition(" spectral"), [0, 0, 0, 0]),  # a blank: label propagation
    ("triangle", lambda g: g.Louvain(), [0, 0, 0]),
    ("k4", lambda g: g.Louvain(), [0, 0, 0, 0]),
    ("star", lambda g: g.BetweennessCentrality(), [1.0, 0.0, 0.0, 0.0, 0.0]),
    ("star", lambda g: g.BetweennessCentrality(normalized=False), [6.0, 0.0, 0.0, 0.0, 0.0]),
    ("star", lambda g: g.Louvain(), [0, 0, 0, 0, 0]),
    ("two triangles", lambda g: g.Louvain(), [0, 0, 0, 1, 1, 1]),
    ("two triangles", lambda g: g.Louvain(max_iterations=1), [0, 0, 0, 1, 2, 2]),
    ("two triangles", lambda g: g.Louvain(max_iterations=0), [0, 1, 2, 3, 4, 5]),
    ("two triangles", lambda g: g.Louvain(resolution=3.0), [0, 0, 1, 2, 3, 3]),
    ("two triangles", lambda g: g.Modularity([0, 0, 0, 1, 1, 1]), 5 / 14),
    ("two triangles", lambda g: g.Modularity((9, 9, 9, 2**64 - 1, 2**64 - 1, 2**64 - 1)), 5 / 14),
    ("two triangles", lambda g: g.Modularity([0] * 6), 0.0),
    ("two triangles", lambda g: g.Modularity([0] * 5), 0.0),
    ("two triangles", lambda g: g.Partition("Spectral"), [0, 0, 0, 1, 1, 1]),
    ("two triangles", lambda g: g.Partition("betweenness"), [0, 0, 0, 1, 1, 1]),
    ("apart", lambda g: g.ClosenessCentrality(), [1 / 3, 1 / 3, 0.0, 0.0]),
    ("apart", lambda g: g.Louvain(), [0, 0, 1, 2]),
    ("apart", lambda g: g.Partition(), [0, 0, 1, 2]),
    ("apart", lambda g: g.Partition("betweenness", 1), [0, 0, 1, 2]),
    ("apart", lambda g: g.Partition("spectral"), [0, 0, 1, 1]),
    ("apart", lambda g: g.PageRank(max_iterations=0), [0.25] * 4),
    # A neighbour joined twice counts twice, and two shortest paths count as two.
    ("parallel", lambda g: g.DegreeCentrality(), [1.0, 1.5, 0.5]),
    ("parallel", lambda g: g.BetweennessCentrality(normalized=False), [0.0, 1.0, 0.0]),
    ("parallel", lambda g: g.Partition("betweenness"), [0, 0, 1]),
]


def build(name):
    coords, pairs = GRAPHS[name]
    order = VERTEX_LISTS.get(name)
    return make_graph(coords, pairs, order)[0]


def same(got, expected):
    if isinstance(expected, list):
        return isinstance(got, list) and len(got) == len(expected) and all(map(same, got, expected))
    if isinstance(expected, float):
        return isinstance(got, float) and math.isclose(got, expected, rel_tol=1e-12, abs_tol=1e-12)
    return got == expected and type(got) is type(expected)


@pytest.mark.parametrize("name, call, expected", CASES)
def test_worked_values(name, call, expected):
    assert same(call(build(name)), expected)


def test_pagerank_sums_to_one_and_stops_on_convergence():
    g = build("two triangles")
    ranks = g.PageRank()
    assert math.isclose(sum(ranks), 1.0, rel_tol=1e-12)
    assert ranks[2] == ranks[3] > ranks[0] == ranks[1]  # the joined corners, by symmetry
    # A graph without edges: one step, every value 1/n up to rounding.
    assert g.PageRank(tolerance=0) == pytest.approx([1 / 6] * 6, rel=1e-14)
    # A negative convergence never stops: max_iterations steps.
    assert g.PageRank(convergence=-1.0, max_iterations=300) == pytest.approx(g.PageRank(convergence=1e-15), rel=1e-12)
    assert all(math.isnan(x) for x in g.PageRank(damping=float("nan")))


@pytest.mark.parametrize("tolerance", [0.0, -1.0, float("nan")])
def test_tolerance_that_matches_nothing(tolerance):
    g = build("two triangles")
    assert g.DegreeCentrality(tolerance) == [0.0] * 6
    assert g.BetweennessCentrality(tolerance) == [0.0] * 6
    assert g.ClosenessCentrality(tolerance) == [0.0] * 6
    assert g.PageRank(tolerance) == pytest.approx([1 / 6] * 6)
    assert g.Louvain(tolerance) == [0, 1, 2, 3, 4, 5]
    assert g.Modularity([0, 0, 0, 1, 1, 1], tolerance) == 0.0
    assert g.Partition("label", None, tolerance) == [0, 1, 2, 3, 4, 5]
    assert g.LineGraph(tolerance).Size() == 0


def test_community_partition_groups_vertices():
    g, vs, _ = make_graph(on_x(4), [(0, 1), (2, 3)])
    groups = g.CommunityPartition()
    assert ids(groups) == [ids(vs[:2]), ids(vs[2:])]
    assert ids(g.CommunityPartition("LABEL")) == ids(groups)
    # The sign split: the negative part first.
    p, vs, _ = path_graph(4)
    assert ids(p.CommunityPartition("spectral")) == [ids(vs[:2]), ids(vs[2:])]
    # Without edges every sign is 1: one group of all.
    apart, vs, _ = make_graph(on_x(5), [])
    assert ids(apart.CommunityPartition("spectral")) == [ids(vs)]
    assert ids(apart.CommunityPartition()) == [[i] for i in ids(vs)]


def coordinates(graph):
    return [tuple(v.Coordinates()) for v in graph.Vertices()]


def edge_coordinates(graph):
    return [(tuple(e.StartVertex().Coordinates()), tuple(e.EndVertex().Coordinates())) for e in graph.Edges()]


def test_quotient():
    g, vs, _ = path_graph(4)
    before = vf.store_stats()
    q = g.Quotient([0, 0, 1, 1])
    assert coordinates(q) == [(0.5, 0, 0), (2.5, 0, 0)]
    assert edge_coordinates(q) == [((0.5, 0, 0), (2.5, 0, 0))]
    after = vf.store_stats()
    assert (after[0] - before[0], after[1] - before[1], after[7] - before[7]) == (2, 1, 2)
    q = g.Quotient([0, 0, 3, 3])
    assert coordinates(q) == [(0.5, 0, 0), (1, 0, 0), (2, 0, 0), (2.5, 0, 0)]
    assert edge_coordinates(q) == [((0.5, 0, 0), (2.5, 0, 0))]
    assert coordinates(g.Quotient([0] * 4)) == [(1.5, 0, 0)]
    assert coordinates(g.Quotient([2] * 4)) == [(0, 0, 0), (1, 0, 0), (1.5, 0, 0)]
    # Each vertex its own part: a copy of the graph over new records.
    copy = g.Quotient(range(4))
    assert coordinates(copy) == coordinates(g) and copy.Size() == 3
    assert not set(ids(copy.Vertices())) & set(ids(vs))
    for wrong in ([0, 0, 1], [0, 0, 1, 1, 1], []):
        empty = g.Quotient(wrong)
        assert (empty.Order(), empty.Size()) == (0, 0)
    single, _, _ = path_graph(2)
    # From the part of label 1 (vertex 0) to that of label 0 (vertex 1).
    assert edge_coordinates(single.Quotient([1, 0])) == [((0, 0, 0), (1, 0, 0))]


@pytest.mark.parametrize("label", [2**64 - 1, 2**40, 10**7])
def test_quotient_refuses_huge_labels_before_making_records(label):
    g, _, _ = path_graph(4)
    before = vf.store_stats()
    with pytest.raises(ValueError, match="A quotient has at most 10000000 parts"):
        g.Quotient([0, 0, 1, label])
    assert vf.store_stats() == before


def test_line_graph():
    g, _, _ = path_graph(4)
    line = g.LineGraph()
    assert coordinates(line) == [(0.5, 0, 0), (1.5, 0, 0), (2.5, 0, 0)]
    assert edge_coordinates(line) == [((0.5, 0, 0), (1.5, 0, 0)), ((1.5, 0, 0), (2.5, 0, 0))]
    assert build("triangle").LineGraph().Size() == 3
    assert (build("empty").LineGraph().Order(), build("lone").LineGraph().Order()) == (0, 0)
    twice = build("parallel").LineGraph()
    assert coordinates(twice)[:2] == [(0.5, 0, 0), (0.5, 0, 0)] and twice.Size() == 3


@pytest.mark.parametrize("call, error, text", [
    (lambda g: g.PageRank(max_iterations=-1), OverflowError, None),
    (lambda g: g.PageRank(max_iterations=2**64), OverflowError, None),
    (lambda g: g.PageRank(max_iterations=1.5), TypeError, "argument 'max_iterations'"),
    (lambda g: g.PageRank(max_iterations=100001), ValueError, "max_iterations must be at most 100000"),
    (lambda g: g.PageRank(damping="x"), TypeError, "argument 'damping'"),
    (lambda g: g.PageRank(convergence=None), TypeError, "argument 'convergence'"),
    (lambda g: g.BetweennessCentrality(normalized=1), TypeError, "argument 'normalized'"),
    (lambda g: g.ClosenessCentrality(tolerance=None), TypeError, "argument 'tolerance'"),
    (lambda g: g.Louvain(max_iterations=2**64 - 1), ValueError, "max_iterations must be at most 100000"),
    (lambda g: g.Louvain(resolution=None), TypeError, "argument 'resolution'"),
    (lambda g: g.Modularity("0000"), TypeError, "argument 'partition'"),
    (lambda g: g.Modularity(5), TypeError, "argument 'partition'"),
    (lambda g: g.Modularity([0, -1, 0, 0]), OverflowError, None),
    (lambda g: g.Modularity([0, 0.5, 0, 0]), TypeError, "argument 'partition'"),
    (lambda g: g.Modularity(), TypeError, "partition"),
    (lambda g: g.Partition(None), TypeError, "argument 'method'"),
    (lambda g: g.Partition("spectral", -1), OverflowError, None),
    (lambda g: g.Partition("spectral", "2"), TypeError, "argument 'num_partitions'"),
    (lambda g: g.CommunityPartition(3), TypeError, "argument 'method'"),
    (lambda g: g.Quotient("0011"), TypeError, "argument 'partition'"),
    (lambda g: g.Quotient([0, 0, 1, -1]), OverflowError, None),
    (lambda g: g.LineGraph(tolerance="x"), TypeError, "argument 'tolerance'"),
])
def test_argument_errors(call, error, text):
    g, _, _ = path_graph(4)
    before = vf.store_stats()
    with pytest.raises(error) as info:
        call(g)
    if text:
        assert text in str(info.value)
    assert vf.store_stats() == before


def test_counts_accept_index_objects():
    class Index:
        def __index__(self):
            return 2

    g, _, _ = path_graph(4)
    assert g.Partition("spectral", Index()) == [0, 0, 1, 1]
    assert g.Modularity([Index()] * 4) == 0.0
    assert g.Louvain(max_iterations=Index()) == [0, 0, 1, 1]


@pytest.mark.parametrize("call", [
    lambda g: g.PageRank(), lambda g: g.BetweennessCentrality(), lambda g: g.ClosenessCentrality(),
    lambda g: g.DegreeCentrality(), lambda g: g.Louvain(), lambda g: g.Modularity([0, 0]),
    lambda g: g.Partition(), lambda g: g.CommunityPartition(), lambda g: g.Quotient([0, 1]),
    lambda g: g.LineGraph(),
])
def test_stale_graph_is_refused(call):
    g = stale(lambda: path_graph(2)[0])
    with pytest.raises(ValueError, match="stale"):
        call(g)


def test_huge_inputs_are_refused_in_a_child():
    """Counts that would make huge loops or records are refused at once."""
    child = memory_cap(4) + textwrap.dedent("""
        import math
        from vornalith_fast import Edge, Graph, Vertex
        centre = Vertex.ByCoordinates(0, 0, 0)
        leaves = [Vertex.ByCoordinates(math.cos(i / 1000), math.sin(i / 1000), 0) for i in range(5000)]
        star = Graph.ByVerticesEdges([centre] + leaves, [Edge.ByStartVertexEndVertex(centre, v) for v in leaves])
        for call in (lambda: star.LineGraph(), lambda: star.Quotient([2**63] * 5001),
                     lambda: star.PageRank(max_iterations=2**64 - 1, convergence=-1.0),
                     lambda: star.Louvain(max_iterations=10**9)):
            try:
                call()
                print("no error")
            except ValueError as e:
                print(str(e).split(",")[0].split(";")[0])
    """)
    proc = subprocess.run([sys.executable, "-c", child], capture_output=True, text=True, timeout=300)
    assert proc.returncode == 0, proc.stderr[-2000:]
    assert proc.stdout.split("\n")[:4] == [
        "A line graph has at most 10000000 edges", "A quotient has at most 10000000 parts",
        "max_iterations must be at most 100000", "max_iterations must be at most 100000"]


# ---- differential tests against networkx ------------------------------------

nx = pytest.importorskip("networkx")


def random_graph(seed, n_max=40):
    """A networkx random graph and ours over the same pairs (in either
    direction), its vertices on distinct points of a 10x10x10 grid."""
    rng = random.Random(seed)
    n = rng.randint(1, n_max)
    peer = nx.gnm_random_graph(n, rng.randint(0, min(3 * n, n * (n - 1) // 2)), seed=seed)
    pairs = [(a, b) if rng.random() < 0.5 else (b, a) for a, b in peer.edges]
    grid = [(c % 10, (c // 10) % 10, c // 100) for c in rng.sample(range(1000), n)]
    g, vs, _ = make_graph(grid, pairs)
    return g, vs, pairs, peer, rng


def in_order(values, n):
    return [values[i] for i in range(n)]


@pytest.mark.parametrize("seed", range(25))
def test_centralities_against_networkx(seed):
    g, vs, _, peer, _ = random_graph(seed)
    n = len(vs)
    assert g.DegreeCentrality() == pytest.approx(in_order(nx.degree_centrality(peer), n) if n > 1 else [0.0])
    for normalized in (True, False):
        assert g.BetweennessCentrality(normalized=normalized) == pytest.approx(
            in_order(nx.betweenness_centrality(peer, normalized=normalized), n), abs=1e-9)
    assert g.ClosenessCentrality() == pytest.approx(in_order(nx.closeness_centrality(peer), n), abs=1e-12)
    pytest.importorskip("scipy")  # networkx's pagerank
    ours = g.PageRank(max_iterations=1000, convergence=1e-14)
    assert ours == pytest.approx(in_order(nx.pagerank(peer, tol=1e-14, max_iter=1000), n), abs=1e-9)


@pytest.mark.parametrize("seed", range(25))
def test_communities_against_networkx(seed):
    g, vs, pairs, peer, rng = random_graph(seed)
    n = len(vs)
    labels = [rng.randrange(4) for _ in range(n)]
    parts = [{i for i in range(n) if labels[i] == c} for c in set(labels)]
    expected = nx.community.modularity(peer, parts) if pairs else 0.0
    assert g.Modularity(labels) == pytest.approx(expected, abs=1e-12)
    # Local moving only ever raises modularity from the singletons.
    found = g.Louvain()
    singletons = g.Modularity(list(range(n)))
    assert g.Modularity(found) >= singletons - 1e-12
    if pairs:
        assert g.Modularity(found) == pytest.approx(
            nx.community.modularity(peer, [{i for i in range(n) if found[i] == c} for c in set(found)]), abs=1e-12)
    # Every method's parts: label propagation and edge betweenness keep
    # components apart, and every part of label propagation is connected.
    components = {frozenset(c) for c in nx.connected_components(peer)}
    for method in ("label", "betweenness"):
        got = g.Partition(method)
        assert got[0] == 0 if n else got == []
        groups = {}
        for i, c in enumerate(got):
            groups.setdefault(c, set()).add(i)
        for group in groups.values():
            assert any(group <= c for c in components)
            assert nx.is_connected(peer.subgraph(group))


@pytest.mark.parametrize("seed", range(15))
def test_derived_graphs_against_networkx(seed):
    g, vs, pairs, peer, rng = random_graph(seed, 25)
    n = len(vs)
    # Line graph: one vertex per edge, at its midpoint, joined as networkx joins them.
    line = g.LineGraph()
    assert line.Order() == len(pairs)
    place = {u: i for i, u in enumerate(ids(line.Vertices()))}
    joined = {frozenset(place[Topology.UUID(v)] for v in (e.StartVertex(), e.EndVertex())) for e in line.Edges()}
    expected = nx.line_graph(peer)
    index = {frozenset(p): i for i, p in enumerate(pairs)}
    assert joined == {frozenset((index[frozenset(a)], index[frozenset(b)])) for a, b in expected.edges}
    # Quotient: parts joined as networkx's quotient graph joins the blocks.
    labels = [rng.randrange(5) for _ in range(n)]
    q = g.Quotient(labels)
    assert q.Order() == max(labels) + 1
    blocks = [{i for i in range(n) if labels[i] == c} for c in range(max(labels) + 1)]
    used = [c for c, b in enumerate(blocks) if b]
    peer_q = nx.quotient_graph(peer, [blocks[c] for c in used], relabel=True)
    coords = coordinates(q)
    where = {coords[c]: c for c in used}
    got = {frozenset((where[a], where[b])) for a, b in edge_coordinates(q)}
    assert got == {frozenset((used[a], used[b])) for a, b in peer_q.edges}
