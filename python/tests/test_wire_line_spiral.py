"""Wire.Line and Wire.Spiral: open wires of new vertices computed from formulas."""
import math

import pytest

from conftest import refused, stale, uuids
from shape_helpers import added, empty_store  # noqa: F401 (autouse fixture)
from vornalith_fast import Topology, Vertex, Wire


def coords(wire):
    return [tuple(v.Coordinates()) for v in wire.Vertices()]


@pytest.mark.parametrize(
    "kwargs, end",
    [
        ({}, (1, 0, 0)),
        ({"direction": [0, 2]}, (0, 1, 0)),
        ({"direction": []}, (1, 0, 0)),
        ({"direction": (3,)}, (1, 0, 0)),
        ({"direction": [0, 0, -4, 99]}, (0, 0, -1)),
        ({"length": -1.0}, (-1, 0, 0)),
        ({"length": 2, "direction": [1, 1, 0]}, (math.sqrt(2), math.sqrt(2), 0)),
        # Accepted and without effect.
        ({"sides": 7, "tolerance": 5.0, "placement": "lowerleft"}, (1, 0, 0)),
    ],
)
def test_line_runs_from_the_origin_along_the_unit_direction(kwargs, end):
    wire, delta = added(lambda: Wire.Line(**kwargs))
    assert delta == (2, 1, 1, 0, 0, 0, 0, 0)
    assert wire.IsClosed() is False
    start, stop = coords(wire)
    assert start == (0, 0, 0)
    assert stop == pytest.approx(end, abs=1e-15)


def test_line_from_an_origin_vertex_makes_its_own_start():
    v = Vertex.ByCoordinates(1, 2, 3)
    wire = Wire.Line(origin=v, length=2.0, direction=[0, 0, 5])
    assert coords(wire) == [(1, 2, 3), (1, 2, 5)]
    assert Topology.UUID(v) not in uuids(wire.Vertices())
    assert wire.Length() == 2.0


@pytest.mark.parametrize("direction", [[0, 0, 0], [math.nan, 0, 0], [math.inf, 1, 0]])
def test_line_without_a_direction_is_an_edge_of_length_zero(direction):
    wire = Wire.Line(direction=direction)
    a, b = wire.Vertices()
    assert Topology.UUID(a) != Topology.UUID(b)
    assert coords(wire) == [(0, 0, 0), (0, 0, 0)]
    assert wire.Length() == 0.0


def test_spiral_defaults():
    wire, delta = added(Wire.Spiral)
    assert delta == (361, 360, 1, 0, 0, 0, 0, 0)
    pts = coords(wire)
    assert pts[0] == (0.05, 0.0, 0.0)
    assert pts[-1] == pytest.approx((0.5, 0.0, 1.0), abs=1e-14)
    assert wire.IsClosed() is False


@pytest.mark.parametrize("clockwise", [False, True])
def test_spiral_quarter_turns(clockwise):
    pts = coords(Wire.Spiral(turns=1, sides=4, clockwise=clockwise))
    y = -1 if clockwise else 1
    expected = [(0.05, 0, 0), (0, y * (0.05 + 0.45 / 4), 0.25), (-0.275, 0, 0.5),
                (0, -y * (0.05 + 3 * 0.45 / 4), 0.75), (0.5, 0, 1.0)]
    for p, e in zip(pts, expected):
        assert p == pytest.approx(e, abs=1e-15)


def test_spiral_around_an_origin_and_back_to_its_start_stays_open():
    o = Vertex.ByCoordinates(10, 20, 30)
    wire = Wire.Spiral(origin=o, radius_a=1.0, radius_b=1.0, height=0.0, turns=1, sides=4)
    vs = wire.Vertices()
    assert len(vs) == 5 and wire.IsClosed() is False
    assert Topology.UUID(vs[0]) != Topology.UUID(vs[-1])
    assert vs[0].Coordinates() == [11.0, 20.0, 30.0]
    assert vs[-1].Coordinates() == pytest.approx([11.0, 20.0, 30.0])


@pytest.mark.parametrize(
    "kwargs, error, text",
    [
        ({"turns": 0}, ValueError, "^Wire requires at least 2 vertices$"),
        ({"sides": 0}, ValueError, "^Wire requires at least 2 vertices$"),
        ({"turns": 10**4, "sides": 10**4}, ValueError, "exceeds the limit"),
        ({"turns": 2**32, "sides": 2**32}, ValueError, "exceeds the limit"),  # wraps to 0 in 64 bits
        ({"turns": -1}, OverflowError, None),
        ({"sides": 2.0}, TypeError, "argument 'sides'"),
        ({"clockwise": 1}, TypeError, "argument 'clockwise'"),
        ({"direction": "xyz"}, TypeError, "argument 'direction'"),
        ({"placement": 3}, TypeError, "argument 'placement'"),
        ({"radius_a": "1"}, TypeError, "argument 'radius_a'"),
        ({"origin": [0, 0, 0]}, TypeError, "argument 'origin'"),
    ],
)
def test_spiral_refusals_leave_the_store_unchanged(kwargs, error, text):
    refused(lambda: Wire.Spiral(**kwargs), error, text)


@pytest.mark.parametrize(
    "kwargs, error",
    [({"placement": 3}, TypeError), ({"sides": -1}, OverflowError), ({"direction": "x"}, TypeError),
     ({"length": None}, TypeError), ({"tolerance": "a"}, TypeError)],
)
def test_line_argument_errors(kwargs, error):
    refused(lambda: Wire.Line(**kwargs), error)


def test_stale_origin_is_refused():
    old = stale(lambda: Vertex.ByCoordinates(0, 0, 0))
    for make in (lambda: Wire.Line(origin=old), lambda: Wire.Spiral(origin=old)):
        refused(make, ValueError, "Vertex handle is stale")
