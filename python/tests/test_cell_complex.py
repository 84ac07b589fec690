"""The CellComplex class: complexes from cells and as one box, their cells,
faces, volume, outer boundary area and repr."""
import math

import pytest

import vornalith_fast as vf
from vornalith_fast import Cell, CellComplex, Face, Topology

from conftest import check_method_table, stale, uuids

pytestmark = pytest.mark.usefixtures("fresh")

METHODS = [
    ("ByCells", "ByCells(cells)", "Create a cell complex from cells"),
    ("Box", "Box(origin_x=0.0, origin_y=0.0, origin_z=0.0, width=1.0, length=1.0, height=1.0)",
     "Create a box cell complex"),
    ("NumCells", "NumCells($self)", "Get the number of cells"),
    ("Volume", "Volume($self, mantissa=...)", "Get the volume"),
    ("Area", "Area($self, mantissa=...)", "Get the area"),
    ("Cells", "Cells($self)", "Get cells"),
    ("Faces", "Faces($self)", "Get faces"),
    ("GetDictionary", "GetDictionary($self)", "Get the dictionary attached to this cell complex"),
    ("SetDictionary", "SetDictionary($self, dictionary)", "Set the dictionary for this cell complex"),
    ("SetDictionaryValue", "SetDictionaryValue($self, key, value)",
     "Set a single key-value pair in the cell complex's dictionary"),
    ("GetDictionaryValue", "GetDictionaryValue($self, key)", "Get a value from the cell complex's dictionary"),
]


def test_published_method_table():
    check_method_table(CellComplex, METHODS)
    assert len([k for k in vars(CellComplex) if not k.startswith("_")]) == 11
    with pytest.raises(TypeError, match="No constructor defined for CellComplex"):
        CellComplex()


def test_unit_box():
    before = vf.store_stats()
    cc = CellComplex.Box()
    assert vf.store_stats()[4:7] == (before[4] + 1, before[5] + 1, before[6] + 1)
    assert (cc.NumCells(), cc.Volume(), cc.Area(), len(cc.Faces())) == (1, 1.0, 6.0, 6)
    assert repr(cc) == "CellComplex(cells=1, volume=1.0000)"
    (cell,) = cc.Cells()
    assert uuids(Topology.CellComplexes(cell)) == [Topology.UUID(cc)]


def test_box_arguments():
    cc = CellComplex.Box(1, 2, 3, width=2, length=3, height=4)
    assert cc.Volume() == 24.0 and cc.Area() == 52.0
    assert cc.Cells()[0].CenterOfMass() == pytest.approx((2.0, 3.5, 5.0))


def test_two_rooms_share_their_wall():
    left, right = Cell.Box(0, 0, 0, 1, 1, 1), Cell.Box(1, 0, 0, 1, 1, 1)
    cc = CellComplex.ByCells([left, right])
    assert (cc.NumCells(), len(cc.Faces()), cc.Volume(), cc.Area()) == (2, 11, 2.0, 10.0)
    assert uuids(cc.Cells()) == uuids([left, right])
    # The wall is one face that lists both rooms; each room holds it.
    (wall,) = [f for f in cc.Faces() if len(f.Cells()) == 2]
    assert sorted(uuids(wall.Cells())) == sorted(uuids([left, right]))
    assert Topology.UUID(wall) in uuids(right.Faces())
    assert repr(cc) == "CellComplex(cells=2, volume=2.0000)"


def test_cells_apart_add_their_surfaces():
    cc = CellComplex.ByCells((Cell.Box(0, 0, 0, 1, 1, 1), Cell.Box(3, 0, 0, 2, 2, 2)))
    assert cc.Area() == 6.0 + 24.0 and cc.Volume() == 9.0 and len(cc.Faces()) == 12


def test_empty_complex():
    cc = CellComplex.ByCells([])
    assert cc.NumCells() == 0 and cc.Cells() == [] and cc.Faces() == []
    for value in (cc.Volume(), cc.Area(), cc.Volume(None), cc.Area(mantissa=None)):
        assert value == 0.0 and math.copysign(1.0, value) == -1.0
    assert repr(cc) == "CellComplex(cells=0, volume=-0.0000)"


@pytest.mark.parametrize("mantissa, volume, area", [
    ((), 0.037037, 0.666667), ((2,), 0.04, 0.67), ((0,), 0.0, 1.0),
])
def test_rounding(mantissa, volume, area):
    third = 1 / 3
    cc = CellComplex.Box(width=third, length=third, height=third)
    assert cc.Volume(*mantissa) == volume
    assert cc.Area(*mantissa) == area


def test_unrounded():
    cc = CellComplex.Box(width=1 / 3, length=1 / 3, height=1 / 3)
    assert cc.Volume(None) == pytest.approx(1 / 27, rel=1e-14) and cc.Volume(None) != round(cc.Volume(None), 6)
    total = -0.0
    for f in cc.Faces():  # in order, as the complex adds them
        total += f.Area(None)
    assert cc.Area(None) == total


def test_rounding_to_tens():
    cc = CellComplex.Box(width=5, length=3, height=1)
    assert cc.Volume(mantissa=-1) == 20.0 and cc.Area(-2) == 0.0


def test_new_objects_on_every_call():
    cc = CellComplex.Box()
    first, again = cc.Faces(), cc.Faces()
    assert len(first) == 6 and all(a is not b for a, b in zip(first, again))
    # The same records each time: the faces of the one cell, in its order.
    cell = cc.Cells()[0]
    assert cell is not cc.Cells()[0] and Topology.UUID(cell) == Topology.UUID(cc.Cells()[0])
    assert uuids(first) == uuids(cell.Faces()) == uuids(again) and len(set(uuids(first))) == 6


def test_dictionary():
    cc = CellComplex.Box()
    cc.SetDictionaryValue("rooms", 1)
    assert cc.GetDictionaryValue("rooms") == 1


@pytest.mark.parametrize("call, name", [
    (lambda c, f: CellComplex.ByCells("abc"), "cells"),
    (lambda c, f: CellComplex.ByCells([c.Cells()[0], f]), "cells"),
    (lambda c, f: CellComplex.ByCells(c.Cells()[0]), "cells"),
    (lambda c, f: CellComplex.Box(width="x"), "width"),
    (lambda c, f: CellComplex.Box(None), "origin_x"),
    (lambda c, f: c.Volume(mantissa=1.5), "mantissa"),
    (lambda c, f: c.Area(mantissa="2"), "mantissa"),
])
def test_wrong_arguments(call, name):
    c = CellComplex.Box()
    f = Face.Square()
    before = vf.store_stats()
    with pytest.raises(TypeError, match=f"argument '{name}'"):
        call(c, f)
    assert vf.store_stats() == before


def test_mantissa_out_of_range():
    with pytest.raises(OverflowError):
        CellComplex.Box().Volume(2**31)


def test_stale_objects_are_refused():
    old_cell = stale(lambda: Cell.Box())
    before = vf.store_stats()
    with pytest.raises(ValueError, match="Cell handle is stale"):
        CellComplex.ByCells([Cell.Box(5, 0, 0), old_cell])
    assert vf.store_stats()[6] == before[6]
    old = stale(lambda: CellComplex.Box())
    for call in (old.NumCells, old.Volume, old.Area, old.Cells, old.Faces, lambda: repr(old)):
        with pytest.raises(ValueError, match="CellComplex handle is stale"):
            call()
