"""Topology: Booleans of cells, explode and adjacency."""
import math

import pytest

from vornalith_fast import Cell, Face, Shell, Topology, Vertex, Wire

def uuids(items):
    return [Topology.UUID(x) for x in items]


def volume(cell):
    return cell.Volume(mantissa=None)


def closed(cell):
    return Shell.IsClosed(Topology.Shells(cell)[0])


# Pairs of cells with the exact volume of their common part (None: only the
# identities U = A + B - I and D = A - I are checked).
PAIRS = [
    pytest.param(lambda: (Cell.Box(0, 0, 0, 2, 3, 4), Cell.Box(1, -1, 2, 2, 3, 3)), lambda a, b: 4.0,
                 id="boxes-in-general-position"),
    pytest.param(lambda: (Cell.Box(0, 1, 1, 4, 1, 1), Cell.Box(1, 0, 0, 1, 3, 3)), lambda a, b: 1.0,
                 id="boxes-crossing"),
    # Half of each solid lies at x >= 0: their rings are symmetric about x = 0.
    pytest.param(lambda: (Cell.Cylinder(0, 0, 0, 1.0, 2.0, 24), Cell.Box(0, -2, -1, 3, 4, 4)),
                 lambda a, b: volume(a) / 2, id="cylinder-and-box"),
    pytest.param(lambda: (Cell.Cone(0, 0, 0, 1.0, 2.0, 16), Cell.Box(0, -2, -1, 3, 4, 4)),
                 lambda a, b: volume(a) / 2, id="cone-and-box"),
    pytest.param(lambda: (Cell.Sphere(0, 0, 0, 1.0, 16, 8), Cell.Box(0, -2, -2, 3, 4, 4)),
                 lambda a, b: volume(a) / 2, id="sphere-and-box"),
    pytest.param(lambda: (Cell.Sphere(0, 0, 0, 1.0, 16, 8), Cell.Sphere(0.7, 0.3, 0.2, 0.8, 12, 7)),
                 lambda a, b: None, id="two-spheres"),
]


@pytest.mark.parametrize("make, common", PAIRS)
def test_results_have_the_set_volumes(fresh, make, common):
    a, b = make()
    va, vb = volume(a), volume(b)
    i, u, d = Topology.Intersection(a, b), Topology.Union(a, b), Topology.Difference(a, b)
    for r in (i, u, d):
        assert Topology.Type(r) == 32 and closed(r)
    tol = 1e-9 * max(va, vb)
    exact = common(a, b)
    if exact is not None:
        assert volume(i) == pytest.approx(exact, abs=tol)
    assert volume(u) == pytest.approx(va + vb - volume(i), abs=tol)
    assert volume(d) == pytest.approx(va - volume(i), abs=tol)


def all_closed(cell):
    return all(Shell.IsClosed(shell) for shell in Topology.Shells(cell))


# Boxes meeting along an edge, at a corner and along part of an edge: the
# union holds both, every shell closed, and its faces are the boxes' own.
@pytest.mark.parametrize("at", [(1, 1, 0), (1, 1, 1), (1, 1, 0.5)], ids=["edge", "corner", "part-of-an-edge"])
def test_touching_boxes_unite_into_both(fresh, at):
    a, b = Cell.Box(0, 0, 0, 1, 1, 1), Cell.Box(*at, 1, 1, 1)
    u = Topology.Union(a, b)
    assert volume(u) == pytest.approx(2.0, abs=1e-12) and all_closed(u)
    assert sorted(uuids(Topology.Faces(u))) == sorted(uuids(Topology.Faces(a) + Topology.Faces(b)))


@pytest.mark.parametrize("scale", [1e-3, 1.0, 1e3, 1e6])
def test_spheres_at_every_scale(fresh, scale):
    a = Cell.Sphere(0, 0, 0, scale, 16, 8)
    b = Cell.Sphere(0.7 * scale, 0.1 * scale, 0.05 * scale, scale, 16, 8)
    u = Topology.Union(a, b)
    assert all_closed(u)
    assert volume(u) / scale ** 3 == pytest.approx(5.9742226702, rel=1e-9)


def test_kept_faces_are_the_callers_own_with_their_tags(fresh):
    sphere = Cell.Sphere(0, 0, 0, 1.0, 16, 8)
    for f in Topology.Faces(sphere):
        f.SetDictionaryValue("material", "glass")
    u = Topology.Union(sphere, Cell.Box(0.3, -2, -2, 3, 4, 4))
    assert all_closed(u)
    own = set(uuids(Topology.Faces(sphere)))
    kept = [f for f in Topology.Faces(u) if Topology.UUID(f) in own]
    assert len(kept) > len(own) // 2
    assert all(f.GetDictionaryValue("material") == "glass" for f in kept)
    shell = Topology.Shells(u)[0]
    assert all(Topology.UUID(shell) in uuids(Topology.Shells(f)) for f in kept)


UNRESOLVABLE = "Boolean operation: the inputs cannot be resolved at this distance from the origin"


def sphere_and_cylinder(offset):
    sphere = Topology.Translate(Cell.Sphere(0, 0, 0, 0.6, 16, 8), offset, 0, 0)
    cylinder = Topology.Translate(Cell.Cylinder(0.3, 0.1, -0.5, 0.5, 1.0, 16), offset, 0, 0)
    return sphere, cylinder


# Far out every coordinate carries the rounding of doubles there; the answer
# is that of the pair at the origin to a few of those steps over the
# surface, or the pair is refused and nothing is made.
@pytest.mark.parametrize("offset", [1e9, 5e9, 1e10, 1e12, 1e16])
def test_far_pairs_are_right_or_refused(fresh, offset):
    at_origin = volume(Topology.Union(*sphere_and_cylinder(0.0)))
    a, b = sphere_and_cylinder(offset)
    before = fresh.store_stats()
    try:
        u = Topology.Union(a, b)
    except ValueError as err:
        assert str(err) == UNRESOLVABLE
        assert fresh.store_stats() == before
        return
    assert all_closed(u)
    slack = 4 * math.ulp(offset) * 5.0  # steps of the coordinates times the surface
    assert volume(u) == pytest.approx(at_origin, abs=slack)
    assert volume(u) == pytest.approx(volume(a) + volume(b) - volume(Topology.Intersection(a, b)), abs=slack)


def test_far_pairs_resolved_up_to_the_limit_and_refused_past_it(fresh):
    assert all_closed(Topology.Union(*sphere_and_cylinder(1e10)))
    with pytest.raises(ValueError, match=UNRESOLVABLE):
        Topology.Union(*sphere_and_cylinder(1e13))


# A face the other cell comes nowhere near is the caller's own record in the
# result, also beside faces that were cut, and the shell stays closed.
@pytest.mark.parametrize("method", ["Union", "Difference"])
def test_faces_kept_whole_beside_cut_faces_are_the_callers_own(fresh, method):
    box = Cell.Box(0, 0, 0, 2, 2, 2)
    for f in Topology.Faces(box):
        f.SetDictionaryValue("tag", "box")
    low = [f for f in Topology.Faces(box) if min(f.Normal()) < -0.5]  # the faces at x, y, z = 0
    assert len(low) == 3
    result = getattr(Topology, method)(box, Cell.Sphere(1.2, 1.1, 1.05, 1.0, 8, 8))
    assert all_closed(result)
    faces = uuids(Topology.Faces(result))
    shell = Topology.UUID(Topology.Shells(result)[0])
    for f in low:
        assert Topology.UUID(f) in faces
        assert shell in uuids(Topology.Shells(f))
        assert f.GetDictionaryValue("tag") == "box"


# A union of cells apart is made of their own faces; a cavity stays a cavity.
def test_cells_apart_keep_their_cavities(fresh):
    hollow = Topology.Difference(Cell.Box(0, 0, 0, 2, 2, 2), Cell.Box(0.5, 0.5, 0.5, 1, 1, 1))
    box = Cell.Box(5, 0, 0)
    u = Topology.Union(hollow, box)
    assert volume(u) == pytest.approx(8.0, abs=1e-12)
    assert len(Topology.Shells(u)) == 2 and all_closed(u)
    assert sorted(uuids(Topology.Faces(u))) == sorted(uuids(Topology.Faces(hollow) + Topology.Faces(box)))


def test_cells_apart(fresh):
    a, b = Cell.Box(), Cell.Box(5, 0, 0)
    u = Topology.Union(a, b)
    assert uuids(Topology.ExplodeCellToFaces(u)) == uuids(Topology.Faces(a)) + uuids(Topology.Faces(b))
    with pytest.raises(ValueError) as err:
        Topology.Intersection(a, b)
    assert str(err.value) == "No intersection - cells do not overlap"
    d = Topology.Difference(a, b)
    assert d is not a and Topology.UUID(d) == Topology.UUID(a)


@pytest.mark.parametrize("method, a, b, message", [
    ("Intersection", (0, 0, 0, 1, 1, 1), (1, 0, 0, 1, 1, 1), "No intersection"),
    ("Difference", (0, 0, 0, 2, 2, 2), (-1, -1, -1, 4, 4, 4), "Boolean operation resulted in empty geometry"),
    ("Difference", (0, 0, 0, 2, 2, 2), (0, 0, 0, 2, 2, 2), "Boolean operation resulted in empty geometry"),
])
def test_failures_are_value_errors_with_the_message(fresh, method, a, b, message):
    with pytest.raises(ValueError) as err:
        getattr(Topology, method)(Cell.Box(*a), Cell.Box(*b))
    assert str(err.value) == message


def test_box_results(fresh):
    a = Cell.Box(0, 0, 0, 2, 2, 2)
    assert volume(Topology.Union(a, Cell.Box(1, 0, 0, 2, 2, 2))) == pytest.approx(12.0)
    assert volume(Topology.Difference(a, Cell.Box(1, -1, -1, 2, 4, 4))) == pytest.approx(4.0)
    # Through the middle: both slabs stay.
    assert volume(Topology.Difference(a, Cell.Box(0.5, -1, -1, 1, 4, 4))) == pytest.approx(4.0)
    # A cavity counts against the volume.
    assert volume(Topology.Difference(a, Cell.Box(0.5, 0.5, 0.5, 1, 1, 1))) == pytest.approx(7.0)


def test_bad_input_is_a_value_error_or_a_result(fresh):
    nan = float("nan")
    a = Cell.Box()
    with pytest.raises(ValueError, match="No intersection - cells do not overlap"):
        Topology.Intersection(a, Cell.Box(nan, 0, 0))
    assert Topology.UUID(Topology.Difference(a, Cell.Box(0, nan, 0))) == Topology.UUID(a)
    s = Cell.Sphere(0.5, 0.5, 0.5, 0.5, 8, 4)
    assert volume(Topology.Union(s, Cell.Sphere(0.5, 0.5, 0.5, 0.5, 8, 4))) == pytest.approx(volume(s), rel=1e-9)


def test_argument_checks_name_the_parameter(fresh):
    v = Vertex.Origin()
    w = Wire.ByVertices([v, Vertex.ByCoordinates(1.0), Vertex.ByCoordinates(0.0, 1.0)])
    for call, name in [(lambda: Topology.Union(v, v), "cell1"),
                       (lambda: Topology.Difference(cell1=v, cell2=v), "cell1"),
                       (lambda: Topology.ExplodeCellToVertices(w), "cell"),
                       (lambda: Topology.ExplodeFaceToEdges(w), "face"),
                       (lambda: Topology.ExplodeWireToEdges(v), "wire"),
                       (lambda: Topology.ExplodeCellComplexToCells(w), "cc"),
                       (lambda: Topology.FacesAdjacentToEdge(w), "edge"),
                       (lambda: Topology.AdjacentVertices(w), "vertex")]:
        with pytest.raises(TypeError, match=f"argument '{name}'"):
            call()
    with pytest.raises(TypeError, match="argument 'cell2'"):
        Topology.Union(Cell.Box(), "x")


def test_wire_explode_and_adjacency(fresh):
    a, b, c, d = (Vertex.ByCoordinates(float(i), float(i % 2)) for i in range(4))
    open3 = Wire.ByVertices([a, b, c, d], False)
    first, middle, last = Topology.ExplodeWireToEdges(open3)
    assert uuids(Topology.ExplodeWireToVertices(open3)) == uuids([a, b, c, d])
    assert uuids(Topology.AdjacentEdges(middle)) == uuids([first, last])
    assert uuids(Topology.WiresContainingEdge(middle)) == uuids(Topology.Wires(middle))
    assert Topology.FacesAdjacentToEdge(middle) == []
    assert uuids(Topology.AdjacentVertices(b)) == uuids([a, c])
    assert Topology.AdjacentVertices(Vertex.Origin()) == []
    lone = Topology.Edges(Wire.ByVertices([Vertex.Origin(), Vertex.ByCoordinates(0, 0, 1)]))[0]
    assert Topology.AdjacentEdges(lone) == []
    # A closed wire of three edges has three vertices; the closing edge c-a
    # makes a a neighbour of c.
    assert len(Topology.ExplodeWireToVertices(Wire.ByVertices([a, b, c]))) == 3
    assert uuids(Topology.AdjacentVertices(c)) == uuids([b, d, a])


def test_cell_explode(fresh):
    box = Cell.Box()
    assert uuids(Topology.ExplodeCellToFaces(box)) == uuids(Topology.Faces(box))
    assert uuids(Topology.ExplodeCellToVertices(box)) == uuids(Topology.Vertices(box))
    assert len(Topology.ExplodeCellToEdges(box)) == 12
    f = Topology.ExplodeCellToFaces(box)[0]
    assert uuids(Topology.ExplodeFaceToVertices(f)) == uuids(Topology.Vertices(f))
    assert uuids(Topology.ExplodeFaceToEdges(f)) == uuids(Topology.Edges(f))
    e = Topology.ExplodeFaceToEdges(f)[0]
    assert uuids(Topology.FacesAdjacentToEdge(e)) == uuids(Topology.Faces(e))
