"""Topology: dictionaries of any kind, centres of mass and centroids as new vertices."""
import math

import pytest

import vornalith_fast as vf
from vornalith_fast import Cell, CellComplex, Cluster, Dictionary, Edge, Face, Grid, Topology, Vertex, Wire

from conftest import stale



def square_face(size=1.0, z=0.0):
    return Face.ByVertices([Vertex.ByCoordinates(x, y, z) for x, y in [(0, 0), (size, 0), (size, size), (0, size)]])


def grid_cluster():
    return Grid.VerticesByDistances(square_face(), u_range=[0.0, 1.0], v_range=[0.0, 1.0])


def coords(v):
    return (v.X(mantissa=None), v.Y(mantissa=None), v.Z(mantissa=None))


# One maker per kind; the cell complex only once CellComplex.ByCells exists.
KINDS = [
    pytest.param(Vertex.Origin, id="vertex"),
    pytest.param(lambda: Edge.ByCoordinates(0, 0, 0, 1, 0, 0), id="edge"),
    pytest.param(lambda: Wire.ByVertices([Vertex.ByCoordinates(0, 0, 0), Vertex.ByCoordinates(1, 0, 0)]), id="wire"),
    pytest.param(square_face, id="face"),
    pytest.param(lambda: Topology.Shells(Cell.Box())[0], id="shell"),
    pytest.param(Cell.Box, id="cell"),
    pytest.param(lambda: CellComplex.ByCells([Cell.Box()]), id="cellcomplex"),
    pytest.param(grid_cluster, id="cluster"),
]


@pytest.mark.parametrize("make", KINDS)
def test_dictionary_round_trip_copies_both_ways(fresh, make):
    x = make()
    assert Topology.Dictionary(x).Len() == 0
    d = Dictionary.ByKeysValues(["name", "n"], ["wall", 3])
    assert Topology.SetDictionary(x, d) is x
    d.SetValueAtKey("name", "changed")  # the record holds a copy
    read = Topology.Dictionary(x)
    assert read.PythonDictionary() == {"name": "wall", "n": 3}
    read.RemoveKey("n")  # and so does the object read back
    assert Topology.Dictionary(x).ValueAtKey("n") == 3
    # The class's own reader sees the same record.
    assert type(x).GetDictionary(x).PythonDictionary() == {"name": "wall", "n": 3}
    # Replacing, not merging: an empty dictionary clears every key.
    Topology.SetDictionary(x, Dictionary())
    assert Topology.Dictionary(x).IsEmpty()


def test_dictionary_refusals(fresh):
    with pytest.raises(ValueError, match=r"^Topology\.Dictionary - Error: not a topology object\.$"):
        Topology.Dictionary(5)
    with pytest.raises(ValueError, match=r"^Topology\.Dictionary - Error: not a topology object\.$"):
        Topology.Dictionary(Dictionary())
    # The dictionary is checked first, a plain dict included.
    with pytest.raises(TypeError, match="dictionary"):
        Topology.SetDictionary(5, {})
    with pytest.raises(TypeError, match="dictionary"):
        Topology.SetDictionary(Vertex.Origin(), {"a": 1})
    with pytest.raises(ValueError, match=r"^Topology\.SetDictionary - Error: not a topology object\.$"):
        Topology.SetDictionary(5, Dictionary())
    old = stale(Vertex.Origin)
    with pytest.raises(ValueError, match="stale"):
        Topology.Dictionary(old)
    with pytest.raises(ValueError, match="stale"):
        Topology.SetDictionary(old, Dictionary.ByKeyValue("a", 1))


def tetrahedron():
    p = [Vertex.ByCoordinates(*c) for c in [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1)]]
    tris = [(0, 2, 1), (0, 1, 3), (0, 3, 2), (1, 2, 3)]
    return Cell.ByFaces([Face.ByVertices([p[i] for i in t]) for t in tris])


K = (2 + math.sqrt(3)) / (9 + 3 * math.sqrt(3))

# (maker, centre of mass, centroid)
CENTRES = [
    pytest.param(lambda: Vertex.ByCoordinates(1, 2, 3), (1, 2, 3), (1, 2, 3), id="vertex"),
    pytest.param(lambda: Edge.ByCoordinates(0, 0, 0, 2, 4, -6), (1, 2, -3), (1, 2, -3), id="edge"),
    pytest.param(lambda: Wire.ByVertices([Vertex.ByCoordinates(x, y, 0) for x, y in [(0, 0), (3, 0), (3, 3)]], False),
                 (2, 1, 0), (2, 1, 0), id="open-wire"),
    pytest.param(lambda: Face.ByExternalInternalBoundaries(
        Wire.ByVertices([Vertex.ByCoordinates(x, y, 0) for x, y in [(0, 0), (4, 0), (4, 4), (0, 4)]]),
        [Wire.ByVertices([Vertex.ByCoordinates(x, y, 0) for x, y in [(1, 1), (2, 1), (2, 2), (1, 2)]])]),
                 (1.75, 1.75, 0), (1.75, 1.75, 0), id="face-with-hole"),
    pytest.param(lambda: Cell.Box(0, 0, 0, 1, 1, 1), (0.5, 0.5, 0.5), (0.5, 0.5, 0.5),
                 id="unit-box"),
    # A shell weighs its faces by area, a centroid does not: a box with a tall side.
    pytest.param(lambda: Topology.Shells(Cell.Box(0, 0, 0, 4, 1, 1))[0], (2, 0.5, 0.5),
                 (2, 0.5, 0.5), id="shell"),
    pytest.param(grid_cluster, (0.5, 0.5, 0), (0.5, 0.5, 0), id="cluster"),
]


@pytest.mark.parametrize("make, mass, centroid", CENTRES)
def test_centres_are_new_vertices(fresh, make, mass, centroid):
    x = make()
    for method, want in [(Topology.CenterOfMass, mass), (Topology.Centroid, centroid)]:
        before = vf.store_stats()
        v = method(x)
        after = vf.store_stats()
        assert isinstance(v, Vertex)
        assert coords(v) == pytest.approx(want, abs=1e-12)
        assert after[0] == before[0] + 1 and after[1:] == before[1:]
        assert v.AdjacentVertices() == [] and Topology.Dictionary(v).IsEmpty()
        assert Topology.UUID(v) != Topology.UUID(x)


def test_centre_of_mass_weighs_areas_where_the_centroid_does_not(fresh):
    t = tetrahedron()
    assert coords(Topology.Centroid(t)) == pytest.approx((0.25, 0.25, 0.25), abs=1e-15)
    assert coords(Topology.CenterOfMass(t)) == pytest.approx((K, K, K), abs=1e-15)
    assert K > 0.26


def test_cell_complex_centres(fresh):
    small, large = Cell.Box(0, 0, 0, 1, 1, 1), Cell.Box(1, 0, 0, 2, 2, 2)
    cc = CellComplex.ByCells([small, large])
    assert coords(Topology.CenterOfMass(cc)) == pytest.approx(((0.5 + 16) / 9, 8.5 / 9, 8.5 / 9), abs=1e-12)
    assert coords(Topology.CenterOfMass(CellComplex.ByCells([]))) == (0, 0, 0)
    assert coords(Topology.Centroid(CellComplex.ByCells([]))) == (0, 0, 0)


def test_centre_refusals_make_no_vertex(fresh):
    Cell.Box()
    before = vf.store_stats()
    for method in (Topology.CenterOfMass, Topology.Centroid):
        with pytest.raises(ValueError, match=r"^Topology - Error: the input is not a topology object\.$"):
            method("box")
        with pytest.raises(TypeError):
            method()
    assert vf.store_stats() == before
    old = stale(Cell.Box)
    before = vf.store_stats()
    for method in (Topology.CenterOfMass, Topology.Centroid):
        with pytest.raises(ValueError, match="stale"):
            method(old)
    assert vf.store_stats() == before
