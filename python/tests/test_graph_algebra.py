"""Graph.Union, Intersect, Difference and SymmetricDifference: vertices and
edges matched by position, each list on its own; networkx's compose on
rounded positions as the reference for unions."""
import random

import networkx as nx
import pytest

import vornalith_fast as vf
from vornalith_fast import Graph, Topology

from conftest import check_method_table, stale
from graph_helpers import ids, make_graph

pytestmark = pytest.mark.usefixtures("fresh")

OPS = {"Union": Graph.Union, "Intersect": Graph.Intersect, "Difference": Graph.Difference,
       "SymmetricDifference": Graph.SymmetricDifference}


def test_method_table():
    check_method_table(Graph, [
        ("Union", "Union(graph1, graph2, tolerance=0.001)", "Union of two graphs"),
        ("Intersect", "Intersect(graph1, graph2, tolerance=0.001)", "Intersection of two graphs"),
        ("Difference", "Difference(graph1, graph2, tolerance=0.001)", "Difference of two graphs (graph1 - graph2)"),
        ("SymmetricDifference", "SymmetricDifference(graph1, graph2, tolerance=0.001)",
         "Symmetric difference of two graphs (XOR)"),
    ])


@pytest.fixture
def two():
    """A path (0,0)-(1,0)-(2,0) and a graph sharing its middle vertex and,
    reversed and with its own records, its second edge."""
    g1, v1, e1 = make_graph([(0, 0, 0), (1, 0, 0), (2, 0, 0)], [(0, 1), (1, 2)])
    g2, v2, e2 = make_graph([(2, 0.0004, 0), (1.0005, 0, 0), (5, 5, 0)], [(0, 1), (1, 2)])
    return g1, v1, e1, g2, v2, e2


@pytest.mark.parametrize("op, vertices, edges", [
    ("Union", ["v1", "v1", "v1", "v2"], ["e1", "e1", "e2"]),
    ("Intersect", ["v1", "v1"], ["e1"]),
    ("Difference", ["v1"], ["e1"]),
    ("SymmetricDifference", ["v1", "v2"], ["e1", "e2"]),
], ids=lambda x: x if isinstance(x, str) else None)
def test_results_are_made_of_the_inputs_records(two, op, vertices, edges):
    g1, v1, e1, g2, v2, e2 = two
    expected_v = {"Union": v1 + [v2[2]], "Intersect": [v1[1], v1[2]], "Difference": [v1[0]],
                  "SymmetricDifference": [v1[0], v2[2]]}[op]
    expected_e = {"Union": e1 + [e2[1]], "Intersect": [e1[1]], "Difference": [e1[0]],
                  "SymmetricDifference": [e1[0], e2[1]]}[op]
    result = OPS[op](g1, g2)
    assert ids(result.Vertices()) == ids(expected_v)
    assert ids(result.Edges()) == ids(expected_e)
    assert [("v1" if v in ids(v1) else "v2") for v in ids(result.Vertices())] == vertices
    assert [("e1" if e in ids(e1) else "e2") for e in ids(result.Edges())] == edges


@pytest.mark.parametrize("tolerance, union_order, intersect_order, difference_order", [
    (0.001, 3, 3, 0),   # the same graph: everything matches itself
    (0.0, 6, 0, 3),     # tolerance 0 matches nothing, not even equal positions
    (-1.0, 6, 0, 3),
    (float("nan"), 6, 0, 3),
])
def test_same_graph_twice(tolerance, union_order, intersect_order, difference_order):
    g, _, _ = make_graph([(0, 0, 0), (1, 0, 0), (0, 1, 0)], [(0, 1), (1, 2), (2, 0)])
    assert Graph.Union(g, g, tolerance).Order() == union_order
    assert Graph.Intersect(g, g, tolerance).Order() == intersect_order
    assert Graph.Difference(g, g, tolerance).Order() == difference_order
    assert Graph.Difference(g, g, tolerance).Size() == difference_order


def test_distance_equal_to_the_tolerance_is_different_and_edges_need_no_vertices():
    g1, _, e1 = make_graph([(0, 0, 0), (1, 0, 0)], [(0, 1)])
    g2, _, _ = make_graph([(0.5, 0, 0)], [])
    assert Graph.Union(g1, g2, tolerance=0.5).Order() == 3
    triangle, _, te = make_graph([(0, 0, 0), (1, 0, 0), (0, 1, 0)], [(0, 1), (1, 2), (2, 0)])
    corners, _, _ = make_graph([(0, 1, 0), (1, 0, 0), (0, 0, 0)], [])
    d = Graph.Difference(triangle, corners)
    assert d.Vertices() == [] and ids(d.Edges()) == ids(te)
    empty = Graph.ByVerticesEdges([], [])
    assert ids(Graph.Union(triangle, empty).Edges()) == ids(te)
    assert (Graph.Intersect(triangle, empty).Order(), Graph.Intersect(triangle, empty).Size()) == (0, 0)


@pytest.mark.parametrize("op, clusters", [("Union", 2), ("Intersect", 2), ("Difference", 2),
                                          ("SymmetricDifference", 6)])
def test_only_clusters_are_appended_even_for_empty_results(op, clusters):
    empty = Graph.ByVerticesEdges([], [])
    before = vf.store_stats()
    OPS[op](empty, empty)
    assert tuple(a - b for a, b in zip(vf.store_stats(), before)) == (0,) * 7 + (clusters,)


def rounded_graph(graph):
    """networkx graph whose nodes are rounded positions."""
    key = lambda v: tuple(round(c, 3) for c in v.Coordinates())  # noqa: E731
    g = nx.Graph()
    g.add_nodes_from(key(v) for v in graph.Vertices())
    g.add_edges_from(tuple(key(v) for v in e.Vertices()) for e in graph.Edges())
    return g


@pytest.mark.parametrize("seed", range(5))
def test_union_agrees_with_networkx_compose_on_rounded_positions(seed):
    rng = random.Random(seed)

    def lattice_graph():
        nodes = rng.sample([(x, y, 0) for x in range(8) for y in range(8)], 30)
        pairs = [(i, j) for i in range(30) for j in range(i + 1, 30)
                 if abs(nodes[i][0] - nodes[j][0]) + abs(nodes[i][1] - nodes[j][1]) == 1]
        flips = [(b, a) if rng.random() < 0.5 else (a, b) for a, b in pairs]
        return make_graph(nodes, flips)[0]
    g1, g2 = lattice_graph(), lattice_graph()
    union = rounded_graph(Graph.Union(g1, g2))
    reference = nx.compose(rounded_graph(g1), rounded_graph(g2))
    assert set(union.nodes) == set(reference.nodes)
    assert {frozenset(e) for e in union.edges} == {frozenset(e) for e in reference.edges}
    assert Graph.Union(g1, g2).Size() == reference.number_of_edges()
    inter = rounded_graph(Graph.Intersect(g1, g2))
    assert set(inter.nodes) == set(rounded_graph(g1).nodes) & set(rounded_graph(g2).nodes)


@pytest.mark.parametrize("op, order", [("Union", 1), ("Intersect", 1), ("Difference", 0),
                                       ("SymmetricDifference", 0)])
def test_arguments(op, order):
    g, _, _ = make_graph([(0, 0, 0)], [])
    with pytest.raises(TypeError, match="argument 'graph2'"):
        OPS[op](g, Topology)
    with pytest.raises(TypeError, match="argument 'tolerance'"):
        OPS[op](g, g, None)
    assert OPS[op](graph1=g, graph2=g, tolerance=1).Order() == order


@pytest.mark.parametrize("op", list(OPS))
def test_stale_graph_is_refused_before_anything_is_appended(op):
    old = stale(lambda: make_graph([(0, 0, 0)], [])[0])
    g, _, _ = make_graph([(0, 0, 0)], [])
    before = vf.store_stats()
    with pytest.raises(ValueError, match="stale"):
        OPS[op](g, old)
    assert vf.store_stats() == before
