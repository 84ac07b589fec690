"""Booleans of cells that a cell complex glued together: a later cell holds
its neighbour's face (wound the neighbour's way, with the neighbour's edges)
beside faces with edges of its own between the same vertices; and shells
holding a face whose corners the gluing merged (a shed roof's flat side).
Each result is checked against manifold3d on the same triangles and against
U = A + B - I.

Seeded and cheap by default; VF_BOOLEAN_ASSEMBLED=N draws N solids per cell.
"""
import os
import random

import pytest

from vornalith_fast import Cell, CellComplex, Face, Shell, Topology, Vertex

from reuse_cases import KINDS, Oracle, all_closed, attempt, judge, manifold_of, place, slack_of, solid, volume

manifold3d = pytest.importorskip("manifold3d")

pytestmark = pytest.mark.usefixtures("fresh")

DRAWS = int(os.environ.get("VF_BOOLEAN_ASSEMBLED", "1"))


def outcome(method, a, b, oracle, expected, slack):
    """What the Boolean gives beside the volume manifold3d gives: ok, open,
    wrong, leaky (its welded mesh not watertight), or the failure's kind."""
    kind, result = attempt(method, a, b)
    if kind == "empty":
        return ("ok" if expected <= slack else "wrong"), 0.0
    if kind != "ok":
        return kind, None
    return judge(result, expected, slack, oracle.centre), volume(result)


def glued(layout, rng, at):
    """The unit box cells of one way of gluing them, all of them assembled,
    with their least corner near `at`."""
    def box(x, y, z):
        return Cell.Box(at[0] + x, at[1] + y, at[2] + z)

    if layout == "row":
        cells = [box(i, 0, 0) for i in range(3)]
        CellComplex.ByCells(cells)
    elif layout == "block":
        cells = [box(i, j, k) for i in range(2) for j in range(2) for k in range(2)]
        rng.shuffle(cells)
        CellComplex.ByCells(cells)
    elif layout == "glued_on_a_shared_face":
        # The wall between a and b is glued once more, to a box in a's place.
        a, b, c = box(0, 0, 0), box(1, 0, 0), box(0, 0, 0)
        CellComplex.ByCells([a, b])
        CellComplex.ByCells([b, c])
        cells = [a, b, c]
    elif layout == "assembled_twice":
        a, b, c = box(0, 0, 0), box(1, 0, 0), box(2, 0, 0)
        CellComplex.ByCells([a, b])
        CellComplex.ByCells([a, b, c])
        cells = [a, b, c]
    elif layout == "neighbour_glued_again":
        # The box in a's place comes first: b's edges, among them a's wall's,
        # end at c's corners, while a's other edges keep a's own.
        a, b, c = box(0, 0, 0), box(1, 0, 0), box(0, 0, 0)
        CellComplex.ByCells([a, b])
        CellComplex.ByCells([c, b])
        cells = [a, b, c]
    else:  # a turned copy of a 2x2 complex, glued again by the copy
        complex_ = CellComplex.ByCells([box(i, j, 0) for i in range(2) for j in range(2)])
        centre = Vertex.ByCoordinates(at[0] + 0.5, at[1] + 0.5, at[2] + 0.5)
        cells = Topology.Rotate(complex_, centre, [1, 2, 3], 33).Cells()
    return cells


LAYOUTS = ["row", "block", "glued_on_a_shared_face", "assembled_twice", "neighbour_glued_again", "turned_copy"]


# Near the origin every answer is right; far out right or refused, and
# refused seldom.
@pytest.mark.parametrize("offset", [0.0, 1e7])
@pytest.mark.parametrize("layout", LAYOUTS)
def test_every_operation_on_cells_of_a_complex(layout, offset):
    rng = random.Random(LAYOUTS.index(layout) + 3300)
    at = place(offset)
    oracle = Oracle(manifold3d, at)
    outcomes = []
    for n, cell in enumerate(glued(layout, rng, at)):
        where = f"{layout} cell {n}"
        assert volume(cell) == pytest.approx(1.0, abs=slack_of(offset, cell)), where
        assert Shell.ByFaces(cell.Faces()).IsClosed(), where
        mine = oracle.solid(cell)
        assert oracle.sound(mine), where
        for draw in range(DRAWS):
            other = solid(rng, rng.choice(KINDS), Topology.CenterOfMass(cell).Coordinates(mantissa=None))
            theirs = oracle.solid(other)
            if not oracle.sound(theirs):
                continue
            slack = slack_of(offset, cell, other)
            kind, common = attempt("Intersection", cell, other)
            vi = volume(common) if kind == "ok" else 0.0
            for method, a, b, ma, mb in [("Union", cell, other, mine, theirs), ("Union", other, cell, theirs, mine),
                                         ("Difference", cell, other, mine, theirs),
                                         ("Difference", other, cell, theirs, mine),
                                         ("Intersection", cell, other, mine, theirs)]:
                text = f"{where} draw {draw}: {method}"
                got, v = outcome(method, a, b, oracle, manifold_of(method, ma, mb).volume(), slack)
                outcomes.append(got)
                assert got in (("ok",) if offset == 0.0 else ("ok", "refused")), f"{text}: {got}"
                if got == "ok" and kind != "refused":
                    identity = {"Union": volume(a) + volume(b) - vi, "Difference": volume(a) - vi,
                                "Intersection": vi}[method]
                    assert v == pytest.approx(identity, abs=slack), text
    assert outcomes.count("refused") <= 0.05 * len(outcomes)


def test_cells_apart_unite_into_both():
    a, b = Cell.Box(0, 0, 0), Cell.Box(1, 0, 0)
    CellComplex.ByCells([a, b])
    for other in (Cell.Box(5, 0, 0), Cell.Sphere(5, 0, 0, 0.5, 8, 6)):
        union = Topology.Union(b, other)
        assert all_closed(union)
        assert volume(union) == pytest.approx(1.0 + volume(other), abs=1e-12)
        assert [s.IsClosed() for s in Topology.Shells(Topology.Union(other, b))] == [True]


def shed_roof():
    """A shed roof over a 2 x 1 rectangle at z = 1, rising by 1: its low side
    has two corners once gluing merged them."""
    roof = Cell.Roof(Face.Rectangle(1.0, 2.0, 1.0, 2.0, 1.0), height=1.0, roof_type="shed")
    CellComplex.ByCells([roof])
    assert min(len(Topology.Vertices(f)) for f in roof.Faces()) == 2
    return roof


@pytest.mark.parametrize("box_at", [(-3, 0, 0), (5, 0, 0), (0.5, -2, 0)])
def test_a_face_folded_flat_keeps_its_part_oriented(box_at):
    roof, box = shed_roof(), Cell.Box(*box_at)
    assert volume(roof) == pytest.approx(1.0, abs=1e-12)
    for faces in (roof.Faces() + box.Faces(), box.Faces() + roof.Faces()):
        shell = Shell.ByFaces(faces)
        assert shell.IsClosed() and shell.Volume() == pytest.approx(2.0, abs=1e-12)
    for a, b in ((roof, box), (box, roof)):
        union = Topology.Union(a, b)
        assert all_closed(union) and volume(union) == pytest.approx(2.0, abs=1e-12)


def test_booleans_of_a_roof_with_a_folded_face():
    roof = shed_roof()
    oracle = Oracle(manifold3d, (0.0, 0.0, 0.0))
    mine = oracle.solid(roof)
    rng = random.Random(3301)
    for _ in range(4 * DRAWS):
        other = solid(rng, rng.choice(KINDS), (1.0, 2.0, 1.3))
        theirs = oracle.solid(other)
        if not oracle.sound(theirs):
            continue
        for method in ("Union", "Difference", "Intersection"):
            got, _ = outcome(method, roof, other, oracle, manifold_of(method, mine, theirs).volume(), 1e-9)
            assert got == "ok", method


# A cavity's shell made a cell of its own: its faces agree with each other and
# all face into the hole, and the cell is the solid the hole was.
@pytest.mark.parametrize("method, first, second, want", [
    ("Intersection", "cavity", "box", "cavity"), ("Intersection", "holed", "cavity", None),
    ("Union", "cavity", "box", "box"), ("Union", "holed", "cavity", "box"),
    ("Difference", "box", "cavity", "holed"), ("Difference", "cavity", "box", None),
    ("Difference", "holed", "cavity", "holed"), ("Difference", "cavity", "holed", "cavity"),
])
def test_a_cavity_made_a_cell_is_the_solid_it_encloses(method, first, second, want):
    box = Cell.Box(0, 0, 0, 4, 4, 4)
    holed = Topology.Difference(box, Cell.Sphere(2, 2, 2, 1, 8, 6))
    cavity = Cell.ByShell(Topology.Shells(holed)[1])
    cells = {"box": box, "holed": holed, "cavity": cavity}
    assert volume(holed) + volume(cavity) == pytest.approx(64.0, rel=1e-12)
    kind, result = attempt(method, cells[first], cells[second])
    if want is None:
        assert kind == "empty", result
    else:
        assert kind == "ok" and all_closed(result), result
        assert volume(result) == pytest.approx(volume(cells[want]), rel=1e-12)
