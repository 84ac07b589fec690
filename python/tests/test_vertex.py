"""The Vertex class."""
import math

import pytest

import vornalith_fast as vf
from vornalith_fast import Topology, Vertex, Wire


def test_constructors(fresh):
    assert Vertex.ByCoordinates().Coordinates() == [0.0, 0.0, 0.0]
    v = Vertex.ByCoordinates(1, True, 2.5)
    assert v.Coordinates() == [1.0, 1.0, 2.5]
    assert type(v.X()) is float and v.X() == 1.0
    assert Vertex.ByCoordinates(z=3).Coordinates() == [0.0, 0.0, 3.0]
    a, b = Vertex.Origin(), Vertex.Origin()
    assert vf.store_stats()[0] == 5
    assert Topology.UUID(a) != Topology.UUID(b)
    assert a.Coordinates() == b.Coordinates() == [0.0, 0.0, 0.0]


@pytest.mark.parametrize("value, mantissa, expected", [
    (0.125, 2, 0.13),
    (1.005, 2, 1.0),
    (-2.5, 0, -3.0),
    (2.5, 0, 3.0),
    (15, -1, 20.0),
    (1.26, True, 1.3),
    (1.23456, None, 1.23456),
])
def test_mantissa_rounding(fresh, value, mantissa, expected):
    v = Vertex.ByCoordinates(value, value, value)
    for got in (v.X(mantissa=mantissa), v.Y(mantissa=mantissa), v.Z(mantissa=mantissa)):
        assert got == expected


def test_mantissa_rounding_signs_and_overflow(fresh):
    v = Vertex.ByCoordinates(-0.001)
    assert math.copysign(1.0, v.X(mantissa=2)) == -1.0 and v.X(mantissa=2) == 0.0
    assert math.isnan(v.X(mantissa=400))
    assert math.isnan(v.X(mantissa=-400))


def test_silent_has_no_effect(fresh):
    assert Vertex.ByCoordinates(4).X(silent=True) == 4.0


@pytest.mark.parametrize("output_type, expected", [
    ("xyz", [1.0, 2.0, 3.0]),
    ("zyx", [3.0, 2.0, 1.0]),
    ("XZ", [1.0, 3.0]),
    ("xx", [1.0, 1.0]),
    ("x-y", [1.0, 2.0]),
    ("", []),
    ("abc", []),
    ("xÿz", [1.0, 3.0]),
])
def test_coordinates_output_type(fresh, output_type, expected):
    assert Vertex.ByCoordinates(1, 2, 3).Coordinates(output_type) == expected


def test_coordinates_round_before_picking(fresh):
    assert Vertex.ByCoordinates(1.26, 2.5, -0.04).Coordinates("zx", mantissa=1) == [-0.0, 1.3]


def test_distance(fresh):
    a = Vertex.Origin()
    assert a.Distance(Vertex.ByCoordinates(3, 4, 12)) == 13.0
    assert a.Distance(Vertex.ByCoordinates(1, 1, 0), mantissa=1) == 1.4
    assert a.Distance(a) == 0.0


def test_adjacent_vertices(fresh):
    a, b, c = Vertex.Origin(), Vertex.ByCoordinates(1), Vertex.ByCoordinates(2)
    assert a.AdjacentVertices() == []
    Wire.ByVertices([a, b, c], close=False)
    assert [Topology.UUID(x) for x in b.AdjacentVertices()] == [Topology.UUID(a), Topology.UUID(c)]
    assert [Topology.UUID(x) for x in a.AdjacentVertices()] == [Topology.UUID(b)]
    # Results are new objects for the same records.
    first, second = a.AdjacentVertices()[0], a.AdjacentVertices()[0]
    assert first is not second and first != second


@pytest.mark.parametrize("coords, text", [
    ((1, 2, -0.00004), "Vertex(1.0000, 2.0000, -0.0000)"),
    ((math.nan, 0, 0), "Vertex(NaN, 0.0000, 0.0000)"),
    ((math.inf, -math.inf, 0.00005), "Vertex(inf, -inf, 0.0001)"),
    ((0.00015, 0.00025, 1e20), "Vertex(0.0001, 0.0003, 100000000000000000000.0000)"),
])
def test_repr(fresh, coords, text):
    assert repr(Vertex.ByCoordinates(*coords)) == text


def test_nan_coordinates_are_stored_as_given(fresh):
    v = Vertex.ByCoordinates(math.nan, math.inf, -0.0)
    x, y, z = v.Coordinates()
    assert math.isnan(x) and y == math.inf and math.copysign(1, z) == -1
