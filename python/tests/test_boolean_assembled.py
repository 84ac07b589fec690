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


@pytest.mark.parametrize("layout", LAYOUTS)
def test_result_shells_are_flagged_closed_as_their_faces_are(layout):
    """A result's shells are flagged closed before their faces are written:
    the flag is what the closed test finds over the faces once they are
    there, for results whose kept faces sit beside new ones with edges of
    their own between the same corners (the glued cells), for cavities, and
    for results used again."""
    rng = random.Random(LAYOUTS.index(layout) + 5100)
    cells = glued(layout, rng, (0.0, 0.0, 0.0))
    results = []
    for cell in cells:
        other = solid(rng, rng.choice(KINDS), Topology.CenterOfMass(cell).Coordinates(mantissa=None))
        inside = Cell.Box(*(c - 0.2 for c in Topology.CenterOfMass(cell).Coordinates(mantissa=None)), 0.4, 0.4, 0.4)
        for method, a, b in [("Union", cell, other), ("Difference", cell, other), ("Intersection", other, cell),
                             ("Difference", cell, inside), ("Union", cell, cells[0])]:
            kind, result = attempt(method, a, b)
            if kind == "ok":
                results.append((method, result))
    for method, result in list(results[:4]):
        kind, again = attempt("Union", result, cells[-1])
        if kind == "ok":
            results.append(("Union again", again))
    assert any(len(Topology.Shells(r)) > 1 for _, r in results), "no result with a cavity"
    for method, result in results:
        for shell in Topology.Shells(result):
            assert shell.IsClosed() == Shell.ByFaces(shell.Faces()).IsClosed(), (layout, method)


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


# Successive assemblies over overlapping sets of unit boxes, each a list of
# least corners and the lists of boxes assembled in turn. A box twice at one
# place takes corners (and a wall) from whichever holds them when it comes
# first, so earlier partners of that box must follow.
BLOCK = [(i, j, k) for i in range(2) for j in range(2) for k in range(2)]
SEQUENCES = {
    # b holds a's wall; c, in b's place, then takes a's corners.
    "twin_of_the_second_then_the_first": ([(0, 0, 0), (1, 0, 0), (1, 0, 0)], [[0, 1], [2, 0]]),
    # a's corners on the wall are b's since the first; c, in a's place, takes them.
    "twin_of_the_first_then_the_second": ([(0, 0, 0), (1, 0, 0), (0, 0, 0)], [[0, 1], [2, 1]]),
    "second_then_twin_of_the_first": ([(0, 0, 0), (1, 0, 0), (0, 0, 0)], [[0, 1], [1, 2]]),
    "twins_of_the_second_in_turn": ([(0, 0, 0), (1, 0, 0), (1, 0, 0), (1, 0, 0)], [[0, 1], [2, 0], [3, 0]]),
    "twin_between_two_glued_pairs": ([(0, 0, 0), (1, 0, 0), (2, 0, 0), (1, 0, 0)], [[0, 1], [1, 2], [3, 0, 2]]),
    "row_backwards_then_whole": ([(0, 0, 0), (1, 0, 0), (2, 0, 0)], [[2, 1], [1, 0], [0, 1, 2]]),
    "row_overlapping_pairs_then_twin": ([(0, 0, 0), (1, 0, 0), (2, 0, 0), (1, 0, 0)], [[1, 2], [0, 1], [3, 2, 0]]),
    # a is glued again to b after b was glued to a twin of a and to d.
    "reglued_after_its_neighbour_moved": ([(0, 0, 0), (1, 0, 0), (0, 0, 0), (2, 0, 0)],
                                          [[0, 1], [2, 1], [3, 1], [0, 1]]),
    "touching_along_an_edge": ([(0, 0, 0), (1, 1, 0), (1, 1, 0)], [[0, 1], [2, 0]]),
    "touching_at_a_corner": ([(0, 0, 0), (1, 1, 1), (1, 1, 1)], [[0, 1], [2, 0]]),
    "block_in_halves_then_whole": (BLOCK, [[0, 1, 2, 3], [4, 5, 6, 7], list(range(8))]),
    "block_in_halves_then_whole_backwards": (BLOCK, [[4, 5, 6, 7], [0, 1, 2, 3], list(range(7, -1, -1))]),
    "block_in_halves_across_then_whole_mixed": (BLOCK, [[1, 3, 5, 7], [0, 2, 4, 6], [5, 0, 3, 6, 1, 4, 7, 2]]),
}


def assembled(corners, assemblies, at):
    cells = [Cell.Box(at[0] + x, at[1] + y, at[2] + z) for x, y, z in corners]
    for listed in assemblies:
        CellComplex.ByCells([cells[i] for i in listed])
    return cells


def structure(cell):
    """What a glued unit box must still be: its faces closed as a shell, one
    vertex record per corner, four corners per face, and its volume."""
    positions = [tuple(v.Coordinates(mantissa=None)) for v in Topology.Vertices(cell)]
    return (Shell.ByFaces(cell.Faces()).IsClosed(), len(positions), len(set(positions)),
            sorted({len(Topology.Vertices(f)) for f in cell.Faces()}), volume(cell))


def turned_box(rng, centre):
    """A box about the cell's size through its centre, turned about a random axis."""
    w, l, h = (rng.uniform(0.6, 1.2) for _ in range(3))
    x, y, z = (c + rng.uniform(-0.3, 0.3) for c in centre)
    box = Cell.Box(x - w / 2, y - l / 2, z - h / 2, w, l, h)
    axis = [rng.uniform(-1, 1) for _ in range(3)]
    return Topology.Rotate(box, Vertex.ByCoordinates(x, y, z), axis, rng.uniform(10, 80))


def booleans_of(cell, rng, oracle, offset):
    """The outcomes of the Booleans of a glued unit box with a box far apart
    (every one right) and with an overlapping turned box (against manifold3d)."""
    centre = Topology.CenterOfMass(cell).Coordinates(mantissa=None)
    far = Cell.Box(centre[0] + 5, centre[1], centre[2], 2, 1, 1)
    slack = slack_of(offset, cell, far)
    for a, b in ((cell, far), (far, cell)):
        kind, union = attempt("Union", a, b)
        assert kind == "ok" and all_closed(union), kind
        assert volume(union) == pytest.approx(3.0, abs=slack)
    kind, rest = attempt("Difference", cell, far)
    assert kind == "ok" and all_closed(rest) and volume(rest) == pytest.approx(1.0, abs=slack)
    mine = oracle.solid(cell)
    assert oracle.sound(mine)
    other = turned_box(rng, centre)
    theirs = oracle.solid(other)
    slack = slack_of(offset, cell, other)
    got = []
    for method, a, b, ma, mb in [("Union", cell, other, mine, theirs), ("Difference", cell, other, mine, theirs),
                                 ("Difference", other, cell, theirs, mine),
                                 ("Intersection", cell, other, mine, theirs)]:
        got.append((method, outcome(method, a, b, oracle, manifold_of(method, ma, mb).volume(), slack)[0]))
    return got


@pytest.mark.parametrize("offset", [0.0, 1e7])
@pytest.mark.parametrize("name", SEQUENCES)
def test_every_cell_of_successive_assemblies_stays_a_solid(name, offset):
    corners, assemblies = SEQUENCES[name]
    rng = random.Random(sorted(SEQUENCES).index(name) + 3400)
    at = place(offset)
    oracle = Oracle(manifold3d, at)
    cells = assembled(corners, assemblies, at)
    outcomes = []
    for n, cell in enumerate(cells):
        assert structure(cell) == (True, 8, 8, [4], pytest.approx(1.0, abs=slack_of(offset, cell))), f"cell {n}"
        for method, got in booleans_of(cell, rng, oracle, offset):
            assert got in (("ok",) if offset == 0.0 else ("ok", "refused")), f"cell {n}: {method}: {got}"
            outcomes.append(got)
    assert outcomes.count("refused") <= 0.1 * len(outcomes)


# Random assemblies over random sets of boxes on a small grid, twins among
# them, each box checked after every assembly.
@pytest.mark.parametrize("seed", range(12))
def test_random_successive_assemblies(seed):
    rng = random.Random(3500 + seed)
    spots = [(i, j, 0) for i in range(3) for j in range(2)]
    corners = [rng.choice(spots) for _ in range(rng.randrange(4, 8))]
    cells = assembled(corners, [], (0.0, 0.0, 0.0))
    oracle = Oracle(manifold3d, (0.0, 0.0, 0.0))
    for step in range(rng.randrange(2, 5)):
        listed = rng.sample(range(len(cells)), rng.randrange(2, len(cells) + 1))
        CellComplex.ByCells([cells[i] for i in listed])
        for n, cell in enumerate(cells):
            assert structure(cell) == (True, 8, 8, [4], pytest.approx(1.0, abs=1e-12)), f"step {step} cell {n}"
    for n, cell in enumerate(cells):
        for method, got in booleans_of(cell, rng, oracle, 0.0):
            assert got == "ok", f"cell {n}: {method}"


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
