"""Edge tools in the XY plane."""
import math

import pytest

import vornalith_fast as vf
from vornalith_fast import Edge, Topology, Vertex

from conftest import stale

pytestmark = pytest.mark.usefixtures("fresh")

NAN, INF = float("nan"), float("inf")


def edge(a, b):
    return Edge.ByCoordinates(*a, *b)


def ends(e):
    return [tuple(v.Coordinates()) for v in e.Vertices()]


@pytest.mark.parametrize("a, b, equation", [
    ((0, 0, 0), (1, 0, 0), (0.0, -1.0, 0.0)),
    ((0, 0, 0), (0, 2, 5), (1.0, 0.0, 0.0)),
    ((0, 3, 0), (2, 3, 0), (0.0, -1.0, 3.0)),
    ((1, 1, 0), (1, 1, 3), (0.0, 0.0, 0.0)),  # no XY length
    ((-1e308, 0, 0), (1e308, 0, 0), (0.0, 0.0, 0.0)),  # a length that is not finite
])
def test_equation(a, b, equation):
    got = edge(a, b).Equation2D()
    assert type(got) is tuple and got == equation


def test_equation_is_negative_on_the_left():
    a, b, c = edge((0, 0, 0), (3, 1, 0)).Equation2D()
    assert a * 0 + b * 5 + c < 0 < a * 0 + b * -5 + c
    assert math.hypot(a, b) == pytest.approx(1.0, abs=1e-15)


@pytest.mark.parametrize("first, second, kwargs, hit", [
    (((0, 0, 0), (2, 0, 2)), ((1, -1, 0), (1, 1, 0)), {}, (1.0, 0.0, 1.0)),  # z follows the first
    (((0, 0, 0), (1, 0, 0)), ((1, -1, 0), (1, 1, 0)), {}, (1.0, 0.0, 0.0)),  # t = 1
    (((0, 0, 0), (2, 0, 0)), ((1, 0, 0), (1, 1, 0)), {}, (1.0, 0.0, 0.0)),  # u = 0
    (((0, 0, 0), (1, 0, 0)), ((2, -1, 0), (2, 1, 0)), {}, None),
    (((0, 0, 0), (0.001, 0, 0)), ((0, 0, 0), (0, 0.001, 0)), {}, None),  # |denom| 1e-6 counts as parallel
    (((0, 0, 0), (0.001, 0, 0)), ((0, 0, 0), (0, 0.001, 0)), {"tolerance": 1e-7}, (0.0, 0.0, 0.0)),
    (((0, 0, 0), (1, 0, 0)), ((0, 1, 0), (2, 1, 0)), {"tolerance": 0.0}, None),  # exactly parallel
    (((0, 0, 0), (1, 0, 0)), ((0, 1, 0), (2, 1, 0)), {"tolerance": -1.0}, None),
    (((0, 0, 0), (2, 0, 0)), ((1, -1, 0), (1, 1, 0)), {"tolerance": 0}, (1.0, 0.0, 0.0)),
    (((0, 0, 0), (1, 0, 0)), ((NAN, -1, 0), (0.5, 1, 0)), {}, None),
    (((0, 0, -1e308), (2, 0, 1e308)), ((1, -1, 0), (1, 1, 0)), {}, None),  # z overflows
])
def test_intersect(first, second, kwargs, hit):
    before = vf.store_stats()
    assert Edge.Intersect2D(edge(*first), edge(*second), **kwargs) == hit
    assert vf.store_stats()[:2] == (before[0] + 4, before[1] + 2)  # only the two edges


def test_trim_by_edge_keeps_the_start_vertex():
    e = edge((0, 0, 0), (4, 0, 0))
    cut = e.TrimByEdge(edge((1, -1, 0), (1, 1, 0)))
    assert ends(cut) == [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0)]
    assert Topology.UUID(cut.StartVertex()) == Topology.UUID(e.StartVertex())
    # The end of the edge is cut away, whichever side of the cutter it lies on.
    back = edge((4, 0, 0), (0, 0, 0)).TrimByEdge(cutter=edge((1, -1, 0), (1, 1, 0)))
    assert ends(back) == [(4.0, 0.0, 0.0), (1.0, 0.0, 0.0)]


@pytest.mark.parametrize("cutter, tolerance", [
    (((5, -1, 0), (5, 1, 0)), 0.0001),  # beyond the end
    (((0, 1, 0), (4, 1, 0)), 0.0),  # exactly parallel
    (((0, 0, 0), (4, 0, 0)), -1.0),  # on the line itself
    (((NAN, -1, 0), (1, 1, 0)), 0.0001),
])
def test_trim_by_edge_none_makes_nothing(cutter, tolerance):
    e, c = edge((0, 0, 0), (4, 0, 0)), edge(*cutter)
    before = vf.store_stats()
    assert e.TrimByEdge(c, tolerance) is None
    assert vf.store_stats() == before


@pytest.mark.parametrize("other, to", [
    (((3, -1, 0), (3, 1, 0)), (3.0, 0.0, 0.0)),
    (((0.5, 5, 0), (0.5, 6, 0)), (0.5, 0.0, 0.0)),  # shorter, outside the other segment
    (((-2, 5, 0), (-2, 6, 0)), (-2.0, 0.0, 0.0)),  # behind the start
])
def test_extend_to_edge(other, to):
    e = edge((0, 0, 0), (1, 0, 0))
    made = e.ExtendToEdge(edge(*other))
    assert ends(made) == [(0.0, 0.0, 0.0), to]
    assert Topology.UUID(made.StartVertex()) == Topology.UUID(e.StartVertex())


def test_extend_to_edge_interpolates_z():
    made = edge((0, 0, 0), (1, 0, 2)).ExtendToEdge(edge((3, -1, 0), (3, 1, 0)))
    assert ends(made)[1] == (3.0, 0.0, 6.0)


@pytest.mark.parametrize("first, other, tolerance", [
    (((0, 0, 0), (1, 0, 0)), ((0, 1, 0), (5, 1, 0)), 0.0001),
    (((0, 0, 0), (1, 0, 0)), ((0, 1, 0), (5, 1, 0)), 0.0),  # exactly parallel: no division by zero
    (((0, 0, 0), (1, 0, 0)), ((0, 1, 0), (5, 1, 0)), -1.0),
    (((0, 0, 0), (1, 0, 0)), ((NAN, 1, 0), (5, -1, 0)), 0.0001),
    (((0, 0, 0), (1, 0, 0)), ((0, 1, 0), (1e300, 0.9999999999999999, 0)), 0.0),  # crossing beyond the doubles
    (((0, 0, -1e308), (2, 0, 1e308)), ((1, -1, 0), (1, 1, 0)), 0.0001),  # z overflows
])
def test_extend_to_edge_none_makes_nothing(first, other, tolerance):
    e, o = edge(*first), edge(*other)
    before = vf.store_stats()
    assert e.ExtendToEdge(o, tolerance=tolerance) is None
    assert vf.store_stats() == before


@pytest.mark.parametrize("a, b, offset, expected", [
    ((0, 0, 7), (2, 0, 7), 1.0, [(0.0, 1.0, 7.0), (2.0, 1.0, 7.0)]),
    ((0, 0, 7), (2, 0, 7), -1, [(0.0, -1.0, 7.0), (2.0, -1.0, 7.0)]),
    ((0, 0, 0), (0, 0, 4), 5.0, [(0.0, 0.0, 0.0), (0.0, 0.0, 4.0)]),  # no XY direction
    ((0, 0, 0), (3, 4, 9), 5.0, [(-4.0, 3.0, 0.0), (-1.0, 7.0, 9.0)]),
])
def test_offset(a, b, offset, expected):
    before = vf.store_stats()
    made = edge(a, b).ByOffset2D(offset)
    assert sum(ends(made), ()) == pytest.approx(sum(expected, ()), abs=1e-14)
    assert vf.store_stats()[:2] == (before[0] + 4, before[1] + 2)


def test_align():
    e = edge((1, 2, 3), (4, 5, 6))
    flat = e.Align2D()
    assert ends(flat) == [(1.0, 2.0, 0.0), (4.0, 5.0, 0.0)]
    again = flat.Align2D()  # already flat: still two new vertices
    assert ends(again) == ends(flat)
    assert Topology.UUID(again.StartVertex()) != Topology.UUID(flat.StartVertex())
    assert vf.store_stats()[:2] == (6, 3)
    assert ends(e) == [(1.0, 2.0, 3.0), (4.0, 5.0, 6.0)]


@pytest.mark.parametrize("call, name", [
    (lambda e: Edge.Intersect2D(e, e.StartVertex()), "edge2"),
    (lambda e: Edge.Intersect2D(e, e, tolerance=None), "tolerance"),
    (lambda e: e.ExtendToEdge(None), "other"),
    (lambda e: e.TrimByEdge("e"), "cutter"),
    (lambda e: e.ByOffset2D(None), "offset"),
    (lambda e: e.ByOffset2D("1"), "offset"),
])
def test_wrong_arguments_make_nothing(call, name):
    e = edge((0, 0, 0), (1, 0, 0))
    before = vf.store_stats()
    with pytest.raises(TypeError, match=f"argument '{name}'"):
        call(e)
    assert vf.store_stats() == before


def test_offset_is_required():
    with pytest.raises(TypeError, match="offset"):
        edge((0, 0, 0), (1, 0, 0)).ByOffset2D()


@pytest.mark.parametrize("call", [
    lambda old, e: old.ByOffset2D(1.0),
    lambda old, e: old.Align2D(),
    lambda old, e: old.Equation2D(),
    lambda old, e: Edge.Intersect2D(e, old),
    lambda old, e: e.ExtendToEdge(old),
    lambda old, e: old.ExtendToEdge(e),
    lambda old, e: e.TrimByEdge(old),
])
def test_stale_edges_append_nothing(call):
    old = stale(lambda: edge((0, 0, 0), (1, 0, 0)))
    e = edge((0.5, -1, 0), (0.5, 1, 0))
    before = vf.store_stats()
    with pytest.raises(ValueError, match="Edge handle is stale"):
        call(old, e)
    assert vf.store_stats() == before
