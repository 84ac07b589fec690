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

import numpy as np
import pytest

from vornalith_fast import Cell, CellComplex, Face, Mesh, Shell, Topology, Vertex

manifold3d = pytest.importorskip("manifold3d")

pytestmark = pytest.mark.usefixtures("fresh")

DRAWS = int(os.environ.get("VF_BOOLEAN_ASSEMBLED", "1"))
EMPTY = {"No intersection - cells do not overlap", "No intersection",
         "Boolean operation resulted in empty geometry"}


def volume(cell):
    return cell.Volume(mantissa=None)


def all_closed(cell):
    return all(Shell.IsClosed(s) for s in Topology.Shells(cell))


def manifold_of(cell):
    """The cell's mesh, welded by position, as a manifold3d solid."""
    points, triangles = [], []
    for line in Mesh.ByCell(cell).ToOBJ().splitlines():
        word, *rest = line.split()
        if word == "v":
            points.append([float(x) for x in rest])
        elif word == "f":
            triangles.append([int(c.split("/")[0]) - 1 for c in rest])
    unique, index = np.unique(np.array(points).reshape(-1, 3), axis=0, return_inverse=True)
    tris = index.reshape(-1)[np.array(triangles, dtype=np.int64).reshape(-1, 3)]
    solid = manifold3d.Manifold(manifold3d.Mesh64(vert_properties=unique, tri_verts=tris.astype(np.uint64)))
    assert solid.status() == manifold3d.Error.NoError
    return solid


def attempt(method, a, b):
    try:
        return getattr(Topology, method)(a, b)
    except ValueError as err:
        if str(err) not in EMPTY:
            raise
        return None


def solid_near(rng, at):
    """A box, sphere or cylinder near `at`, mostly turned."""
    cx, cy, cz = (c + rng.uniform(-0.6, 0.6) for c in at)
    kind = rng.randrange(3)
    if kind == 0:
        cell = Cell.Box(cx, cy, cz, rng.uniform(0.3, 1.0), rng.uniform(0.3, 1.0), rng.uniform(0.3, 1.0))
    elif kind == 1:
        cell = Cell.Sphere(cx, cy, cz, rng.uniform(0.25, 0.6), rng.randrange(6, 13), rng.randrange(4, 8))
    else:
        cell = Cell.Cylinder(cx, cy, cz, rng.uniform(0.2, 0.5), rng.uniform(0.3, 1.0), rng.randrange(6, 17))
    if rng.random() < 0.7:
        cell = Topology.Rotate(cell, Vertex.ByCoordinates(cx, cy, cz), [rng.uniform(-1, 1) for _ in range(3)],
                               rng.uniform(0, 180))
    return cell


def glued(layout, rng):
    """The unit box cells of one way of gluing them, all of them assembled."""
    if layout == "row":
        cells = [Cell.Box(i, 0, 0) for i in range(3)]
        CellComplex.ByCells(cells)
    elif layout == "block":
        cells = [Cell.Box(i, j, k) for i in range(2) for j in range(2) for k in range(2)]
        rng.shuffle(cells)
        CellComplex.ByCells(cells)
    elif layout == "glued_on_a_shared_face":
        # The wall between a and b is glued once more, to a box in a's place.
        a, b, c = Cell.Box(0, 0, 0), Cell.Box(1, 0, 0), Cell.Box(0, 0, 0)
        CellComplex.ByCells([a, b])
        CellComplex.ByCells([b, c])
        cells = [a, b, c]
    elif layout == "assembled_twice":
        a, b, c = Cell.Box(0, 0, 0), Cell.Box(1, 0, 0), Cell.Box(2, 0, 0)
        CellComplex.ByCells([a, b])
        CellComplex.ByCells([a, b, c])
        cells = [a, b, c]
    elif layout == "neighbour_glued_again":
        # The box in a's place comes first: b's edges, among them a's wall's,
        # end at c's corners, while a's other edges keep a's own.
        a, b, c = Cell.Box(0, 0, 0), Cell.Box(1, 0, 0), Cell.Box(0, 0, 0)
        CellComplex.ByCells([a, b])
        CellComplex.ByCells([c, b])
        cells = [a, b, c]
    else:  # a turned copy of a 2x2 complex, glued again by the copy
        complex_ = CellComplex.ByCells([Cell.Box(i, j, 0) for i in range(2) for j in range(2)])
        cells = Topology.Rotate(complex_, Vertex.ByCoordinates(0.5, 0.5, 0.5), [1, 2, 3], 33).Cells()
    return cells


LAYOUTS = ["row", "block", "glued_on_a_shared_face", "assembled_twice", "neighbour_glued_again", "turned_copy"]


@pytest.mark.parametrize("layout", LAYOUTS)
def test_every_operation_on_cells_of_a_complex(layout):
    rng = random.Random(LAYOUTS.index(layout) + 3300)
    for n, cell in enumerate(glued(layout, rng)):
        where = f"{layout} cell {n}"
        assert volume(cell) == pytest.approx(1.0, abs=1e-12), where
        assert Shell.ByFaces(cell.Faces()).IsClosed(), where
        mine = manifold_of(cell)
        for draw in range(DRAWS):
            other = solid_near(rng, Topology.CenterOfMass(cell).Coordinates(mantissa=None))
            theirs = manifold_of(other)
            common = attempt("Intersection", cell, other)
            vi = 0.0 if common is None else volume(common)
            for method, a, b, ma, mb in [("Union", cell, other, mine, theirs), ("Union", other, cell, theirs, mine),
                                         ("Difference", cell, other, mine, theirs),
                                         ("Difference", other, cell, theirs, mine),
                                         ("Intersection", cell, other, mine, theirs)]:
                result = attempt(method, a, b)
                at = f"{where} draw {draw}: {method}"
                expected = {"Union": ma + mb, "Difference": ma - mb, "Intersection": ma ^ mb}[method].volume()
                got = 0.0 if result is None else volume(result)
                assert got == pytest.approx(expected, abs=1e-9), at
                if result is not None:
                    assert all_closed(result), at
                identity = {"Union": volume(a) + volume(b) - vi, "Difference": volume(a) - vi,
                            "Intersection": vi}[method]
                assert got == pytest.approx(identity, abs=1e-9), at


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
    mine = manifold_of(roof)
    rng = random.Random(3301)
    for _ in range(4 * DRAWS):
        other = solid_near(rng, (1.0, 2.0, 1.3))
        theirs = manifold_of(other)
        for method, expected in [("Union", mine + theirs), ("Difference", mine - theirs),
                                 ("Intersection", mine ^ theirs)]:
            result = attempt(method, roof, other)
            got = 0.0 if result is None else volume(result)
            assert got == pytest.approx(expected.volume(), abs=1e-9), method
            assert result is None or all_closed(result), method
