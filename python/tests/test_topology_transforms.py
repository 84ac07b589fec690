"""Topology: Translate, Rotate and Scale of any kind, their typed variants, and
TransformFace / TransformCell under a caller's matrix."""
import math

import pytest

import vornalith_fast as vf
from vornalith_fast import Cell, CellComplex, Dictionary, Edge, Face, Grid, Shell, Topology, Vertex, Wire

from conftest import stale



def coords(v):
    return (v.X(mantissa=None), v.Y(mantissa=None), v.Z(mantissa=None))


def corner_points(x):
    return [coords(v) for v in Topology.Vertices(x)]


def flat(points):
    return [c for p in points for c in p]


def triangle_wire():
    return Wire.ByVertices([Vertex.ByCoordinates(*p) for p in [(0, 0, 0), (2, 0, 1), (0, 3, 2)]])


# Kind name, class, maker: one entity of each kind the typed variants cover.
KINDS = [
    ("Vertex", Vertex, lambda: Vertex.ByCoordinates(2, -1, 3)),
    ("Edge", Edge, lambda: Edge.ByCoordinates(0, 0, 0, 1, 2, 3)),
    ("Wire", Wire, triangle_wire),
    ("Face", Face, lambda: Face.ByWire(triangle_wire())),
    ("Shell", Shell, lambda: Topology.Shells(Cell.Box(0, 0, 0, 1, 2, 3))[0]),
    ("Cell", Cell, lambda: Cell.Box(1, 1, 1, 2, 1, 1)),
]


# Method family, its arguments (an origin given as a maker) and the map of points it makes.
FAMILIES = [
    ("Translate", dict(x=1.0, y=-2.0, z=0.5), lambda p: (p[0] + 1, p[1] - 2, p[2] + 0.5)),
    ("Rotate", dict(origin=lambda: Vertex.ByCoordinates(1, 1, 0), axis=[0, 0, 5], angle=90.0),
     lambda p: (2 - p[1], p[0], p[2])),
    ("Scale", dict(origin=lambda: Vertex.ByCoordinates(1, 1, 1), x=2.0, y=3.0, z=0.5),
     lambda p: (1 + 2 * (p[0] - 1), 1 + 3 * (p[1] - 1), 1 + 0.5 * (p[2] - 1))),
]


def arguments(args):
    return {k: (v() if callable(v) else v) for k, v in args.items()}


@pytest.mark.parametrize("family, args, moved", FAMILIES, ids=[f[0] for f in FAMILIES])
@pytest.mark.parametrize("kind, cls, make", KINDS, ids=[k[0] for k in KINDS])
def test_generic_and_typed_copies_agree(fresh, family, args, moved, kind, cls, make):
    source = make()
    Topology.SetDictionary(source, Dictionary.ByKeyValue("tag", 1))
    before = corner_points(source)
    generic = getattr(Topology, family)(source, **arguments(args))
    typed = getattr(Topology, family + kind)(source, **arguments(args))
    for copy in (generic, typed):
        assert type(copy) is cls
        assert Topology.UUID(copy) != Topology.UUID(source)
        assert Topology.Dictionary(copy).IsEmpty()
        assert flat(corner_points(copy)) == pytest.approx(flat(moved(p) for p in before), abs=1e-12)
        # Every part is new.
        assert not {Topology.UUID(v) for v in Topology.Vertices(copy)} & {Topology.UUID(v) for v in
                                                                            Topology.Vertices(source)}
    assert corner_points(generic) == corner_points(typed)
    assert corner_points(source) == before and Topology.Dictionary(source).ValueAtKey("tag") == 1


@pytest.mark.parametrize("kind, cls, make", KINDS, ids=[k[0] for k in KINDS])
def test_typed_variants_take_only_their_class(fresh, kind, cls, make):
    other = Vertex.Origin() if cls is not Vertex else Edge.ByCoordinates(0, 0, 0, 1, 0, 0)
    param = kind.lower()
    for family in ("Translate", "Rotate", "Scale"):
        with pytest.raises(TypeError, match=f"'{param}'"):
            getattr(Topology, family + kind)(other)
        with pytest.raises(TypeError, match=f"'{param}'"):
            getattr(Topology, family + kind)(5)
    # The generic methods take it all the same.
    assert type(Topology.Translate(other, 1.0)) is type(other)


def test_copies_record_counts(fresh):
    box = Cell.Box()
    before = vf.store_stats()
    Topology.Rotate(box, axis=[1, 1, 0], angle=33)
    delta = [a - b for a, b in zip(vf.store_stats(), before)]
    assert delta == [8, 12, 6, 6, 1, 1, 0, 0]


def test_rotation_edge_cases(fresh):
    v = Vertex.ByCoordinates(1, 0, 0)
    q = coords(Topology.Rotate(v, angle=90))
    assert q[0] == math.cos(90 * 0.017453292519943295) and q[0] > 0 and q[1] == 1.0
    # Angle 0 is exact, whatever the axis and origin.
    p = Vertex.ByCoordinates(0.1, -7.3, 1e8)
    o = Vertex.ByCoordinates(3.3, -1.7, 2.2)
    assert coords(Topology.Rotate(p, o, [-1, 2, -3])) == coords(p)
    # A short axis takes its missing components from (0, 0, 1).
    for axis, full in [([], (0, 0, 1)), ([1], (1, 0, 1)), ([1, 2], (1, 2, 1)), ((0, 1, 0, 99), (0, 1, 0))]:
        n = [c / math.sqrt(sum(x * x for x in full)) for c in full]
        r = coords(Topology.RotateVertex(Vertex.ByCoordinates(1, 2, 3), axis=axis, angle=180))
        # A half turn sends p to 2 (p . n) n - p.
        d = 1 * n[0] + 2 * n[1] + 3 * n[2]
        assert r == pytest.approx((2 * d * n[0] - 1, 2 * d * n[1] - 2, 2 * d * n[2] - 3), abs=1e-12)
    # A very long or very short axis still has its direction.
    for k in (1e200, 1e-200):
        assert coords(Topology.Rotate(v, axis=[0, 0, k], angle=90)) == q
    # The same vertex as both source and origin stays put.
    assert coords(Topology.RotateVertex(v, v, [1, 2, 3], 77)) == pytest.approx(coords(v), abs=1e-15)
    assert coords(Topology.ScaleVertex(v, v, 5, 6, 7)) == coords(v)


@pytest.mark.parametrize("method", ["Rotate", "RotateFace"])
def test_rotation_refuses_a_matrix_that_is_no_rotation(fresh, method):
    face = Face.ByWire(triangle_wire())
    before = vf.store_stats()
    for axis, text in [([0, 0, 0], "axis has zero length"), ([0.0, -0.0, -0.0], "axis has zero length"),
                       ([float("nan"), 0, 1], "axis is not finite"), ([0, float("inf"), 0], "axis is not finite")]:
        with pytest.raises(ValueError, match=rf"^Topology\.{method} - Error: {text}\.$"):
            getattr(Topology, method)(face, axis=axis, angle=30)
    for angle in (float("nan"), float("inf"), -float("inf")):
        with pytest.raises(ValueError, match=rf"^Topology\.{method} - Error: angle is not finite\.$"):
            getattr(Topology, method)(face, angle=angle)
    assert vf.store_stats() == before


def test_scale_and_translate_edge_cases(fresh):
    face = Face.ByWire(triangle_wire())
    assert corner_points(Topology.Scale(face)) == corner_points(face)
    assert corner_points(Topology.Translate(face)) == corner_points(face)
    # Factor 2 on x about a corner: that corner stays, x distances from it double.
    corner = Topology.Vertices(face)[1]
    copy = Topology.ScaleFace(face, corner, 2.0)
    assert corner_points(copy) == [(-2, 0, 0), (2, 0, 1), (-2, 3, 2)]
    # A factor 0 flattens; numbers are not checked for being finite.
    assert {p[2] for p in corner_points(Topology.Scale(face, z=0.0))} == {0.0}
    assert math.isnan(coords(Topology.Translate(Vertex.Origin(), float("nan")))[0])


def test_argument_order_and_refusals(fresh):
    v = Vertex.Origin()
    with pytest.raises(TypeError, match="'x'"):
        Topology.Translate(5, "a")  # the number before the entity
    with pytest.raises(ValueError, match=r"^Topology - Error: the input is not a topology object\.$"):
        Topology.Translate(5, 1.0)
    with pytest.raises(TypeError, match="'origin'"):
        Topology.Rotate(v, [0, 0, 0])
    with pytest.raises(TypeError, match="'origin'"):
        Topology.ScaleFace(Face.ByWire(triangle_wire()), origin=[0, 0, 0])
    with pytest.raises(TypeError, match="'axis'"):
        Topology.Rotate(v, None, "xyz")
    with pytest.raises(TypeError, match="'axis'"):
        Topology.Rotate(v, None, [1, "a", 0])
    with pytest.raises(TypeError, match="'angle'"):
        Topology.Rotate(v, angle=None)
    assert coords(Topology.Rotate(v, None, None, 45)) == (0, 0, 0)


@pytest.mark.parametrize("method", ["Translate", "Rotate", "Scale"])
def test_clusters_are_refused(fresh, method):
    face = Face.ByWire(triangle_wire())
    cluster = Grid.VerticesByDistances(face, u_range=[0.0], v_range=[0.0])
    before = vf.store_stats()
    with pytest.raises(ValueError, match=rf"^Topology\.{method} - Error: unsupported type Cluster\.$"):
        getattr(Topology, method)(cluster)
    assert vf.store_stats() == before


def test_stale_sources_and_origins_append_nothing(fresh):
    old_cell = stale(Cell.Box)
    old_vertex = stale(Vertex.Origin)
    box = Cell.Box()
    before = vf.store_stats()
    for call in [lambda: Topology.Translate(old_cell, 1), lambda: Topology.TranslateCell(old_cell, 1),
                 lambda: Topology.Rotate(box, old_vertex, None, 5), lambda: Topology.ScaleCell(box, old_vertex, 2),
                 lambda: Topology.TransformCell(old_cell, IDENTITY)]:
        with pytest.raises(ValueError, match="stale"):
            call()
    assert vf.store_stats() == before


IDENTITY = [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]


def test_matrix_transforms(fresh):
    box = Cell.Box(0, 0, 0, 2, 4, 6)
    Topology.SetDictionary(box, Dictionary.ByKeyValue("k", "v"))
    same = Topology.TransformCell(box, IDENTITY)
    assert type(same) is Cell and Topology.UUID(same) != Topology.UUID(box)
    assert corner_points(same) == corner_points(box)
    assert Topology.Dictionary(same).IsEmpty() and len(Topology.Shells(same)) == 1
    assert same.Volume(mantissa=None) == pytest.approx(48.0)
    face = Face.ByWire(triangle_wire())
    # A last row (0, 0, 0, 2) halves every coordinate; an all-zero matrix sends all to the origin.
    halve = [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 2]]
    assert corner_points(Topology.TransformFace(face, halve)) == [(0, 0, 0), (1, 0, 0.5), (0, 1.5, 1)]
    assert corner_points(Topology.TransformFace(face, [[0] * 4] * 4)) == [(0, 0, 0)] * 3
    # Rows given as tuples, numbers as ints or objects with a float conversion.
    moved = Topology.TransformFace(face, ((1, 0, 0, 10), (0, 1, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1.0)))
    assert corner_points(moved) == [(10, 0, 0), (12, 0, 1), (10, 3, 2)]
    # The generic translate and the matrix agree.
    assert corner_points(Topology.TranslateFace(face, 10)) == corner_points(moved)


MATRIX_REFUSALS = [
    (IDENTITY[:3], ValueError, "^Matrix must have 4 rows$"),
    (IDENTITY + [[0, 0, 0, 1]], ValueError, "^Matrix must have 4 rows$"),
    (IDENTITY[:3] + [[0, 0, 1]], ValueError, "^Each row must have 4 columns$"),
    ([[1, 0, 0, 0, 0]] + IDENTITY[1:], ValueError, "^Each row must have 4 columns$"),
    ("1234", TypeError, "'matrix'"),
    (["1234"] * 4, TypeError, "'matrix'"),
    ([[1, 0, 0, "a"]] + IDENTITY[1:], TypeError, "'matrix'"),
    (5, TypeError, "'matrix'"),
]


@pytest.mark.parametrize("matrix, error, text", MATRIX_REFUSALS)
@pytest.mark.parametrize("method, make", [("TransformFace", lambda: Face.ByWire(triangle_wire())),
                                          ("TransformCell", Cell.Box)])
def test_matrix_refusals_append_nothing(fresh, matrix, error, text, method, make):
    x = make()
    before = vf.store_stats()
    with pytest.raises(error, match=text):
        getattr(Topology, method)(x, matrix)
    assert vf.store_stats() == before
    with pytest.raises(TypeError, match="'face'" if method == "TransformFace" else "'cell'"):
        getattr(Topology, method)(Vertex.Origin(), IDENTITY)


@pytest.mark.parametrize("family, args, moved", FAMILIES, ids=[f[0] for f in FAMILIES])
def test_cell_complex_copied_cell_by_cell(fresh, family, args, moved):
    cc = CellComplex.ByCells([Cell.Box(0, 0, 0, 1, 1, 1), Cell.Box(1, 0, 0, 1, 1, 1)])
    Topology.SetDictionary(cc, Dictionary.ByKeyValue("k", 1))
    copy = getattr(Topology, family)(cc, **arguments(args))
    assert type(copy) is CellComplex and Topology.Dictionary(copy).IsEmpty()
    assert len(Topology.Cells(copy)) == 2
    assert flat(corner_points(copy)) == pytest.approx(flat(moved(p) for p in corner_points(cc)), abs=1e-12)


def counts(x):
    return [len(Topology.Vertices(x)), len(Topology.Edges(x)), len(Topology.Faces(x))]


def shed_roof():
    return Cell.Roof(Face.Rectangle(1.0, 2.0, 1.0, 2.0, 1.0), height=1.0, roof_type="shed")


# Cells whose assembly leaves faces that no ring over their vertices rebuilds:
# a shed roof whose low side is a face with two corners (two edges between
# them, and an edge from each to itself), and a box whose shell holds its
# neighbour's face beside its own edges along it.
ASSEMBLED = [
    ("shed roof", lambda: [shed_roof()]),
    ("box beside a box", lambda: [Cell.Box(0, 0, 0, 1, 1, 1), Cell.Box(1, 0, 0, 1, 1, 1)]),
    ("roofs in a row", lambda: [shed_roof(), Cell.Roof(Face.Rectangle(2.0, 2.0, 1.0, 2.0, 1.0), height=1.0,
                                                            roof_type="shed")]),
]


@pytest.mark.parametrize("family, args, moved", FAMILIES, ids=[f[0] for f in FAMILIES])
@pytest.mark.parametrize("make", [m for _, m in ASSEMBLED], ids=[n for n, _ in ASSEMBLED])
def test_copies_of_assembled_cells_have_their_sources_topology(fresh, family, args, moved, make):
    cells = make()
    cc = CellComplex.ByCells(cells)
    scale = 3.0 if family == "Scale" else 1.0  # Scale's factors multiply volumes by 3
    for cell in cells + [cc]:
        copy = getattr(Topology, family)(cell, **arguments(args))
        assert counts(copy) == counts(cell)
        pairs = zip(Topology.Cells(copy), Topology.Cells(cell)) if cell is cc else [(copy, cell)]
        for c, source in pairs:
            assert [Shell.IsClosed(s) for s in Topology.Shells(c)] == [True]
            assert Cell.Volume(c, mantissa=None) == pytest.approx(scale * Cell.Volume(source, mantissa=None),
                                                                 rel=1e-12)
            assert Cell.Volume(source, mantissa=None) > 0
