import math

import pytest

import vornalith_fast as vf
from vornalith_fast import Cell, Cluster, Dictionary, Edge, Face, Topology, Vertex

from conftest import check_method_table, points, stale, uuids

pytestmark = pytest.mark.usefixtures("fresh")

NAN = float("nan")

TABLE = [
    ("ByVertices", "ByVertices(vertices)", "Create a cluster from vertices"),
    ("ByEdges", "ByEdges(edges)", "Create a cluster from edges"),
    ("ByFaces", "ByFaces(faces)", "Create a cluster from faces"),
    ("ByCells", "ByCells(cells)", "Create a cluster from cells"),
    ("Vertices", "Vertices($self)", "Get all vertices in the cluster"),
    ("Edges", "Edges($self)", "Get all edges in the cluster"),
    ("Faces", "Faces($self)", "Get all faces in the cluster"),
    ("Cells", "Cells($self)", "Get all cells in the cluster"),
    ("Size", "Size($self)", "Get the number of members"),
    ("IsEmpty", "IsEmpty($self)", "Check if empty"),
    ("CenterOfMass", "CenterOfMass($self)", "Get the center of mass"),
    ("BoundingBox", "BoundingBox($self)", "Get the bounding box"),
    ("HighestDimension", "HighestDimension($self)", "Get the highest dimension"),
    ("GetDictionary", "GetDictionary($self)", "Get the dictionary attached to this cluster"),
    ("SetDictionary", "SetDictionary($self, dictionary)", "Set the dictionary for this cluster"),
    ("SetDictionaryValue", "SetDictionaryValue($self, key, value)",
     "Set a single key-value pair in the cluster's dictionary"),
    ("GetDictionaryValue", "GetDictionaryValue($self, key)", "Get a value from the cluster's dictionary"),
]


def test_method_table():
    check_method_table(Cluster, TABLE)
    with pytest.raises(TypeError, match="No constructor defined for Cluster"):
        Cluster()


def square_face():
    return Face.ByVertices(points([(0, 0), (2, 0), (2, 3), (0, 3)]))


class TestConstructors:
    def test_empty_cluster(self):
        before = vf.store_stats()
        c = Cluster.ByVertices([])
        assert vf.store_stats()[7] == before[7] + 1 and vf.store_stats()[:7] == before[:7]
        assert (c.Size(), c.IsEmpty(), c.HighestDimension()) == (0, True, None)
        assert c.CenterOfMass() == (0.0, 0.0, 0.0)
        assert c.BoundingBox() == ((0.0, 0.0, 0.0), (0.0, 0.0, 0.0))
        assert c.Vertices() == [] and c.Edges() == [] and c.Faces() == [] and c.Cells() == []
        assert repr(c) == "Cluster(size=0)"

    def test_repeated_vertex_counts_as_a_member_twice_and_a_vertex_once(self):
        v = Vertex.ByCoordinates(1.5, -2, 7)
        c = Cluster.ByVertices((v, v))
        assert c.Size() == 2 and repr(c) == "Cluster(size=2)"
        assert uuids(c.Vertices()) == [Topology.UUID(v)]
        assert c.CenterOfMass() == (1.5, -2.0, 7.0)

    def test_edges_chain(self):
        a, b, c = points([(0, 0), (1, 0), (1, 1)])
        cl = Cluster.ByEdges([Edge.ByStartVertexEndVertex(a, b), Edge.ByStartVertexEndVertex(b, c)])
        assert uuids(cl.Vertices()) == uuids([a, b, c])
        assert len(cl.Edges()) == 2
        assert cl.HighestDimension() == 1
        assert cl.Faces() == [] and cl.Cells() == []

    def test_square_face(self):
        f = square_face()
        c = Cluster.ByFaces([f])
        assert uuids(c.Edges()) == uuids(f.Edges())
        assert uuids(c.Faces()) == [Topology.UUID(f)]
        assert c.Cells() == []
        assert c.HighestDimension() == 2
        assert c.BoundingBox() == ((0.0, 0.0, 0.0), (2.0, 3.0, 0.0))
        assert c.CenterOfMass() == (1.0, 1.5, 0.0)

    def test_box_cell(self):
        box = Cell.Box(0.0, 0.0, 0.0, 1.0, 2.0, 3.0)
        c = Cluster.ByCells([box, box])
        assert (len(c.Faces()), len(c.Vertices()), len(c.Edges())) == (6, 8, 12)
        assert uuids(c.Cells()) == [Topology.UUID(box)]
        assert c.HighestDimension() == 3
        assert c.BoundingBox() == ((0.0, 0.0, 0.0), (1.0, 2.0, 3.0))
        assert uuids(Topology.Vertices(c)) == uuids(c.Vertices())

    def test_same_list_twice_gives_two_clusters_and_leaves_members_alone(self):
        vs = points([(0, 0), (1, 0)])
        before = vf.store_stats()
        first, second = Cluster.ByVertices(vs), Cluster.ByVertices(vs)
        assert Topology.UUID(first) != Topology.UUID(second)
        after = vf.store_stats()
        assert after[:7] == before[:7] and after[7] == before[7] + 2
        assert all(Topology.Edges(v) == [] for v in vs)

    @pytest.mark.parametrize(
        "make, name",
        [
            (lambda: Cluster.ByVertices("ab"), "vertices"),
            (lambda: Cluster.ByVertices(3), "vertices"),
            (lambda: Cluster.ByVertices([Vertex.ByCoordinates(0, 0, 0), None]), "vertices"),
            (lambda: Cluster.ByEdges([Vertex.ByCoordinates(0, 0, 0)]), "edges"),
            (lambda: Cluster.ByFaces([Cell.Box(0.0, 0.0, 0.0, 1.0, 1.0, 1.0)]), "faces"),
            (lambda: Cluster.ByCells([square_face()]), "cells"),
        ],
    )
    def test_wrong_arguments_name_the_parameter_and_make_no_cluster(self, make, name):
        with pytest.raises(TypeError, match=f"argument '{name}'"):
            before = vf.store_stats()[7]
            make()
        assert vf.store_stats()[7] == before

    @pytest.mark.parametrize("make", [lambda: Vertex.ByCoordinates(5, 5, 5), square_face])
    def test_stale_member_is_refused_before_the_append(self, make):
        old = stale(make)
        before = vf.store_stats()
        with pytest.raises(ValueError, match="handle is stale"):
            (Cluster.ByVertices if isinstance(old, Vertex) else Cluster.ByFaces)([old])
        assert vf.store_stats() == before

    def test_stale_cluster_object_is_refused(self):
        c = stale(lambda: Cluster.ByVertices([]))
        for call in (c.Size, c.Vertices, c.HighestDimension, lambda: repr(c), lambda: c.GetDictionaryValue("a")):
            with pytest.raises(ValueError, match="Cluster handle is stale"):
                call()


class TestMeasures:
    @pytest.mark.parametrize(
        "make, dimension",
        [
            (lambda: Cluster.ByVertices(points([(0, 0)])), 0),
            (lambda: Cluster.ByEdges([Edge.ByStartVertexEndVertex(*points([(0, 0), (1, 0)]))]), 1),
            (lambda: Cluster.ByFaces([square_face()]), 2),
            (lambda: Cluster.ByCells([Cell.Box(0.0, 0.0, 0.0, 1.0, 1.0, 1.0)]), 3),
        ],
    )
    def test_highest_dimension(self, make, dimension):
        assert make().HighestDimension() == dimension

    def test_bounding_box_passes_nan_over_even_at_the_start(self):
        vs = [Vertex.ByCoordinates(NAN, 1, 2), Vertex.ByCoordinates(3, NAN, -1), Vertex.ByCoordinates(-4, 5, NAN)]
        assert Cluster.ByVertices(vs).BoundingBox() == ((-4.0, 1.0, -1.0), (3.0, 5.0, 2.0))
        lo, hi = Cluster.ByVertices(vs[:1]).BoundingBox()
        assert math.isnan(lo[0]) and math.isnan(hi[0]) and lo[1:] == (1.0, 2.0)

    def test_center_counts_a_shared_vertex_once(self):
        a, b, c = points([(0, 0), (3, 0), (0, 3)])
        e1, e2 = Edge.ByStartVertexEndVertex(a, b), Edge.ByStartVertexEndVertex(b, c)
        assert Cluster.ByEdges([e1, e2]).CenterOfMass() == (1.0, 1.0, 0.0)


class TestDictionary:
    def test_values_and_copies(self):
        c = Cluster.ByVertices([])
        assert c.GetDictionaryValue("missing") is None
        c.SetDictionaryValue("a", 1)
        assert c.GetDictionaryValue("a") == 1
        d = c.GetDictionary()
        assert d.Keys() == ["a"]
        d.SetValueAtKey("b", 2.5)
        assert c.GetDictionaryValue("b") is None
        c.SetDictionary(d)
        assert c.GetDictionaryValue("b") == 2.5

    @pytest.mark.parametrize("call, name", [(lambda c: c.SetDictionary(5), "dictionary"),
                                            (lambda c: c.GetDictionaryValue(3), "key")])
    def test_wrong_types_name_the_argument(self, call, name):
        with pytest.raises(TypeError, match=f"argument '{name}'"):
            call(Cluster.ByVertices([]))

    def test_dictionary_object_is_accepted(self):
        c = Cluster.ByVertices([])
        c.SetDictionary(Dictionary())
        assert c.GetDictionary().Keys() == []
