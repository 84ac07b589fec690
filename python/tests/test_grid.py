"""The Grid class: grid lines and points over a face."""
import pytest

import vornalith_fast as vf
from vornalith_fast import Face, Grid, Topology, Vertex

from conftest import check_method_table, points, stale

METHODS = [
    ("EdgesByDistances", "EdgesByDistances(face=None, u_origin=None, v_origin=None, u_range=None, v_range=None, "
     "clip=True, tolerance=0.001)", "Generate grid edges by distances"),
    ("EdgesByParameters", "EdgesByParameters(face=None, u_range=None, v_range=None, clip=True)",
     "Generate grid edges by parameters"),
    ("VerticesByDistances", "VerticesByDistances(face=None, origin=None, u_range=None, v_range=None, clip=True, "
     "tolerance=0.001)", "Generate grid vertices by distances"),
]

STEPS = [-0.5, -0.25, 0.0, 0.25, 0.5]
FRACTIONS = [0.0, 0.25, 0.5, 0.75, 1.0]


def test_method_table():
    check_method_table(Grid, METHODS)
    assert Grid.__doc__ == "Python wrapper for Grid utility class"
    with pytest.raises(TypeError, match="^No constructor defined for Grid$"):
        Grid()


def lines(cluster):
    assert type(cluster) is vf.Cluster
    return [(tuple(e.StartVertex().Coordinates()), tuple(e.EndVertex().Coordinates()))
            for e in Topology.SubTopologies(cluster, "edge")]


def grid_points(cluster):
    return [tuple(v.Coordinates()) for v in Topology.SubTopologies(cluster, "vertex")]


def test_default_edges_by_distances_over_the_unit_square(fresh):
    got = lines(Grid.EdgesByDistances())
    want = [((a, -0.5, 0.0), (a, 0.5, 0.0)) for a in STEPS] + [((-0.5, b, 0.0), (0.5, b, 0.0)) for b in STEPS]
    assert got == want
    # The square (4 vertices, 4 edges, a wire, a face), 20 vertices and 10 edges, a cluster.
    assert vf.store_stats() == (24, 14, 1, 1, 0, 0, 0, 1)


@pytest.mark.parametrize("kwargs, want", [
    (dict(u_range=[0, 1, 2], v_range=[]), [((a, -10.0, 0.0), (a, 10.0, 0.0)) for a in (0.0, 1.0, 2.0)]),
    # The first and last distances, not the extremes.
    (dict(u_range=[2, 0, 1], v_range=[0.5]),
     [((a, 0.5, 0.0), (a, 0.5, 0.0)) for a in (2.0, 0.0, 1.0)] + [((2.0, 0.5, 0.0), (1.0, 0.5, 0.0))]),
    (dict(u_range=(), v_range=range(2)), [((-10.0, b, 0.0), (10.0, b, 0.0)) for b in (0.0, 1.0)]),
])
def test_edges_by_distances_ranges(fresh, kwargs, want):
    assert lines(Grid.EdgesByDistances(**kwargs)) == want


def test_edges_by_distances_from_given_origins(fresh, square):
    face = Face.ByVertices(square)
    cluster = Grid.EdgesByDistances(face, Vertex.ByCoordinates(0, 0, 5), Vertex.ByCoordinates(3, 0, 0), [1], [2])
    assert lines(cluster) == [((1.0, 2.0, 5.0), (1.0, 2.0, 5.0)), ((4.0, 2.0, 0.0), (4.0, 2.0, 0.0))]


def test_default_edges_by_parameters(fresh):
    want = [((t, 0.0, 0.0), (t, 1.0, 0.0)) for t in FRACTIONS] + [((0.0, t, 0.0), (1.0, t, 0.0)) for t in FRACTIONS]
    assert lines(Grid.EdgesByParameters()) == want


def test_edges_by_parameters_span_the_face_unclipped(fresh):
    ell = Face.ByVertices(points([(0, 0), (1, 0), (1, 1), (2, 1), (2, 2), (0, 2)]))
    assert lines(Grid.EdgesByParameters(ell, [0.75], [])) == [((1.5, 0.0, 0.0), (1.5, 2.0, 0.0))]
    square = Face.ByVertices(points([(0, 0), (1, 0), (1, 1), (0, 1)]))
    assert lines(Grid.EdgesByParameters(square, [-0.5], [])) == [((-0.5, 0.0, 0.0), (-0.5, 1.0, 0.0))]


def test_a_face_whose_first_three_vertices_are_collinear_gets_a_proper_grid(fresh):
    face = Face.ByVertices(points([(0, 0), (0.5, 0), (1, 0), (1, 1), (0, 1)]))
    assert lines(Grid.EdgesByParameters(face, [0.5], [0.5])) == [((0.5, 0.0, 0.0), (0.5, 1.0, 0.0)),
                                                                  ((0.0, 0.5, 0.0), (1.0, 0.5, 0.0))]
    assert grid_points(Grid.VerticesByDistances(face, None, [1], [1])) == [(1.0, 1.0, 0.0)]


def test_a_wall_gets_a_grid_in_its_plane(fresh):
    wall = Face.ByVertices([Vertex.ByCoordinates(x, 0, z) for x, z in [(0, 0), (6, 0), (6, 3), (0, 3)]])
    pts = grid_points(Grid.VerticesByDistances(wall, None, [1, 2], [1]))
    assert pts == [(1.0, 0.0, 1.0), (2.0, 0.0, 1.0)]


def test_vertices_by_distances(fresh):
    pts = grid_points(Grid.VerticesByDistances())
    assert len(pts) == 25 and pts[:2] == [(-0.5, -0.5, 0.0), (-0.5, -0.25, 0.0)]
    assert grid_points(Grid.VerticesByDistances(u_range=[])) == []
    assert grid_points(Grid.VerticesByDistances(origin=Vertex.ByCoordinates(10, 0, 0), u_range=[1],
                                                v_range=[0, 1])) == [(11.0, 0.0, 0.0), (11.0, 1.0, 0.0)]


def test_clip_and_tolerance_change_nothing_but_are_checked(fresh):
    assert lines(Grid.EdgesByDistances(clip=False, tolerance=5.0)) == lines(Grid.EdgesByDistances())
    assert lines(Grid.EdgesByParameters(clip=False)) == lines(Grid.EdgesByParameters())
    before = vf.store_stats()
    for call in (lambda: Grid.EdgesByParameters(clip=1), lambda: Grid.VerticesByDistances(tolerance="x"),
                 lambda: Grid.EdgesByDistances(u_range="ab"), lambda: Grid.EdgesByDistances(face=Vertex.Origin()),
                 lambda: Grid.VerticesByDistances(origin=1)):
        with pytest.raises(TypeError):
            call()
    assert vf.store_stats()[1:] == before[1:]


def test_a_given_face_adds_no_square(fresh, square):
    face = Face.ByVertices(square)
    before = vf.store_stats()
    Grid.EdgesByParameters(face, [0.5], [0.5])
    assert vf.store_stats() == tuple(b + d for b, d in zip(before, (4, 2, 0, 0, 0, 0, 0, 1)))


def test_oversized_grids_are_refused_before_any_record(fresh):
    many = [0.0] * 5_000_001
    for call in (lambda: Grid.EdgesByParameters(u_range=many), lambda: Grid.EdgesByDistances(v_range=many),
                 lambda: Grid.VerticesByDistances(u_range=[0.0] * 4000, v_range=[0.0] * 4000)):
        with pytest.raises(ValueError, match="exceeds the limit of 10000000 per call"):
            call()
    assert vf.store_stats() == (0,) * 8


def test_stale_inputs_are_refused(fresh):
    old_face = stale(lambda: Face.ByVertices(points([(0, 0), (1, 0), (1, 1)])))
    old_vertex = stale(Vertex.Origin)
    before = vf.store_stats()
    with pytest.raises(ValueError, match="stale"):
        Grid.EdgesByParameters(old_face)
    with pytest.raises(ValueError, match="stale"):
        Grid.VerticesByDistances(origin=old_vertex)
    assert vf.store_stats() == before
