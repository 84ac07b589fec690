"""Graph.Reshape: layouts chosen by name, the graph rebuilt at the new
positions, the spring layouts against a plain Python sweep (to the last bit),
and the refusals that keep NaN and endless work out."""
import math
import subprocess
import sys

import pytest

import vornalith_fast as vf
from vornalith_fast import Edge, Graph, Vertex

from conftest import check_method_table, stale
from graph_helpers import ids, make_graph, path_graph

pytestmark = pytest.mark.usefixtures("fresh")


def test_method_table():
    check_method_table(Graph, [(
        "Reshape", 'Reshape($self, shape="spring 2d", k=None, iterations=None, root_vertex=None, tolerance=0.001)',
        "Reshape graph using force-directed or other layout algorithms")])


def coords(graph):
    return [tuple(v.Coordinates()) for v in graph.Vertices()]


def spring_reference(rows, iterations, k, space):
    """The spring layout as one sweep over the pairs i < j per iteration."""
    n = len(rows)
    dims = 3 if space else 2
    pos = []
    for i in range(n):
        t, f = 2.0 * math.pi * i / n, math.pi * i / n
        pos.append([math.cos(t) * math.sin(f), math.sin(t) * math.sin(f), math.cos(f)] if space
                   else [math.cos(t), math.sin(t), 0.0])
    big_k = k if space else k * math.sqrt(1.0 / n)

    def length(d):
        return math.sqrt((d[0] * d[0] + d[1] * d[1]) + d[2] * d[2]) if space else math.sqrt(d[0] * d[0] + d[1] * d[1])

    for _ in range(iterations):
        disp = [[0.0, 0.0, 0.0] for _ in range(n)]
        for i in range(n):
            for j in range(i + 1, n):
                d = [pos[i][c] - pos[j][c] for c in range(3)]
                dist = max(length(d), 0.01)
                f = big_k * big_k / dist
                for c in range(dims):
                    disp[i][c] = disp[i][c] + f * (d[c] / dist)
                    disp[j][c] = disp[j][c] - f * (d[c] / dist)
        for i in range(n):
            for j in rows[i]:
                if j <= i:
                    continue
                d = [pos[i][c] - pos[j][c] for c in range(3)]
                dist = max(length(d), 0.01)
                f = dist * dist / big_k
                for c in range(dims):
                    disp[i][c] = disp[i][c] - f * (d[c] / dist)
                    disp[j][c] = disp[j][c] + f * (d[c] / dist)
        for i in range(n):
            step = max(length(disp[i]), 0.01)
            for c in range(dims):
                pos[i][c] = pos[i][c] + (disp[i][c] / step) * min(step, 0.1)
    return [tuple(p) for p in pos]


@pytest.mark.parametrize("shape, k, iterations", [
    ("spring 2d", None, None), ("Spring2D", 0.7, 12), ("spring 3d", None, 9), ("SPRING3D", 2.5, 30),
])
def test_spring_layouts_equal_a_plain_sweep_bit_for_bit(shape, k, iterations):
    g, _, _ = make_graph([(i % 4, i // 4, 0) for i in range(11)],
                         [(0, 1), (1, 2), (2, 3), (3, 7), (7, 6), (5, 9), (9, 10), (10, 5), (4, 8), (4, 0), (0, 4)])
    got = coords(g.Reshape(shape, k, iterations))
    space = "3" in shape
    want = spring_reference(g.AdjacencyList(), 50 if iterations is None else iterations, 0.1 if k is None else k,
                            space)
    assert got == want


@pytest.mark.parametrize("shape, position", [
    ("spring 2d", (1.0, 0.0, 0.0)), ("spring", (1.0, 0.0, 0.0)), ("circular", (1.0, 0.0, 0.0)),
    ("CIRCLE", (1.0, 0.0, 0.0)), ("spring 3d", (0.0, 0.0, 1.0)), ("grid", (0.0, -0.0, 0.0)),
    ("tree", (0.0, -0.0, 0.0)), ("Tree 2D", (0.0, -0.0, 0.0)), ("kamada", (1.0, 0.0, 0.0)),
    ("", (1.0, 0.0, 0.0)), ("spring 4d", (1.0, 0.0, 0.0)),
])
def test_one_vertex_by_shape_name(shape, position):
    g = Graph.ByVerticesEdges([Vertex.ByCoordinates(7, 7, 7)], [])
    (got,) = coords(g.Reshape(shape))
    assert got == position
    assert math.copysign(1.0, got[1]) == math.copysign(1.0, position[1])


def test_fixed_layouts():
    g, _, _ = path_graph(5)
    assert coords(g.Reshape("grid")) == [(0, 0, 0), (1, 0, 0), (2, 0, 0), (0, -1, 0), (1, -1, 0)]
    circle = coords(g.Reshape("circular"))
    assert circle == [(math.cos(2 * math.pi * i / 5), math.sin(2 * math.pi * i / 5), 0.0) for i in range(5)]
    assert coords(g.Reshape("spring 2d", iterations=0)) == circle
    three, _, _ = path_graph(3)
    assert coords(three.Reshape("tree")) == [(0, 0, 0), (0, -1, 0), (0, -2, 0)]
    star, vs, _ = make_graph([(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1), (9, 9, 9)], [(0, 1), (0, 2), (0, 3)])
    tree = coords(star.Reshape("tree", root_vertex=Vertex.ByCoordinates(0, 0, 0.0005)))
    assert tree == [(0, 0, 0), (-2 / 3, -1, 0), (0, -1, 0), (2 / 3, -1, 0), (0, 0, 0)]  # the last unreachable
    # A root matching no graph vertex makes vertex 0 the root.
    assert coords(three.Reshape("tree", root_vertex=Vertex.ByCoordinates(50, 0, 0))) == coords(three.Reshape("tree"))


def test_new_records_and_the_graph_given_is_not_moved():
    _, vs, es = make_graph([(0, 0, 0), (1, 0, 0), (2, 0, 0)], [(0, 1), (1, 2)])
    g = Graph.ByVerticesEdges(vs, es + [Edge.ByCoordinates(1, 0, 0, 0, 0, 0)])  # its own records, same place
    before = vf.store_stats()
    r = g.Reshape("circle")
    added = tuple(a - b for a, b in zip(vf.store_stats(), before))
    assert added == (3, 2, 0, 0, 0, 0, 0, 2)
    assert (r.Order(), r.Size(), len(r.Edges())) == (3, 3, 2)  # the doubled edge listed twice
    assert coords(g) == [(0, 0, 0), (1, 0, 0), (2, 0, 0)]
    assert not set(ids(r.Vertices())) & set(ids(vs))
    empty = Graph.ByVerticesEdges([], es)
    for shape in ["spring", "tree", "nonsense"]:
        e = empty.Reshape(shape, k=-1)  # nothing is laid out, so nothing is checked
        assert (e.Order(), e.Size()) == (0, 0)


@pytest.mark.parametrize("kwargs, error, text", [
    ({"k": 0}, ValueError, "k must be"),
    ({"k": -0.5}, ValueError, "k must be"),
    ({"k": math.nan}, ValueError, "k must be"),
    ({"k": math.inf}, ValueError, "k must be"),
    ({"k": 1e-300}, ValueError, "k must be"),
    ({"shape": "spring 3d", "k": 1e300}, ValueError, "k must be"),
    ({"iterations": 100001}, ValueError, "iterations must be at most 100000"),
    ({"iterations": -1}, OverflowError, None),
    ({"iterations": 2 ** 64}, OverflowError, None),
    ({"iterations": 1.0}, TypeError, "argument 'iterations'"),
    ({"k": "0.1"}, TypeError, "argument 'k'"),
    ({"shape": 3}, TypeError, "argument 'shape'"),
    ({"root_vertex": 3}, TypeError, "argument 'root_vertex'"),
    ({"tolerance": None}, TypeError, "argument 'tolerance'"),
])
def test_refusals_append_nothing(kwargs, error, text):
    g, _, _ = path_graph(3)
    before = vf.store_stats()
    with pytest.raises(error, match=text):
        g.Reshape(**kwargs)
    assert vf.store_stats() == before


def test_k_and_iterations_are_only_checked_by_the_spring_layouts():
    g, _, _ = path_graph(3)
    assert g.Reshape("grid", k=0, iterations=10 ** 9).Order() == 3
    for k in [1e-100, 1e100]:
        assert all(math.isfinite(c) for p in coords(g.Reshape("spring", k=k, iterations=300)) for c in p)


def test_stale_graph_and_root_are_refused():
    old = stale(lambda: path_graph(2)[0])
    with pytest.raises(ValueError, match="stale"):
        old.Reshape("grid")
    root = stale(lambda: Vertex.ByCoordinates(0, 0, 0))
    g, _, _ = path_graph(2)
    with pytest.raises(ValueError, match="stale"):
        g.Reshape("tree", root_vertex=root)


def test_huge_spring_layout_is_refused_quickly():
    code = ("import vornalith_fast as vf\n"
            "vs = [vf.Vertex.ByCoordinates(i, 0, 0) for i in range(20000)]\n"
            "g = vf.Graph.ByVerticesEdges(vs, [])\n"
            "try:\n    g.Reshape('spring', iterations=60)\nexcept ValueError as e:\n    print(e)\n")
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=120)
    assert "pair visits" in out.stdout, out.stderr
