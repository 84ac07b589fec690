"""Edge measures and parameters: one edge measured, two compared."""
import math

import pytest

import vornalith_fast as vf
from vornalith_fast import Edge, Topology, Vertex

from conftest import stale

pytestmark = pytest.mark.usefixtures("fresh")

NAN = float("nan")


def edge(a, b):
    return Edge.ByCoordinates(*a, *b)


def bits(values):
    """Floats with the sign of zero made visible."""
    return [(v, math.copysign(1.0, v)) for v in values]


def test_one_edge_and_the_types_returned():
    e = edge((0, 0, 0), (3, 4, 0))
    assert e.Length() == 5.0 and e.Quadrance() == 25.0
    assert e.Midpoint() == e.CenterOfMass() == (1.5, 2.0, 0.0)
    # Scaled by the reciprocal of the length: the last bit of x shows it.
    assert e.Direction() == (3 * 0.2, 4 * 0.2, 0.0)
    assert e.Normal() == pytest.approx((-0.8, 0.6, 0.0), abs=1e-15)
    for point in (e.Direction(), e.Normal(), e.Midpoint(), e.CenterOfMass(), e.Evaluate(0.5)):
        assert type(point) is tuple and [type(c) for c in point] == [float] * 3
    assert vf.store_stats()[:2] == (2, 1)  # measuring makes nothing


@pytest.mark.parametrize("end, normal", [
    ((4, 0, 0), (-0.0, 1.0, 0.0)),
    ((0, 2, 0), (-1.0, 0.0, 0.0)),
    ((-4, 0, 0), (-0.0, -1.0, 0.0)),
    ((1, 0, 1), (-0.0, 1.0, 0.0)),  # the XY part is normalised again
    ((0, 0, 3), (0.0, 0.0, 0.0)),  # vertical: all zeros positive
    ((0, 0, 0), (0.0, 0.0, 0.0)),
])
def test_normal_left_of_the_direction(end, normal):
    assert bits(edge((0, 0, 0), end).Normal()) == bits(normal)


def test_zero_length_edge():
    e = edge((1, 2, 3), (1, 2, 3))
    assert e.Length() == 0.0 and e.Quadrance() == 0.0
    assert bits(e.Direction()) == bits((0.0, 0.0, 0.0))
    assert e.ClosestParameter([9, 9, 9]) == 0.0
    assert e.Evaluate(5) == (1.0, 2.0, 3.0)


@pytest.mark.parametrize("end, mantissa, expected", [
    ((1, 1, 0), {"mantissa": 2}, 1.41),
    ((1, 1, 0), {}, 1.414214),
    ((1, 1, 0), {"mantissa": None}, math.sqrt(2)),
    ((2.5, 0, 0), {"mantissa": 0}, 3.0),  # halves away from zero
    ((24, 0, 0), {"mantissa": -1}, 20.0),
    ((24, 0, 0), {"mantissa": True}, 24.0),
])
def test_length_mantissa(end, mantissa, expected):
    assert edge((0, 0, 0), end).Length(**mantissa) == expected


def test_length_mantissa_limits():
    e = edge((0, 0, 0), (1, 1, 0))
    assert math.isnan(e.Length(400))
    with pytest.raises(TypeError, match="argument 'mantissa'"):
        e.Length(2.0)
    with pytest.raises(OverflowError):
        e.Length(2 ** 31)


@pytest.mark.parametrize("t, point", [
    (1.5, (3.0, 0.0, 0.0)),  # not clamped
    (-1, (-2.0, 0.0, 0.0)),
    (0.25, (0.5, 0.0, 0.0)),
    (True, (2.0, 0.0, 0.0)),
])
def test_evaluate(t, point):
    assert edge((0, 0, 0), (2, 0, 0)).Evaluate(t) == point


@pytest.mark.parametrize("point, t, closest, distance", [
    ([5, 5], 1.0, (2.0, 0.0, 0.0), math.sqrt(34)),  # a short point is completed with zeros
    ([-3, 1, 1], 0.0, (0.0, 0.0, 0.0), math.sqrt(11)),
    ([1, 7, 0], 0.5, (1.0, 0.0, 0.0), 7.0),
    ((1.5, -2, 0, 99), 0.75, (1.5, 0.0, 0.0), 2.0),  # items after the third are ignored
    ([], 0.0, (0.0, 0.0, 0.0), 0.0),
])
def test_projection_onto_the_edge(point, t, closest, distance):
    e = edge((0, 0, 0), (2, 0, 0))
    assert e.ClosestParameter(point) == t
    assert e.ClosestPoint(point=point) == closest
    assert e.DistanceToPoint(point) == distance


def test_projection_of_a_nan_point_is_nan():
    e = edge((0, 0, 0), (2, 0, 0))
    assert math.isnan(e.ClosestParameter([NAN, 0, 0]))
    assert math.isnan(e.DistanceToPoint([NAN, 0, 0]))


@pytest.mark.parametrize("point", ["xyz", None, 3, [1, "y"], [None]])
def test_point_must_be_a_sequence_of_numbers(point):
    e = edge((0, 0, 0), (2, 0, 0))
    for name in ("ClosestParameter", "ClosestPoint", "DistanceToPoint"):
        with pytest.raises(TypeError, match="argument 'point'"):
            getattr(e, name)(point)


def test_parameter_at_vertex():
    e = edge((0, 0, 0), (2, 0, 0))
    assert e.ParameterAtVertex(Vertex.ByCoordinates(1, 5, 0)) == 0.5
    assert e.ParameterAtVertex(e.StartVertex()) == 0.0
    assert e.ParameterAtVertex(e.EndVertex()) == 1.0
    back = e.Reverse()
    assert back.ParameterAtVertex(e.StartVertex()) == 1.0
    assert back.ParameterAtVertex(vertex=e.EndVertex()) == 0.0
    with pytest.raises(TypeError, match="argument 'vertex'"):
        e.ParameterAtVertex(back)
    with pytest.raises(ValueError, match="Vertex handle is stale"):
        e.ParameterAtVertex(stale(lambda: Vertex.ByCoordinates(1, 1, 1)))


@pytest.mark.parametrize("second, angle, spread", [
    (((5, 5, 5), (7, 5, 5)), 0.0, 0.0),
    (((4, 0, 0), (0, 0, 0)), 180.0, 0.0),
    (((0, 0, 0), (0, 0, 3)), 90.0, 1.0),
    (((2, 2, 2), (2, 2, 2)), 90.0, 0.0),  # a zero-length edge has no direction
])
def test_angle_and_spread(second, angle, spread):
    e1, e2 = edge((0, 0, 0), (4, 0, 0)), edge(*second)
    assert Edge.Angle(e1, e2) == angle
    assert Edge.Spread(edge1=e1, edge2=e2) == spread


def test_angle_of_an_edge_and_its_reverse():
    e = edge((0, 0, 0), (1, 2, 3))
    assert Edge.Angle(e, e.Reverse()) == 180.0
    assert Edge.Angle(e, e) == 0.0


# (second edge, tolerance or None for the default, parallel, collinear)
PAIRS = [
    (((5, 0, 0), (9, 0, 0)), None, True, True),
    (((3, 0, 0), (-2, 0, 0)), None, True, True),  # opposite, on the same line
    (((0, 5, 0), (3, 5, 0)), None, True, False),  # parallel one line apart: not collinear
    (((0, 1, 0), (3, 1, 0)), None, True, False),
    (((0, 0, 5e-5), (3, 0, 5e-5)), None, True, True),  # within the tolerance of the line
    (((0, 2e-4, 0), (3, 2e-4, 0)), None, True, False),
    (((0, 0, 0), (1, 1, 0)), None, False, False),
    (((0, 0, 0), (1, 0, 0)), 0.0, False, False),
    (((2, 0, 0), (3, 0, 0)), -1e-4, True, True),  # the sign of the tolerance does not matter
    (((0, 5, 0), (1, 6, 0)), 2.0, True, False),  # a wide tolerance: parallel, off the line
    (((2, 0, 0), (1e4, 0.5, 0)), None, True, False),  # starts on the line, ends half a unit off it
    (((1e4, 0.5, 0), (2, 0, 0)), None, True, False),  # ends on the line
    (((2, 0, 0), (3, 3, 0)), 2.0, True, False),  # the end 3 from the line
    (((2, 0, 0), (3, 1.5, 0)), 2.0, True, True),
    (((7, 0, 0), (7, 0, 0)), None, True, True),  # a point on the line
    (((7, 1, 0), (7, 1, 0)), None, True, False),
    (((NAN, 0, 0), (1, 0, 0)), None, True, False),  # no direction: parallel to all
]


@pytest.mark.parametrize("second, tolerance, parallel, collinear", PAIRS)
def test_parallel_and_collinear(second, tolerance, parallel, collinear):
    e1, e2 = edge((0, 0, 0), (1, 0, 0)), edge(*second)
    kwargs = {} if tolerance is None else {"tolerance": tolerance}
    assert Edge.IsParallel(e1, e2, **kwargs) is parallel
    assert Edge.IsCollinear(e1, e2, **kwargs) is collinear


@pytest.mark.parametrize("second, tolerance, coplanar", [
    (((3, 4, 0), (-1, 7, 0)), 0.0001, True),
    (((0, 1, 1), (0, 2, 1)), 0.0001, False),  # skew: the triple product is 1
    (((0, 1, 1), (0, 2, 1)), 1.5, True),  # an absolute, volume-like bound
    (((3, 4, 0), (-1, 7, 0)), 0.0, False),
    (((3, 4, 0), (-1, 7, 0)), -1.0, False),
    (((NAN, 4, 0), (-1, 7, 0)), 0.0001, False),
])
def test_coplanar(second, tolerance, coplanar):
    assert Edge.IsCoplanar(edge((0, 0, 0), (1, 0, 0)), edge(*second), tolerance) is coplanar


@pytest.mark.parametrize("name", ["Angle", "Spread", "IsParallel", "IsCollinear", "IsCoplanar"])
def test_comparisons_take_two_edges(name):
    e = edge((0, 0, 0), (1, 0, 0))
    with pytest.raises(TypeError, match="argument 'edge2'"):
        getattr(Edge, name)(e, Vertex.ByCoordinates())
    with pytest.raises(TypeError, match="argument 'edge1'"):
        getattr(Edge, name)([e], e)
    if name.startswith("Is"):
        with pytest.raises(TypeError, match="argument 'tolerance'"):
            getattr(Edge, name)(e, e, None)
    with pytest.raises(ValueError, match="Edge handle is stale"):
        getattr(Edge, name)(e, stale(lambda: edge((0, 0, 0), (1, 0, 0))))


@pytest.mark.parametrize("name, args", [
    ("Length", ()), ("Quadrance", ()), ("Direction", ()), ("Normal", ()), ("Midpoint", ()),
    ("CenterOfMass", ()), ("Evaluate", (0.5,)), ("ClosestParameter", ([1, 1],)),
    ("ClosestPoint", ([1, 1],)), ("DistanceToPoint", ([1, 1],)),
])
def test_stale_edge_is_refused(name, args):
    e = stale(lambda: edge((0, 0, 0), (1, 0, 0)))
    with pytest.raises(ValueError, match=r"Edge handle is stale or foreign \(index 0, id \d+\)"):
        getattr(e, name)(*args)
