"""The Graph value, its construction from vertices and edges or an adjacency
matrix, and its edits and membership tests."""
import math

import pytest

import vornalith_fast as vf
from vornalith_fast import Cluster, Edge, Graph, Topology, Vertex

from conftest import check_method_table, stale
from graph_helpers import ids, make_graph, on_x, path_graph

pytestmark = pytest.mark.usefixtures("fresh")

NAN = float("nan")

TABLE = [
    ("ByVerticesEdges", "ByVerticesEdges(vertices, edges)", "Create a graph from vertices and edges"),
    ("ByAdjacencyMatrix", "ByAdjacencyMatrix(matrix, vertices=None)", "Create a graph from an adjacency matrix"),
    ("Vertices", "Vertices($self)", "Get vertices"),
    ("Edges", "Edges($self)", "Get edges"),
    ("Order", "Order($self)", "Get order (number of vertices)"),
    ("Size", "Size($self)", "Get size (number of edges)"),
    ("Topology", "Topology($self)", "Convert to topology (cluster)"),
    ("AddVertex", "AddVertex($self, vertex)", "Add a vertex to the graph"),
    ("AddEdge", "AddEdge($self, edge)", "Add an edge to the graph"),
    ("RemoveVertex", "RemoveVertex($self, vertex, tolerance=0.001)", "Remove a vertex"),
    ("RemoveEdge", "RemoveEdge($self, edge, tolerance=0.001)", "Remove an edge"),
    ("ContainsVertex", "ContainsVertex($self, vertex, tolerance=0.001)", "Check if graph contains a vertex"),
    ("ContainsEdge", "ContainsEdge($self, edge, tolerance=0.001)", "Check if graph contains an edge"),
    ("NearestVertex", "NearestVertex($self, target)", "Find nearest vertex"),
    ("VertexDegree", "VertexDegree($self, vertex, tolerance=0.001)", "Get vertex degree"),
    ("DegreeSequence", "DegreeSequence($self, tolerance=0.001)", "Get degree sequence"),
    ("MaximumDelta", "MaximumDelta($self, tolerance=0.001)", "Get maximum degree"),
    ("MinimumDelta", "MinimumDelta($self, tolerance=0.001)", "Get minimum degree"),
    ("IsolatedVertices", "IsolatedVertices($self, tolerance=0.001)", "Get isolated vertices"),
    ("AdjacentVertices", "AdjacentVertices($self, vertex, tolerance=0.001)", "Get adjacent vertices"),
    ("AdjacencyList", "AdjacencyList($self, tolerance=0.001)", "Get adjacency list"),
    ("AdjacencyMatrix", "AdjacencyMatrix($self, tolerance=0.001)", "Get adjacency matrix"),
    ("Density", "Density($self)", "Get graph density"),
    ("IsComplete", "IsComplete($self)", "Check if complete"),
    ("IsBipartite", "IsBipartite($self, tolerance=0.001)", "Check if bipartite"),
    ("IsConnected", "IsConnected($self, tolerance=0.001)", "Check if the graph is connected"),
    ("ConnectedComponents", "ConnectedComponents($self, tolerance=0.001)", "Get connected components"),
    ("CutVertices", "CutVertices($self, tolerance=0.001)", "Find cut vertices (articulation points)"),
    ("Bridges", "Bridges($self, tolerance=0.001)", "Find bridge edges (edges whose removal disconnects the graph)"),
    ("DepthMap", "DepthMap($self, source, tolerance=0.001)", "Get depth map from source"),
    ("Distance", "Distance($self, v1, v2, tolerance=0.001)", "Get distance between two vertices"),
    ("Diameter", "Diameter($self, tolerance=0.001)", "Get graph diameter"),
    ("Eccentricity", "Eccentricity($self, tolerance=0.001)", "Get the eccentricity of each vertex"),
    ("Radius", "Radius($self, tolerance=0.001)", "Get the radius of the graph"),
    ("Center", "Center($self, tolerance=0.001)", "Get the center vertices"),
    ("Periphery", "Periphery($self, tolerance=0.001)", "Get the periphery vertices"),
    ("Path", "Path($self, start, end, tolerance=0.001)", "Find shortest path as wire"),
]


def test_method_table():
    check_method_table(Graph, TABLE)
    assert Graph.__doc__ == "Python wrapper for Graph utility class"
    with pytest.raises(TypeError, match="No constructor defined for Graph"):
        Graph()


class TestValue:
    def test_empty_graph(self):
        g = Graph.ByVerticesEdges([], [])
        assert (g.Vertices(), g.Edges(), g.Order(), g.Size()) == ([], [], 0, 0)
        assert repr(g) == "Graph(vertices=0, edges=0)"
        assert g.AdjacencyList() == []
        c = g.Topology()
        assert isinstance(c, Cluster) and c.Size() == 0

    def test_lists_drop_repeats_while_counts_keep_them(self):
        g, vs, es = make_graph(on_x(3), [(0, 1), (1, 2)], vertex_order=[0, 1, 0, 2])
        g2 = Graph.ByVerticesEdges(g.Vertices(), es + [es[0]])
        assert ids(g.Vertices()) == ids(vs)
        assert g.Order() == 4 and repr(g) == "Graph(vertices=4, edges=2)"
        assert ids(g2.Edges()) == ids(es) and g2.Size() == 3
        assert g2.AdjacencyList() == [[1], [0, 2], [1]]

    def test_topology_is_a_new_cluster_of_vertices_then_edges(self):
        g, vs, es = path_graph(3)
        before = vf.store_stats()[7]
        c1, c2 = g.Topology(), g.Topology()
        assert vf.store_stats()[7] == before + 2
        assert Topology.UUID(c1) != Topology.UUID(c2)
        assert ids(c1.Vertices()) == ids(vs) and ids(c1.Edges()) == ids(es)
        assert c1.Size() == c2.Size() == 5

    def test_edge_with_ends_outside_the_vertex_list_is_kept(self):
        far = Edge.ByStartVertexEndVertex(Vertex.ByCoordinates(9, 9, 9), Vertex.ByCoordinates(8, 9, 9))
        g, vs, es = make_graph(on_x(2), [(0, 1)])
        g = Graph.ByVerticesEdges(vs, es + [far])
        assert g.Size() == 2 and ids(g.Edges()) == ids(es + [far])
        assert g.AdjacencyList() == [[1], [0]]


class TestAdjacencyMatching:
    @pytest.mark.parametrize("tolerance, rows", [
        (0.001, [[1, 1], [0, 0], []]),
        (0.0, [[], [], []]),
        (-1.0, [[], [], []]),
        (NAN, [[], [], []]),
        (1.5, [[], [], []]),  # every end at the first vertex: self-loops
    ])
    def test_rows(self, tolerance, rows):
        # Two edge records between the same two positions, the second reversed
        # and over other vertex records; the third vertex coincides with the
        # first, so nothing can be located at it.
        coords = [(0, 0, 0), (1, 0, 0), (0, 0, 0), (1, 0, 0), (0, 0, 0)]
        vs = [Vertex.ByCoordinates(*c) for c in coords]
        es = [Edge.ByStartVertexEndVertex(vs[0], vs[1]), Edge.ByStartVertexEndVertex(vs[3], vs[4])]
        g = Graph.ByVerticesEdges(vs[:3], es)
        assert g.AdjacencyList(tolerance) == rows

    def test_distance_equal_to_the_tolerance_does_not_match(self):
        g, vs, es = make_graph([(0, 0, 0), (1, 0, 0)], [(0, 1)])
        assert g.ContainsVertex(Vertex.ByCoordinates(0, 0.5, 0), 0.5) is False
        assert g.ContainsVertex(Vertex.ByCoordinates(0, 0.5, 0), math.nextafter(0.5, 1)) is True

    def test_first_in_list_order_not_nearest(self):
        g, vs, es = make_graph([(0, 0, 0), (0.5, 0, 0), (5, 0, 0)], [(1, 2)])
        # The edge's start lies nearer the second vertex but within the
        # tolerance of the first, so it is located at the first.
        assert g.AdjacencyList(1.0) == [[2], [], [0]]
        assert g.VertexDegree(Vertex.ByCoordinates(0.45, 0, 0), 1.0) == 1
        assert g.AdjacencyList(0.3) == [[], [2], [1]]


class TestConstruction:
    def test_by_vertices_edges_takes_any_sequence(self):
        g, vs, es = path_graph(3)
        g2 = Graph.ByVerticesEdges(tuple(vs), iter_free := list(es))
        assert ids(g2.Edges()) == ids(iter_free)

    @pytest.mark.parametrize("args, name, kind", [
        (("abc", []), "vertices", TypeError),
        (([], "abc"), "edges", TypeError),
        (([1], []), "vertices", TypeError),
        ((None, []), "vertices", TypeError),
    ])
    def test_wrong_arguments_append_nothing(self, args, name, kind):
        before = vf.store_stats()
        with pytest.raises(kind, match=f"argument '{name}'"):
            Graph.ByVerticesEdges(*args)
        assert vf.store_stats() == before

    def test_matrix_makes_generated_vertices_and_upper_triangle_edges(self):
        g = Graph.ByAdjacencyMatrix([[0, 1], [1, 0]])
        vs = g.Vertices()
        assert [v.Coordinates() for v in vs] == [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0]]
        (e,) = g.Edges()
        assert ids([e.StartVertex(), e.EndVertex()]) == ids(vs)
        twelve = Graph.ByAdjacencyMatrix([[0] * 12] * 12).Vertices()
        assert twelve[10].Coordinates() == [0.0, 1.0, 0.0] and twelve[11].Coordinates() == [1.0, 1.0, 0.0]

    @pytest.mark.parametrize("matrix, edges", [
        ([[1]], []),
        ([[0, 0], [1, 0]], []),
        ([[0, -1], [0, 0]], [(0, 1)]),
        ([[0, 1], [0, 0, 1], [0, 0, 0]], [(0, 1), (1, 2)]),  # (0, 2) missing reads as 0
        ([[0, 0, 0, 1, 1], [0, 0, 1], [0, 0, 0]], [(1, 2)]),  # columns beyond the rows ignored
        ([[0, 1, 1], [0, 0, 1], [0, 0, 0]], [(0, 1), (0, 2), (1, 2)]),
    ])
    def test_matrix_entries(self, matrix, edges):
        g = Graph.ByAdjacencyMatrix(matrix)
        vs = ids(g.Vertices())
        assert [(vs.index(Topology.UUID(e.StartVertex())), vs.index(Topology.UUID(e.EndVertex())))
                for e in g.Edges()] == edges

    def test_empty_matrix_appends_two_empty_clusters(self):
        before = vf.store_stats()
        g = Graph.ByAdjacencyMatrix([], [Vertex.ByCoordinates(0, 0, 0)])
        after = vf.store_stats()
        assert after[7] == before[7] + 2 and after[1] == before[1] and after[0] == before[0] + 1
        assert g.Order() == 0 and g.Size() == 0

    def test_given_vertices_share_their_edges_and_wrong_length_is_ignored(self):
        vs = [Vertex.ByCoordinates(5, i, 0) for i in range(3)]
        m = [[0, 1, 1], [0, 0, 0], [0, 0, 0]]
        edges_before = vf.store_stats()[1]
        g1 = Graph.ByAdjacencyMatrix(m, vs)
        assert vf.store_stats()[1] == edges_before + 2
        g2 = Graph.ByAdjacencyMatrix(m, vs)
        assert vf.store_stats()[1] == edges_before + 2
        assert ids(g1.Edges()) == ids(g2.Edges()) and ids(g1.Vertices()) == ids(vs)
        g3 = Graph.ByAdjacencyMatrix(m, vs[:2])
        assert [v.Coordinates() for v in g3.Vertices()][2] == [2.0, 0.0, 0.0]

    @pytest.mark.parametrize("matrix, kind", [
        ([[0, 1.0]], TypeError),
        ([[0, 2147483648]], OverflowError),
        (["01"], TypeError),
        ([[0, None]], TypeError),
    ])
    def test_bad_matrix_appends_nothing(self, matrix, kind):
        before = vf.store_stats()
        with pytest.raises(kind):
            Graph.ByAdjacencyMatrix(matrix)
        assert vf.store_stats() == before

    def test_stale_given_vertex_is_refused_before_any_record(self):
        old = stale(lambda: Vertex.ByCoordinates(0, 0, 0))
        fresh = Vertex.ByCoordinates(1, 0, 0)
        before = vf.store_stats()
        with pytest.raises(ValueError, match="stale"):
            Graph.ByAdjacencyMatrix([[0, 1], [0, 0]], [fresh, old])
        assert vf.store_stats() == before


class TestEditing:
    def test_add_vertex_and_edge_append_without_tests(self):
        g, vs, es = path_graph(3)
        g1 = g.AddVertex(vs[0])
        assert g1.Order() == 4 and ids(g1.Vertices()) == ids(vs)
        g2 = g.AddEdge(es[0])
        assert g2.Size() == 3 and ids(g2.Edges()) == ids(es)
        assert g2.AdjacencyList() == g.AdjacencyList()
        far = Edge.ByStartVertexEndVertex(Vertex.ByCoordinates(7, 7, 7), Vertex.ByCoordinates(8, 7, 7))
        g3 = g.AddEdge(far)
        assert g3.Size() == 3 and g3.AdjacencyList() == g.AdjacencyList()
        # The graph it was called on is unchanged.
        assert (g.Order(), g.Size(), ids(g.Vertices()), ids(g.Edges())) == (3, 2, ids(vs), ids(es))

    def test_add_vertex_to_a_graph_with_a_repeated_member_lists_it_once(self):
        g, vs, es = make_graph(on_x(2), [], vertex_order=[0, 0, 1])
        assert g.AddVertex(Vertex.ByCoordinates(4, 0, 0)).Order() == 3

    def test_remove_vertex_removes_everything_near(self):
        g, vs, es = make_graph([(0, 0, 0), (1, 0, 0), (1.0004, 0, 0), (3, 0, 0)], [(0, 1), (2, 3), (0, 3)])
        q = Vertex.ByCoordinates(1.0002, 0, 0)  # not a graph vertex
        r = g.RemoveVertex(q)
        assert ids(r.Vertices()) == ids([vs[0], vs[3]])
        assert ids(r.Edges()) == ids([es[2]])
        assert ids(g.RemoveVertex(vs[1], 0.0).Vertices()) == ids(vs)
        # At exactly the tolerance a vertex stays; a NaN tolerance removes everything.
        assert ids(g.RemoveVertex(Vertex.ByCoordinates(2, 0, 0), 1.0).Vertices()) == ids([vs[0], vs[1], vs[3]])
        assert g.RemoveVertex(vs[0], NAN).Order() == 0

    def test_remove_edge_removes_every_match_either_way(self):
        g, vs, es = make_graph(on_x(3), [(0, 1), (1, 2)])
        # A second record between the first two positions, and a query edge, both reversed.
        twin = Edge.ByStartVertexEndVertex(Vertex.ByCoordinates(1, 0, 0), Vertex.ByCoordinates(0, 0, 0))
        g = Graph.ByVerticesEdges(vs, [es[0], twin, es[1]])
        es = [es[0], twin, es[1]]
        reverse = Edge.ByStartVertexEndVertex(Vertex.ByCoordinates(1, 0, 0), Vertex.ByCoordinates(0, 0, 0))
        r = g.RemoveEdge(reverse)
        assert ids(r.Edges()) == ids([es[2]]) and ids(r.Vertices()) == ids(vs)
        assert ids(g.RemoveEdge(reverse, 0.0).Edges()) == ids(es)

    def test_contains(self):
        g, vs, es = path_graph(3)
        reverse = Edge.ByStartVertexEndVertex(Vertex.ByCoordinates(2, 0, 0), Vertex.ByCoordinates(1, 0, 0))
        assert g.ContainsEdge(reverse) is True
        assert g.ContainsEdge(reverse, 0.0) is False
        assert g.ContainsVertex(Vertex.ByCoordinates(2, 0.0005, 0)) is True
        empty = Graph.ByVerticesEdges([], [])
        assert empty.ContainsVertex(vs[0]) is False and empty.ContainsEdge(es[0]) is False

    def test_nearest_vertex(self):
        g, vs, es = make_graph([(0, 0, 0), (2, 0, 0), (NAN, 0, 0)], [])
        assert Topology.UUID(g.NearestVertex(Vertex.ByCoordinates(1, 5, 0))) == Topology.UUID(vs[0])  # tie
        assert Topology.UUID(g.NearestVertex(Vertex.ByCoordinates(1.5, 0, 0))) == Topology.UUID(vs[1])
        assert g.NearestVertex(Vertex.ByCoordinates(math.inf, 0, 0)) is None
        assert Graph.ByVerticesEdges([], []).NearestVertex(vs[0]) is None

    def test_edits_append_two_clusters_and_nothing_else(self):
        g, vs, es = path_graph(3)
        for edit in (lambda: g.AddVertex(vs[0]), lambda: g.AddEdge(es[0]), lambda: g.RemoveVertex(vs[0]),
                     lambda: g.RemoveEdge(es[0])):
            before = vf.store_stats()
            edit()
            after = vf.store_stats()
            assert after[7] == before[7] + 2 and after[:7] == before[:7]


class TestStaleAndWrongArguments:
    def test_stale_graph_is_refused(self):
        g = stale(lambda: path_graph(3)[0])
        for call in (g.Vertices, g.Order, g.AdjacencyList, g.Diameter, g.Bridges, g.Topology, lambda: repr(g)):
            with pytest.raises(ValueError, match="stale"):
                call()

    def test_stale_argument_is_refused_even_on_an_empty_graph(self):
        old_v = stale(lambda: Vertex.ByCoordinates(0, 0, 0))
        old_e = stale(lambda: Edge.ByStartVertexEndVertex(Vertex.ByCoordinates(0, 0, 0),
                                                          Vertex.ByCoordinates(1, 0, 0)))
        g = Graph.ByVerticesEdges([], [])
        before = vf.store_stats()
        for call in (lambda: g.ContainsVertex(old_v), lambda: g.ContainsEdge(old_e), lambda: g.NearestVertex(old_v),
                     lambda: g.RemoveVertex(old_v), lambda: g.RemoveEdge(old_e), lambda: g.AddVertex(old_v),
                     lambda: g.AddEdge(old_e), lambda: g.DepthMap(old_v), lambda: g.Path(old_v, old_v)):
            with pytest.raises(ValueError, match="stale"):
                call()
        assert vf.store_stats() == before

    @pytest.mark.parametrize("call, name", [
        (lambda g, v: g.VertexDegree(1), "vertex"),
        (lambda g, v: g.ContainsEdge(v), "edge"),
        (lambda g, v: g.Distance(v, "x"), "v2"),
        (lambda g, v: g.Path(v, v, None), "tolerance"),
        (lambda g, v: g.Diameter("0.1"), "tolerance"),
    ])
    def test_wrong_types_name_the_argument(self, call, name):
        g, vs, es = path_graph(2)
        with pytest.raises(TypeError, match=f"argument '{name}'"):
            call(g, vs[0])
        with pytest.raises(TypeError):
            Graph.Order(vs[0])

    def test_tolerance_accepts_ints_and_keywords(self):
        g, vs, es = path_graph(3)
        assert g.Diameter(tolerance=1) == 2
        assert g.Distance(v1=vs[0], v2=vs[2], tolerance=0.5) == 2
