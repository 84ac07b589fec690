"""Wire edits and offsets (Reverse, Invert, Close, Split, Project, ByOffset,
Offset) and Fillet: new wires derived from existing ones."""
import math

import pytest

import vornalith_fast as vf
from conftest import points, refused, stale, uuids
from shape_helpers import refused_in_child
from vornalith_fast import Edge, Face, Topology, Vertex, Wire

pytestmark = pytest.mark.usefixtures("fresh")


def coords(wire):
    return [tuple(v.Coordinates()) for v in wire.Vertices()]


def delta(before):
    return tuple(a - b for a, b in zip(vf.store_stats(), before))


def same(a, b):
    return Topology.UUID(a) == Topology.UUID(b)


# ---- Reverse, Invert --------------------------------------------------------

@pytest.mark.parametrize("name", ["Reverse", "Invert"])
def test_reverse_walks_the_same_edges_backwards(square, name):
    a, b, c, _ = square
    w = Wire.ByVertices([a, b, c], close=False)
    before = vf.store_stats()
    back = getattr(w, name)()
    assert delta(before) == (0, 0, 1, 0, 0, 0, 0, 0)
    assert uuids(back.Vertices()) == uuids([c, b, a])
    assert back.DebugOrientations() == [False, False]
    again = getattr(back, name)()
    assert uuids(again.Vertices()) == uuids([a, b, c])
    assert len({Topology.UUID(x) for x in (w, back, again)}) == 3


# ---- Close --------------------------------------------------------------------

def test_close_of_a_closed_or_empty_wire_is_the_same_record(square):
    for w in (Wire.ByVertices(square), Wire.ByEdges([])):
        before = vf.store_stats()
        closed = w.Close()
        assert closed is not w and same(closed, w)
        assert vf.store_stats() == before


def test_close_adds_the_edge_from_the_end_to_the_start(square):
    a, b, c, _ = square
    w = Wire.ByVertices([a, b, c], close=False)
    before = vf.store_stats()
    closed = w.Close()
    assert delta(before) == (0, 1, 1, 0, 0, 0, 0, 0)
    assert closed.IsClosed() is True and w.IsClosed() is False
    assert uuids(closed.Edges()[2].Vertices()) == uuids([c, a])
    assert uuids(closed.Vertices()) == uuids([a, b, c])


def test_close_of_one_edge_reuses_it_there_and_back(square):
    a, b = square[:2]
    closed = Wire.ByVertices([a, b], close=False).Close()
    edges = closed.Edges()
    assert len(edges) == 2 and same(edges[0], edges[1])
    assert closed.DebugOrientations() == [True, False]
    assert closed.IsClosed() is True


def test_close_of_a_wire_back_at_its_start_adds_a_loop_edge(square):
    a, b, c, _ = square
    # The open chain a-b-c-a already ends where it starts.
    w = Wire.ByVertices([a, b, c, a], close=False)
    assert w.IsClosed() is False
    loop = w.Close().Edges()[-1]
    assert uuids(loop.Vertices()) == uuids([a, a])


def test_close_follows_the_walk_of_a_reversed_wire(square):
    a, b, c, _ = square
    closed = Wire.ByVertices([a, b, c], close=False).Reverse().Close()
    assert uuids(closed.Vertices()) == uuids([c, b, a])
    assert closed.IsManifold() is True


# ---- Split --------------------------------------------------------------------

def test_split_gives_one_open_wire_per_edge(square):
    ring = Wire.ByVertices(square)
    before = vf.store_stats()
    parts = ring.Split()
    assert delta(before) == (0, 0, 4, 0, 0, 0, 0, 0)
    assert [p.IsClosed() for p in parts] == [False] * 4
    assert [uuids(p.Edges()) for p in parts] == [[Topology.UUID(e)] for e in ring.Edges()]
    assert uuids(parts[1].Vertices()) == uuids(square[1:3])
    # Pieces of a reversed wire run as the reversed wire walks.
    assert uuids(ring.Reverse().Split()[0].Vertices()) == uuids([square[0], square[3]])
    assert Wire.ByEdges([]).Split() == []


# ---- Project ------------------------------------------------------------------

@pytest.fixture
def floor():
    return Face.ByVertices(points([(0, 0), (1, 0), (1, 1), (0, 1)]))


@pytest.mark.parametrize(
    "direction, expected",
    [
        (None, [(0, 0, 0), (2, 0, 0), (2, 2, 0)]),
        ([0, 0, 0], [(0, 0, 0), (2, 0, 0), (2, 2, 0)]),
        ([0, 0, -3], [(0, 0, 0), (2, 0, 0), (2, 2, 0)]),
        ([], [(0, 0, 0), (2, 0, 0), (2, 2, 0)]),  # [] is (0, 0, 1)
        ([1, 0], [(-1, 0, 0), (1, 0, 0), (1, 2, 0)]),  # along (1, 0, 1)
        ((1, 0, -1, 42), [(1, 0, 0), (3, 0, 0), (3, 2, 0)]),
    ],
)
def test_project_onto_the_face_plane(floor, direction, expected):
    src = Wire.ByVertices(points([(0, 0), (2, 0), (2, 2)], z=1.0), close=False)
    before = vf.store_stats()
    out = src.Project(floor, direction=direction)
    assert delta(before) == (3, 2, 1, 0, 0, 0, 0, 0)
    assert out.IsClosed() is False
    for p, e in zip(coords(out), expected):
        assert p == pytest.approx(e, abs=1e-15)


def test_project_keeps_the_closed_flag(floor):
    sq = Wire.ByVertices(points([(0, 0), (1, 0), (1, 1), (0, 1)], z=1.0))
    out = sq.Project(floor, tolerance=5.0)
    assert out.IsClosed() is True
    assert coords(out) == [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]


@pytest.mark.parametrize(
    "make, direction, text",
    [
        (lambda: Wire.ByEdges([]), None, "^Wire requires at least 2 vertices$"),
        (lambda: Wire.ByVertices(points([(0, 0), (1, 0)])), [1, 0, 0], "parallel"),
        (lambda: Wire.ByVertices(points([(0, 0), (1, 0)])), [1, 1, 1e-12], "parallel"),
        (lambda: Wire.ByVertices(points([(0, 0), (1, 0)])), [math.nan, 0, 1], "not finite"),
        (lambda: Wire.ByVertices(points([(0, 0), (1, 0)])), [0, 0, math.inf], "not finite"),
    ],
)
def test_project_refusals_make_no_records(floor, make, direction, text):
    src = make()
    refused(lambda: src.Project(floor, direction), ValueError, text)


# ---- ByOffset, Offset ---------------------------------------------------------

@pytest.mark.parametrize("offset, box", [(0.1, ((0.1, 0.1), (0.9, 0.9))), (-0.1, ((-0.1, -0.1), (1.1, 1.1)))])
def test_offset_of_the_counter_clockwise_square(square, offset, box):
    ring = Wire.ByVertices(square)
    for out in (Wire.ByOffset(ring, offset), ring.Offset(offset), Wire.ByOffset(wire=ring, offset=offset)):
        assert out.IsClosed() is True
        (x0, y0, _), (x1, y1, _) = out.BoundingBox()
        assert (x0, y0, x1, y1) == pytest.approx((*box[0], *box[1]))


def test_offset_goes_to_the_left_of_the_walk(square):
    back = Wire.ByVertices(square).Reverse()  # clockwise walk: left is outside
    (x0, y0, _), _ = back.Offset(0.1).BoundingBox()
    assert (x0, y0) == pytest.approx((-0.1, -0.1))


@pytest.mark.parametrize("stored_backwards", [(), (1,), (1, 3), (0, 1, 2, 3)])
def test_offset_follows_the_walk_not_the_stored_direction(square, stored_backwards):
    # Edges made against the walk (as edges shared with other rings are)
    # leave the offset ring the same.
    ends = [(square[i], square[(i + 1) % 4]) for i in range(4)]
    edges = [Edge.ByStartVertexEndVertex(*(e[::-1] if i in stored_backwards else e)) for i, e in enumerate(ends)]
    ring = Wire.ByEdges(edges)
    assert ring.IsClosed() is True
    assert coords(ring.Offset(0.1)) == [(0.1, 0.1, 0), (0.9, 0.1, 0), (0.9, 0.9, 0), (0.1, 0.9, 0)]


def test_offset_mitre_threshold(square):
    ring = Wire.ByVertices(square)
    d = 0.25 / math.sqrt(2)
    assert coords(ring.Offset(0.25, miter_threshold=1.0))[0] == pytest.approx((d, d, 0))
    assert coords(ring.Offset(0.25, 2.0))[0] == pytest.approx((0.25, 0.25, 0))


@pytest.mark.parametrize("corners, moved", [
    # A zero-length edge borrows the normal before it; at the fold-back at
    # (2, 0) the corner takes the incoming edge's offset; the last edge runs
    # back along -x, so its end moves to -y.
    ([(0, 0, 0), (1, 0, 0), (1, 0, 0), (2, 0, 0), (0, 0, 0)],
     [(0, 0.5, 0), (1, 0.5, 0), (1, 0.5, 0), (2, 0.5, 0), (0, -0.5, 0)]),
    # A vertical edge has no extent in the plane: it borrows the normal too.
    ([(0, 0, 0), (1, 0, 0), (1, 0, 1), (2, 0, 1)], [(0, 0.5, 0), (1, 0.5, 0), (1, 0.5, 1), (2, 0.5, 1)]),
])
def test_offset_without_nan_on_degenerate_edges(corners, moved):
    w = Wire.ByVertices([Vertex.ByCoordinates(*p) for p in corners], close=False)
    assert coords(w.Offset(0.5)) == moved


def test_offset_of_a_wire_without_two_vertices_is_the_same_record():
    empty = Wire.ByEdges([])
    before = vf.store_stats()
    assert same(Wire.ByOffset(empty, 1.0), empty) and same(empty.Offset(1.0), empty)
    assert vf.store_stats() == before


# ---- Fillet -------------------------------------------------------------------

def test_fillet_of_the_unit_square(square):
    ring = Wire.ByVertices(square)
    before = vf.store_stats()
    round_ = ring.Fillet(0.25, 2)
    assert delta(before) == (12, 12, 1, 0, 0, 0, 0, 0)
    d = 0.25 - 0.25 / math.sqrt(2)
    for p, e in zip(coords(round_)[:3], [(0, 0.25, 0), (d, d, 0), (0.25, 0, 0)]):
        assert p == pytest.approx(e, abs=1e-15)
    assert round_.Length(mantissa=None) == pytest.approx(2 + 4 * math.sin(math.radians(22.5)), abs=1e-12)
    assert round_.IsClosed() is True


@pytest.mark.parametrize("segments, count", [(None, 36), (0, 12), (1, 12), (2, 12), (5, 24)])
def test_fillet_segments(square, segments, count):
    ring = Wire.ByVertices(square)
    out = ring.Fillet(0.25) if segments is None else ring.Fillet(0.25, segments=segments)
    assert len(out.Vertices()) == count


def test_fillet_of_an_open_wire_rounds_only_inner_corners():
    a, b, c, d = points([(0, 0), (2, 0), (2, 1), (2, 2)])
    out = Wire.ByVertices([a, b, c, d], close=False).Fillet(0.5, 4)
    vs = out.Vertices()
    assert len(vs) == 2 + 5 + 1
    assert same(vs[0], a) and same(vs[6], c) and same(vs[-1], d)  # c is on the line b-d
    assert out.IsClosed() is False


def test_fillet_keeps_corners_without_a_defined_angle():
    # b2 lies on b: neither corner has an angle and both stay as they are.
    vs = points([(0, 0), (1, 0), (1, 0), (1, 1)])
    out = Wire.ByVertices(vs, close=False).Fillet(0.2)
    assert uuids(out.Vertices()) == uuids(vs)


def test_fillet_of_a_short_wire_is_the_same_record():
    w = Wire.Line()
    before = vf.store_stats()
    assert same(w.Fillet(0.1), w)
    assert vf.store_stats() == before


def test_fillet_with_radius_zero_stacks_the_arc_on_the_corner(square):
    out = Wire.ByVertices(square).Fillet(0.0, 2)
    assert coords(out)[:3] == [(0, 0, 0)] * 3


@pytest.mark.parametrize(
    "kwargs, error, text",
    [
        ({"radius": math.nan}, ValueError, "finite"),
        ({"radius": math.inf}, ValueError, "finite"),
        ({"radius": 0.1, "segments": 2**63}, ValueError, "exceeds the limit"),
        ({"radius": 0.1, "segments": 3_000_000}, ValueError, "exceeds the limit"),
        ({"radius": 0.1, "segments": -1}, OverflowError, None),
        ({"radius": 0.1, "segments": 2.0}, TypeError, "argument 'segments'"),
        ({"radius": "0.1"}, TypeError, "argument 'radius'"),
        ({}, TypeError, "radius"),
    ],
)
def test_fillet_refusals_make_no_records(square, kwargs, error, text):
    ring = Wire.ByVertices(square)
    refused(lambda: ring.Fillet(**kwargs), error, text)


# ---- shared errors -------------------------------------------------------------

@pytest.mark.parametrize(
    "call",
    [
        lambda w, f: w.Reverse(), lambda w, f: w.Invert(), lambda w, f: w.Close(), lambda w, f: w.Split(),
        lambda w, f: w.Project(f), lambda w, f: Wire.ByOffset(w, 0.1), lambda w, f: w.Offset(0.1),
        lambda w, f: w.Fillet(0.1),
    ],
)
def test_stale_wires_are_refused_before_any_record(call):
    old = stale(lambda: Wire.ByVertices(points([(0, 0), (1, 0), (1, 1)]), close=False))
    face = Face.ByVertices(points([(0, 0), (1, 0), (1, 1)]))
    refused(lambda: call(old, face), ValueError, "Wire handle is stale")


@pytest.mark.parametrize(
    "call, text",
    [
        (lambda w: w.Project(w), "argument 'face'"),
        (lambda w: w.Project(None), "argument 'face'"),
        (lambda w: Wire.ByOffset(w), "offset"),
        (lambda w: Wire.ByOffset(w.Vertices()[0], 1.0), "argument 'wire'"),
        (lambda w: w.Offset(1.0, miter_threshold=None), "argument 'miter_threshold'"),
    ],
)
def test_argument_errors(square, call, text):
    w = Wire.ByVertices(square)
    with pytest.raises(TypeError, match=text):
        call(w)


def test_huge_counts_are_refused_quickly_in_a_child_process():
    refused_in_child(
        ["lambda: Wire.Spiral(turns=2**64 - 1, sides=2**64 - 1)", "lambda: Wire.Spiral(turns=2**32, sides=2**32)",
         "lambda: Wire.Spiral(turns=10**7, sides=2)", "lambda: ring.Fillet(0.1, 2**64 - 1)",
         "lambda: ring.Fillet(0.1, 10**7)"],
        setup="ring = Wire.Rectangle()",
    )


# ---- odd wires ---------------------------------------------------------------------

def odd_wire(kind):
    a = Vertex.ByCoordinates(1, 2, 3)
    loop = Edge.ByStartVertexEndVertex(a, a)
    return {
        "empty": lambda: Wire.ByEdges([]),
        "loop_edge": lambda: Wire.ByEdges([loop]),
        "loop_edge_twice": lambda: Wire.ByEdges([loop, loop]),
        "coincident_vertices": lambda: Wire.ByVertices([a] + points([(1, 2), (1, 2)], z=3.0)),
    }[kind]()


ODD_CALLS = {
    "VertexByParameter": lambda w, f: w.VertexByParameter(0.5),
    "VertexByDistance": lambda w, f: w.VertexByDistance(0.5),
    "ParameterAtVertex": lambda w, f: w.ParameterAtVertex(Vertex.ByCoordinates(0, 0, 0)),
    "IsSimilar": lambda w, f: Wire.IsSimilar(w, w),
    "Reverse": lambda w, f: w.Reverse(),
    "Close": lambda w, f: w.Close(),
    "Split": lambda w, f: w.Split(),
    "Project": lambda w, f: w.Project(f),
    "Offset": lambda w, f: w.Offset(0.1),
    "Fillet": lambda w, f: w.Fillet(0.1),
}


@pytest.mark.parametrize("method", ODD_CALLS)
@pytest.mark.parametrize("kind", ["empty", "loop_edge", "loop_edge_twice", "coincident_vertices"])
def test_odd_wires_give_a_finite_result_or_a_value_error(kind, method):
    wire = odd_wire(kind)
    face = Face.ByVertices(points([(0, 0), (1, 0), (1, 1)]))
    try:
        result = ODD_CALLS[method](wire, face)
    except ValueError as error:
        assert (kind, method) == ("empty", "Project"), error
        return
    if isinstance(result, Wire):
        coordinates = [c for v in result.Vertices() for c in v.Coordinates()]
    elif isinstance(result, Vertex):
        coordinates = result.Coordinates()
    else:
        coordinates = [result] if isinstance(result, float) else []
    assert all(math.isfinite(c) for c in coordinates)
