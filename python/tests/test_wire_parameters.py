"""Wire.VertexByParameter, VertexByDistance, ParameterAtVertex and IsSimilar:
positions along the walk and the comparison of wires by their corner angles."""
import math

import pytest

import vornalith_fast as vf
from conftest import points, refused, stale
from vornalith_fast import Topology, Vertex, Wire

pytestmark = pytest.mark.usefixtures("fresh")


@pytest.fixture
def ring(square):
    """The closed unit square walked counter-clockwise from the origin."""
    return Wire.ByVertices(square)


def at(vertex):
    return tuple(vertex.Coordinates())


@pytest.mark.parametrize(
    "u, expected",
    [(0.5, (1, 1, 0)), (0.125, (0.5, 0, 0)), (-3, (0, 0, 0)), (2, (0, 0, 0)), (0.0, (0, 0, 0)),
     (math.inf, (0, 0, 0)), (-math.inf, (0, 0, 0))],
)
def test_vertex_by_parameter_is_a_new_vertex_along_the_walk(ring, u, expected):
    before = vf.store_stats()
    v = ring.VertexByParameter(u)
    assert at(v) == expected
    assert vf.store_stats()[0] == before[0] + 1
    assert v.AdjacentVertices() == []


def test_vertex_by_parameter_counts_from_the_walked_start(square):
    back = Wire.ByVertices(square[:3], close=False).Reverse()  # walks (1,1) -> (1,0) -> (0,0)
    assert at(back.VertexByParameter(0.25)) == (1, 0.5, 0)


def test_vertex_by_parameter_nan_answers_the_existing_end(ring):
    before = vf.store_stats()
    v = ring.VertexByParameter(math.nan)
    assert Topology.UUID(v) == Topology.UUID(ring.EndVertex())
    assert vf.store_stats() == before


def test_vertex_by_parameter_of_an_empty_wire_is_the_origin():
    assert at(Wire.ByEdges([]).VertexByParameter(0.7)) == (0, 0, 0)


@pytest.mark.parametrize("distance, expected", [(1.5, (1, 0.5, 0)), (-1, (0, 0, 0)), (10, (0, 0, 0)), (4.0, (0, 0, 0))])
def test_vertex_by_distance(ring, distance, expected):
    before = vf.store_stats()
    assert at(ring.VertexByDistance(distance)) == expected
    assert vf.store_stats()[0] == before[0] + 1


def test_vertex_by_distance_options_are_converted_but_unused(ring):
    assert at(ring.VertexByDistance(0.5, Vertex.ByCoordinates(9, 9, 9), 3.0)) == (0.5, 0, 0)
    assert at(ring.VertexByDistance()) == (0, 0, 0)
    with pytest.raises(TypeError, match="argument 'origin'"):
        ring.VertexByDistance(1.0, origin=[0, 0, 0])
    with pytest.raises(TypeError, match="argument 'tolerance'"):
        ring.VertexByDistance(1.0, tolerance=None)


def test_vertex_by_distance_on_wires_without_length():
    empty = Wire.ByEdges([])
    assert at(empty.VertexByDistance(2.0)) == (0, 0, 0)
    a = Vertex.ByCoordinates(3, 3, 3)
    flat = Wire.ByVertices([a, Vertex.ByCoordinates(3, 3, 3)], close=False)
    before = vf.store_stats()
    assert Topology.UUID(flat.VertexByDistance(2.0)) == Topology.UUID(a)
    assert vf.store_stats() == before


@pytest.mark.parametrize(
    "xyz, kwargs, expected",
    [
        ((1, 0, 0), {}, 0.25),  # an edge's start
        ((0, 0, 0), {}, 0.0),  # the start of a closed wire, never 1
        ((0.5, -1, 0), {}, 0.125),  # off the wire: its nearest point
        ((1, 0.5, 0), {"tolerance": 0}, 0.375),
        ((1, 1.05, 0), {"tolerance": 0.1}, 0.5),
        ((0, 0.25, 0), {"tolerance": math.nan}, 0.9375),
        ((2, -1, 0), {}, 0.25),  # equally near two edges: the first wins
    ],
)
def test_parameter_at_vertex_on_the_square(ring, xyz, kwargs, expected):
    before = vf.store_stats()
    v = Vertex.ByCoordinates(*xyz)
    assert ring.ParameterAtVertex(v, **kwargs) == pytest.approx(expected, abs=1e-15)
    assert vf.store_stats() == tuple(b + (i == 0) for i, b in enumerate(before))


def test_parameter_at_vertex_follows_the_walk(square):
    a, b, c, _ = square
    open_ = Wire.ByVertices([a, b, c], close=False)
    assert open_.ParameterAtVertex(c) == 1.0
    back = open_.Reverse()
    assert back.ParameterAtVertex(c) == 0.0
    assert back.ParameterAtVertex(a) == 1.0
    assert back.ParameterAtVertex(b) == 0.5


def test_parameter_at_vertex_without_length_or_position():
    v = Vertex.ByCoordinates(1, 2, 3)
    assert Wire.ByEdges([]).ParameterAtVertex(v) == 0.0
    ring = Wire.ByVertices(points([(0, 0), (1, 0), (1, 1)]))
    assert math.isnan(ring.ParameterAtVertex(Vertex.ByCoordinates(math.nan, 0, 0)))


def regular(n, radius=1.0):
    return Wire.ByVertices([Vertex.ByCoordinates(radius * math.cos(2 * math.pi * i / n),
                                                 radius * math.sin(2 * math.pi * i / n), 0) for i in range(n)])


@pytest.mark.parametrize(
    "make_a, make_b, kwargs, similar",
    [
        (lambda: regular(4), lambda: regular(4, 7.0), {}, True),
        (lambda: Wire.Rectangle(width=1, length=1), lambda: Wire.Rectangle(width=1, length=2), {}, True),
        (lambda: regular(3), lambda: regular(4), {}, False),
        (lambda: Wire.Line(), lambda: Wire.Line(length=2), {}, False),  # no angles at all
        (lambda: Wire.ByEdges([]), lambda: Wire.ByEdges([]), {}, False),
        (lambda: Wire.LShape(), lambda: Wire.LShape(width=3, length=2), {}, True),
        (lambda: Wire.LShape(), lambda: Wire.TShape(), {}, False),
        (lambda: regular(6), lambda: regular(6, 2.0), {"ang_tolerance": -1}, False),
        (lambda: Wire.Rectangle(), lambda: Wire.Rectangle(), {"ang_tolerance": 0, "tolerance": 9}, True),
    ],
)
def test_is_similar_compares_rotations_of_the_angle_lists(make_a, make_b, kwargs, similar):
    assert Wire.IsSimilar(make_a(), make_b(), **kwargs) is similar


def test_is_similar_tries_rotations_not_reflections():
    # Corners 90, 45, 45 against the same triangle started at another corner,
    # and against a triangle whose corners follow in the other order.
    a, b, c = points([(0, 0), (2, 0), (0, 1)])
    tri = Wire.ByVertices([a, b, c])
    assert Wire.IsSimilar(tri, Wire.ByVertices([b, c, a]), ang_tolerance=1e-9) is True
    scalene = Wire.ByVertices(points([(0, 0), (4, 0), (1, 2)]))
    mirrored = Wire.ByVertices(points([(0, 0), (1, 2), (4, 0)]))
    assert Wire.IsSimilar(scalene, mirrored, ang_tolerance=1e-9) is False
    assert Wire.IsSimilar(scalene, mirrored, ang_tolerance=90) is True


@pytest.mark.parametrize(
    "call, error, text",
    [
        (lambda w, v: w.VertexByParameter(), TypeError, "missing 1 required positional argument: .u."),
        (lambda w, v: w.VertexByParameter("0.5"), TypeError, "argument 'u'"),
        (lambda w, v: w.ParameterAtVertex(w), TypeError, "argument 'vertex'"),
        (lambda w, v: w.ParameterAtVertex(v, tolerance="x"), TypeError, "argument 'tolerance'"),
        (lambda w, v: Wire.IsSimilar(w, v), TypeError, "argument 'wire_b'"),
        (lambda w, v: Wire.IsSimilar(w, w, ang_tolerance=None), TypeError, "argument 'ang_tolerance'"),
    ],
)
def test_argument_errors(ring, call, error, text):
    v = Vertex.ByCoordinates(0, 0, 0)
    refused(lambda: call(ring, v), error, text)


@pytest.mark.parametrize(
    "call",
    [lambda w, ok, v: w.VertexByParameter(0.5), lambda w, ok, v: w.VertexByDistance(1.0),
     lambda w, ok, v: w.ParameterAtVertex(v), lambda w, ok, v: Wire.IsSimilar(ok, w)],
)
def test_stale_wires_are_refused_before_any_record(call):
    old = stale(lambda: Wire.ByVertices(points([(0, 0), (1, 0), (1, 1)])))
    ok = Wire.ByVertices(points([(0, 0), (2, 0), (2, 2)]))
    v = Vertex.ByCoordinates(0, 0, 0)
    refused(lambda: call(old, ok, v), ValueError, "Wire handle is stale")


def test_stale_vertex_is_refused(ring):
    old = stale(lambda: Vertex.ByCoordinates(0, 0, 0))
    live = Wire.ByVertices(points([(0, 0), (1, 0), (1, 1)]))
    with pytest.raises(ValueError, match="Vertex handle is stale"):
        live.ParameterAtVertex(old)
