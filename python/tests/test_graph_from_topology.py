"""Graph.ByTopology: the dual graph of every kind of entity, with edges between
elements that share a vertex, an edge or a coincident face."""
import math

import numpy as np
import pytest

import vornalith_fast as vf
from vornalith_fast import Cell, CellComplex, Cluster, Dictionary, Edge, Face, Graph, Shell, Topology, Vertex, Wire

from conftest import box_faces, check_method_table, points, stale
from graph_helpers import ids

pytestmark = pytest.mark.usefixtures("fresh")

DOC = "\n".join([
    "Create a graph from a topology (dual graph)",
    "For CellComplex: Creates a vertex for each Cell, edges between Cells that share a Face",
    "For Cell: Creates a single vertex at the Cell's centroid",
    "For Shell: Creates a vertex for each Face, edges between Faces that share an Edge",
    "For Face: Creates a single vertex at the Face's centroid",
    "For Wire: Creates a vertex for each Edge, edges between Edges that share a Vertex",
    "For Edge: Creates a single vertex at the Edge's midpoint",
    "For Vertex: Uses the vertex directly",
])

def test_method_table():
    check_method_table(Graph, [(
        "ByTopology",
        "ByTopology(topology, direct=True, via_shared_topologies=False, to_exterior_topologies=False, tolerance=0.0001)",
        DOC)])


def coords(graph):
    return [tuple(v.Coordinates()) for v in graph.Vertices()]


def pairs(graph):
    """Each edge as the pair of vertex-list positions of its ends."""
    where = {Topology.UUID(v): i for i, v in enumerate(graph.Vertices())}
    return [tuple(where[Topology.UUID(v)] for v in e.Vertices()) for e in graph.Edges()]


def delta(make):
    before = vf.store_stats()
    result = make()
    return result, tuple(a - b for a, b in zip(vf.store_stats(), before))


class TestSingleElements:
    def test_vertex_is_its_own_graph_vertex(self):
        v = Vertex.ByCoordinates(1, 2, 3)
        g, added = delta(lambda: Graph.ByTopology(v))
        assert ids(g.Vertices()) == [Topology.UUID(v)]
        assert added == (0, 0, 0, 0, 0, 0, 0, 2)

    @pytest.mark.parametrize("make, centre", [
        (lambda: Edge.ByCoordinates(0, 0, 0, 2, 4, 6), (1, 2, 3)),
        (lambda: Face.ByVertices(points([(0, 0), (2, 0), (2, 2), (0, 2)])), (1, 1, 0)),
        (lambda: Cell.Box(2, 0, 0, 2, 2, 2), (3, 1, 1)),
    ], ids=["edge midpoint", "face centre", "cell centre"])
    @pytest.mark.parametrize("direct", [True, False])
    def test_one_new_vertex(self, make, centre, direct):
        entity = make()
        g, added = delta(lambda: Graph.ByTopology(entity, direct=direct))
        assert coords(g) == [centre] and g.Size() == 0
        assert added == (1, 0, 0, 0, 0, 0, 0, 2)

    def test_cluster_gives_an_empty_graph_whatever_its_members(self):
        cluster = Cluster.ByVertices(points([(0, 0), (1, 0)]))
        g, added = delta(lambda: Graph.ByTopology(cluster))
        assert (g.Order(), g.Size()) == (0, 0)
        assert added == (0, 0, 0, 0, 0, 0, 0, 2)


class TestWire:
    @pytest.mark.parametrize("n", [3, 5, 8])
    def test_closed_wire_is_a_cycle_and_open_wire_a_path(self, n):
        ring = [(math.cos(2 * math.pi * i / n), math.sin(2 * math.pi * i / n)) for i in range(n)]
        cycle = Graph.ByTopology(Wire.ByVertices(points(ring), True))
        assert (cycle.Order(), cycle.Size()) == (n, n)
        assert cycle.DegreeSequence() == [2] * n
        path = Graph.ByTopology(Wire.ByVertices(points([(i, 0) for i in range(n + 1)]), False))
        assert (path.Order(), path.Size()) == (n, n - 1)
        assert pairs(path) == [(i, i + 1) for i in range(n - 1)]
        assert coords(path)[0] == (0.5, 0.0, 0.0)

    def test_ends_at_coincident_records_are_shared_by_rounding(self):
        # tolerance 0.5: keys are round(2 x); 0.24 and 0.26 straddle a boundary.
        def joined(x1, x2, tolerance=0.5):
            a = Edge.ByCoordinates(-5, 0, 0, x1, 0, 0)
            b = Edge.ByCoordinates(x2, 0, 0, 5, 7, 0)
            return Graph.ByTopology(Wire.ByEdges([a, b]), tolerance=tolerance).Size()
        assert joined(0.24, 0.26) == 0
        assert joined(0.26, 0.3) == 1
        assert joined(0.00004, 0.00006, 0.0001) == 0  # 2e-5 apart, yet on either side of a rounding boundary
        assert joined(0.0, 0.00004, 0.0001) == 1

    def test_three_edges_at_a_point_and_two_edges_over_the_same_ends(self):
        star = [Edge.ByCoordinates(0, 0, 0, *tip) for tip in [(1, 0, 0), (0, 1, 0), (0, 0, 1)]]
        assert pairs(Graph.ByTopology(Wire.ByEdges(star))) == [(0, 1), (0, 2), (1, 2)]
        twice = [Edge.ByCoordinates(0, 0, 0, 1, 0, 0), Edge.ByCoordinates(1, 0, 0, 0, 0, 0)]
        assert Graph.ByTopology(Wire.ByEdges(twice)).Size() == 1

    def test_direct_false_keeps_the_vertices_only(self):
        g = Graph.ByTopology(Wire.ByVertices(points([(0, 0), (1, 0), (1, 1)]), True), direct=False)
        assert (g.Order(), g.Size()) == (3, 0)


class TestShell:
    def test_box_faces_join_their_four_neighbours(self):
        g = Graph.ByTopology(Shell.ByFaces(box_faces()))
        assert (g.Order(), g.Size()) == (6, 12)
        assert g.DegreeSequence() == [4] * 6
        centres = coords(g)
        for i, j in pairs(g):  # never two opposite faces
            assert sum(abs(a - b) for a, b in zip(centres[i], centres[j])) == pytest.approx(1.0)

    def test_sphere_shell_matches_the_faces_sharing_an_edge(self):
        faces = Cell.Sphere(u_segments=10, v_segments=6).Faces()
        g = Graph.ByTopology(Shell.ByFaces(faces))
        found = {frozenset(p) for p in pairs(g)}
        index = {Topology.UUID(f): i for i, f in enumerate(faces)}
        expected = {frozenset((i, index[Topology.UUID(n)])) for i, f in enumerate(faces) for n in f.AdjacentFaces()}
        assert found == expected and len(found) == g.Size()


class TestCellComplex:
    def test_boxes_in_a_row_and_a_box_touching_along_an_edge(self):
        cells = [Cell.Box(x, 0, 0, 1, 1, 1) for x in range(3)] + [Cell.Box(3, 1, 0, 1, 1, 1)]
        g, added = delta(lambda: Graph.ByTopology(CellComplex.ByCells(cells)))
        assert pairs(g) == [(0, 1), (1, 2)]
        assert coords(g)[1] == (1.5, 0.5, 0.5)

    def test_lattice_has_its_face_neighbours_only(self):
        cells = [Cell.Box(x, y, z, 1, 1, 1) for z in range(3) for y in range(3) for x in range(3)]
        g = Graph.ByTopology(CellComplex.ByCells(cells))
        expected = [(i, j) for i in range(27) for j in range(i + 1, 27)
                    if sum(abs(i // 3 ** k % 3 - j // 3 ** k % 3) for k in range(3)) == 1]
        assert pairs(g) == expected
        assert g.Path(g.Vertices()[0], g.Vertices()[26]).Edges().__len__() == 6
        assert Graph.ByTopology(CellComplex.ByCells(cells), direct=False).Size() == 0


class TestArguments:
    @pytest.mark.parametrize("bad", [None, 3, "cell", lambda: Dictionary.ByKeysValues([], []),
                                     lambda: Graph.ByVerticesEdges([], [])])
    def test_unsupported_object_raises_value_error_and_appends_nothing(self, bad):
        obj = bad() if callable(bad) else bad
        before = vf.store_stats()
        with pytest.raises(ValueError, match="^Unsupported topology type for Graph.ByTopology$"):
            Graph.ByTopology(obj)
        assert vf.store_stats() == before

    @pytest.mark.parametrize("kwargs, name", [
        ({"direct": 1}, "direct"), ({"via_shared_topologies": None}, "via_shared_topologies"),
        ({"to_exterior_topologies": "yes"}, "to_exterior_topologies"), ({"tolerance": None}, "tolerance"),
        ({"tolerance": "0.1"}, "tolerance"),
    ])
    def test_wrong_flags_and_tolerance_name_the_argument(self, kwargs, name):
        with pytest.raises(TypeError, match=f"argument '{name}'"):
            Graph.ByTopology(Vertex.ByCoordinates(), **kwargs)

    def test_flags_accept_numpy_bools_and_the_extra_flags_do_nothing(self):
        wire = Wire.ByVertices(points([(0, 0), (1, 0), (1, 1)]), True)
        g = Graph.ByTopology(wire, np.bool_(True), True, True, 1)
        assert (g.Order(), g.Size()) == (3, 3)
        assert Graph.ByTopology(wire, direct=np.bool_(False)).Size() == 0

    def test_too_many_key_pairs_are_refused_before_any_record(self):
        # Tolerance 0 keeps only the signs of the coordinates: every end of
        # these edges has the key (max, max, max), 15,000 edges make 4.5e8 pairs.
        edges = [Edge.ByCoordinates(1 + i, 1, 1, 1 + i, 2, 1) for i in range(15000)]
        wire = Wire.ByEdges(edges)
        before = vf.store_stats()
        with pytest.raises(ValueError, match="share keys in at most 100000000 pairs"):
            Graph.ByTopology(wire, tolerance=0.0)
        assert vf.store_stats() == before

    def test_stale_entity_is_refused(self):
        old = stale(lambda: Wire.ByVertices(points([(0, 0), (1, 0), (1, 1)]), True))
        with pytest.raises(ValueError, match="stale"):
            Graph.ByTopology(old)
