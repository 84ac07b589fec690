"""Topology: kinds, type codes, identity and navigation of any entity."""
import pytest

import vornalith_fast as vf
from vornalith_fast import Cell, CellComplex, Cluster, Face, Shell, Topology, Vertex, Wire


def uuids(items):
    return [Topology.UUID(x) for x in items]


def open_wire(n=3):
    vs = [Vertex.ByCoordinates(float(i), float(i % 2), 0.0) for i in range(n + 1)]
    return Wire.ByVertices(vs, False) if n > 1 else Wire.ByVertices(vs), vs


def triangle():
    return [Vertex.ByCoordinates(*p) for p in [(0, 0, 0), (1, 0, 0), (0, 1, 0)]]


KINDS = [
    pytest.param(lambda: Vertex.Origin(), 1, "Vertex", id="vertex"),
    pytest.param(lambda: Topology.Edges(Wire.ByVertices(triangle()))[0], 2, "Edge", id="edge"),
    pytest.param(lambda: Wire.ByVertices(triangle()), 4, "Wire", id="wire"),
    pytest.param(lambda: Face.ByVertices(triangle()), 8, "Face", id="face"),
    pytest.param(lambda: Topology.Shells(Cell.Box())[0], 16, "Shell", id="shell"),
    pytest.param(lambda: Cell.Box(), 32, "Cell", id="cell"),
]


@pytest.mark.parametrize("make, code, name", KINDS)
def test_kind_code_name_and_instance(fresh, make, code, name):
    x = make()
    assert Topology.Type(x) == code
    assert Topology.TypeAsString(x) == name
    assert Topology.IsInstance(x, name.upper()) and Topology.IsInstance(x, name.lower())
    assert Topology.IsInstance(x, "TOPOLOGY")
    assert not Topology.IsInstance(x, name + "s")
    assert not Topology.IsInstance(x, " " + name)
    # Navigating to its own kind gives a new object for the same record.
    own = Topology.SubTopologies(x, name)
    assert len(own) == 1 and own[0] is not x
    assert uuids(own) == [Topology.UUID(x)]


def test_is_instance_argument_checks(fresh):
    v = Vertex.Origin()
    with pytest.raises(TypeError, match="type_name"):
        Topology.IsInstance(v, 3)
    with pytest.raises(TypeError, match="type_name"):
        Topology.IsInstance(3, None)  # the name is checked before the entity
    with pytest.raises(ValueError, match="Topology - Error: the input is not a topology object."):
        Topology.IsInstance(3, "vertex")
    with pytest.raises(UnicodeEncodeError):
        Topology.IsInstance(v, "\ud800")
    assert not Topology.IsInstance(v, "VÉRTEX")
    assert Topology.IsInstance(v, "TOPOLOGY")


def test_identity_needs_no_store_but_navigation_refuses_stale_objects():
    vf.clear_store()
    a, b = Vertex.Origin(), Vertex.ByCoordinates(1.0)
    e = Topology.Edges(Wire.ByVertices([a, b]))[0]
    old = Topology.UUID(e)
    vf.clear_store()
    assert Topology.Type(e) == 2 and Topology.TypeAsString(e) == "Edge" and Topology.UUID(e) == old
    with pytest.raises(ValueError):
        Topology.Vertices(e)
    with pytest.raises(ValueError):
        Topology.SubTopologies(e, "vertices")
    assert Topology.UUID(Vertex.Origin()) > old  # identifiers are never reused


NAVIGATION = ["Vertices", "Edges", "Wires", "Faces", "Shells", "Cells", "CellComplexes"]

# What each navigation method gives for a stale object, by the object's kind,
# in the order of NAVIGATION: "i" itself, "-" an empty list, "r" refused.
# Only the first two need no record.
STALE_NAVIGATION = [
    pytest.param(lambda: Vertex.Origin(), "ir-----", id="vertex"),
    pytest.param(lambda: Topology.Edges(Wire.ByVertices(triangle()))[0], "rirr---", id="edge"),
    pytest.param(lambda: Wire.ByVertices(triangle()), "rrir---", id="wire"),
    pytest.param(lambda: Face.ByVertices(triangle()), "rrrirr-", id="face"),
    pytest.param(lambda: Topology.Shells(Cell.Box())[0], "rrrrir-", id="shell"),
    pytest.param(lambda: Cell.Box(), "rrrrrir", id="cell"),
    pytest.param(lambda: CellComplex.Box(), "rrrrrri", id="cellcomplex"),
    pytest.param(lambda: Cluster.ByCells([Cell.Box()]), "rr-r-r-", id="cluster"),
]


@pytest.mark.parametrize("slot", ["empty", "taken"])
@pytest.mark.parametrize("make, answers", STALE_NAVIGATION)
def test_stale_objects_answer_only_what_needs_no_record(fresh, make, answers, slot):
    old = make()
    name, code, uuid = Topology.TypeAsString(old), Topology.Type(old), Topology.UUID(old)
    vf.clear_store()
    if slot == "taken":
        make()
    assert (Topology.TypeAsString(old), Topology.Type(old), Topology.UUID(old)) == (name, code, uuid)
    assert Topology.IsInstance(old, name) and Topology.IsInstance(old, "topology")
    before = vf.store_stats()
    for method, answer in zip(NAVIGATION, answers):
        for call in (getattr(Topology, method), lambda t: Topology.SubTopologies(t, method)):
            if answer == "r":
                with pytest.raises(ValueError, match=f"^{name} handle is stale or foreign"):
                    call(old)
            else:
                assert uuids(call(old)) == ([uuid] if answer == "i" else []), method
    assert vf.store_stats() == before
    for call in (Topology.Dictionary, Topology.CenterOfMass, Topology.Centroid):
        with pytest.raises(ValueError, match="stale or foreign"):
            call(old)


def test_wire_navigation_down_and_up(fresh):
    w, vs = open_wire(3)
    edges = Topology.Edges(w)
    assert uuids(Topology.Vertices(w)) == uuids(vs)  # walking order
    assert len(edges) == 3
    assert uuids(Topology.Vertices(edges[1])) == uuids(vs[1:3])  # start, then end
    assert uuids(Topology.Wires(edges[1])) == [Topology.UUID(w)]
    assert uuids(Topology.Edges(vs[1])) == uuids(edges[:2])  # a vertex's edges, stored order
    # Upward answers go one parent step only.
    for nothing in (Topology.Wires(vs[0]), Topology.Faces(vs[0]), Topology.Shells(edges[0]),
                    Topology.Cells(w), Topology.CellComplexes(w), Topology.Faces(w)):
        assert nothing == []


@pytest.mark.parametrize("name, method", [
    ("vertex", "Vertices"), ("VERTICES", "Vertices"), ("Edge", "Edges"), ("edges", "Edges"),
    ("wire", "Wires"), ("Faces", "Faces"), ("shell", "Shells"), ("CELLS", "Cells"),
    ("cellcomplex", "CellComplexes"), ("CellComplexes", "CellComplexes"),
])
def test_sub_topologies_equal_the_named_navigation(fresh, name, method):
    w, _ = open_wire(3)
    e = Topology.Edges(w)[0]
    for x in (w, e):
        assert uuids(Topology.SubTopologies(x, name)) == uuids(getattr(Topology, method)(x))


def test_sub_topologies_default_and_refusals(fresh):
    w, vs = open_wire(2)
    assert uuids(Topology.SubTopologies(w)) == uuids(vs)
    assert uuids(Topology.SubTopologies(topology=w, subTopologyType="edges")) == uuids(Topology.Edges(w))
    for bad, shown in [("Cluster", "cluster"), (" edges", " edges"), ("topology", "topology"), ("cell complex", "cell complex")]:
        with pytest.raises(ValueError) as err:
            Topology.SubTopologies(w, bad)
        assert str(err.value) == f"Topology.SubTopologies - Error: unknown sub-topology type '{shown}'."
    with pytest.raises(TypeError, match="subTopologyType"):
        Topology.SubTopologies(w, None)
    with pytest.raises(ValueError, match="not a topology object"):
        Topology.SubTopologies(5, "vertex")


def test_cell_navigation(fresh):
    box = Cell.Box()
    faces = Topology.Faces(box)
    assert len(Topology.Vertices(box)) == 8 and len(set(uuids(Topology.Vertices(box)))) == 8
    assert len(faces) == 6 and len(Topology.Edges(box)) == 12 and len(Topology.Wires(box)) == 6
    shells = Topology.Shells(box)
    assert len(shells) == 1
    assert uuids(Topology.Cells(faces[0])) == [Topology.UUID(box)]
    assert uuids(Topology.Cells(shells[0])) == [Topology.UUID(box)]
    assert uuids(Topology.Shells(faces[0])) == uuids(shells)
    assert Topology.CellComplexes(box) == [] and Topology.CellComplexes(faces[0]) == []
    assert len(Topology.Faces(Topology.Edges(box)[0])) == 2
