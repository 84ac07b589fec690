"""Booleans whose inputs are themselves Boolean results: chains of unions,
differences and intersections over turned boxes, spheres and cylinders, and
the meshes their results export.

Seeded and cheap by default; VF_BOOLEAN_CHAINS=N runs N chains (and as many
pairs per offset) for a longer sweep.
"""
import math
import os
import random

import numpy as np
import pytest

import reuse_cases
from vornalith_fast import Cell, Shell, Topology, Vertex

manifold3d = pytest.importorskip("manifold3d")
trimesh = pytest.importorskip("trimesh")

CHAINS = int(os.environ.get("VF_BOOLEAN_CHAINS", "3"))
STEPS = 30
EMPTY = {"No intersection - cells do not overlap", "No intersection",
         "Boolean operation resulted in empty geometry"}


def volume(cell):
    return cell.Volume(mantissa=None)


def all_closed(cell):
    return all(Shell.IsClosed(s) for s in Topology.Shells(cell))


def solid(rng, at=(0.0, 0.0, 0.0)):
    """A box, sphere or cylinder near `at`, turned about a random axis most of the time."""
    cx, cy, cz = (c + rng.uniform(-0.5, 0.5) for c in at)
    kind = rng.randrange(3)
    if kind == 0:
        cell = Cell.Box(cx, cy, cz, rng.uniform(0.3, 1.0), rng.uniform(0.3, 1.0), rng.uniform(0.3, 1.0))
    elif kind == 1:
        cell = Cell.Sphere(cx, cy, cz, rng.uniform(0.25, 0.6), rng.randrange(6, 17), rng.randrange(4, 9))
    else:
        cell = Cell.Cylinder(cx, cy, cz, rng.uniform(0.2, 0.5), rng.uniform(0.3, 1.0), rng.randrange(6, 21))
    if rng.random() < 0.7:
        axis = [rng.uniform(-1, 1) for _ in range(3)]
        cell = Topology.Rotate(cell, Vertex.ByCoordinates(cx, cy, cz), axis, rng.uniform(0, 180))
    return cell


def attempt(method, a, b):
    """The result cell, or None for an empty result (any other failure is raised)."""
    try:
        return getattr(Topology, method)(a, b)
    except ValueError as err:
        if str(err) not in EMPTY:
            raise
        return None


def chain(seed, at=(0.0, 0.0, 0.0), steps=STEPS):
    """Yields (step, operation, a, b, intersection, result) along one chain;
    each result is the next step's first input."""
    rng = random.Random(seed)
    current = solid(rng, at)
    for step in range(steps):
        other = solid(rng, at)
        method = rng.choice(["Union", "Union", "Difference", "Intersection"])
        common = attempt("Intersection", current, other)
        result = common if method == "Intersection" else attempt(method, current, other)
        yield step, method, current, other, common, result
        if result is not None:
            current = result


def test_the_chain_of_the_report_keeps_its_small_face(fresh):
    a = Cell.Box(0, 0.1, 0.05, 0.8, 0.7, 0.9)
    b = Topology.Rotate(Cell.Sphere(0.4, 0.3, 0.4, 0.55, 16, 8), Vertex.ByCoordinates(0.4, 0, 0), [1, 2, 3], 51)
    c = Cell.Cylinder(0.8, 0.2, -0.1, 0.45, 1.0, 20)
    left = Topology.Union(Topology.Union(a, b), c)
    right = Topology.Union(a, Topology.Union(b, c))
    assert all_closed(left) and all_closed(right)
    assert volume(left) == pytest.approx(1.1209694862669, rel=1e-9)
    assert volume(left) == pytest.approx(volume(right), rel=1e-9)


@pytest.mark.parametrize("seed", range(CHAINS))
def test_every_step_of_a_chain_is_closed_and_keeps_the_set_identities(fresh, seed):
    for step, method, a, b, common, result in chain(seed):
        where = f"seed {seed} step {step} {method}"
        va, vb = volume(a), volume(b)
        vi = 0.0 if common is None else volume(common)
        tol = 1e-9 * max(va, vb)
        if common is not None:
            assert all_closed(common), where
        if method == "Intersection" or result is None:
            # An empty difference is one whose B swallows A.
            assert result is not None or method != "Difference" or va - vi <= tol, where
            continue
        assert all_closed(result), where
        expected = va + vb - vi if method == "Union" else va - vi
        assert volume(result) == pytest.approx(expected, abs=tol), where


def welded_triangles(cell):
    """The outer shell's mesh as OBJ text, read back and welded by exact position."""
    return reuse_cases.welded(cell, (0.0, 0.0, 0.0))


def edge_use_counts(triangles):
    edges = np.sort(np.concatenate([triangles[:, [0, 1]], triangles[:, [1, 2]], triangles[:, [2, 0]]]), axis=1)
    _, counts = np.unique(edges, axis=0, return_counts=True)
    return counts


def result_cells(at, count):
    """Results of random pairs and of chains placed around `at`."""
    rng = random.Random(20260512 + int(at[0]) % 997)
    for _ in range(count):
        a, b = solid(rng, at), solid(rng, at)
        for method in ("Union", "Intersection", "Difference"):
            result = attempt(method, a, b)
            if result is not None:
                yield f"pair {method}", result
    for seed in range(max(1, count // 4)):
        for step, method, _, _, _, result in chain(1000 + seed, at, steps=12):
            if result is not None:
                yield f"chain {seed} step {step} {method}", result


OFFSETS = [0.0, 1e4, 1e6, 1e8]


@pytest.mark.parametrize("offset", OFFSETS)
def test_result_faces_are_sound(fresh, offset):
    """The faces themselves: every edge used by exactly two faces (once
    each), no face without area, no two vertices within a hair of each other."""
    for where, cell in result_cells((offset, -offset / 2, offset / 4), 4 * CHAINS):
        assert all_closed(cell), where
        points = np.array([v.Coordinates(mantissa=None) for v in Topology.Vertices(cell)])
        centre = points.mean(axis=0)
        local = points - centre
        span = np.ptp(local, axis=0).max()
        edges = {}
        for face in Topology.Faces(cell):
            # Each edge once per face: a face walking an edge there and back
            # would carry a slit.
            for e in set(Topology.UUID(e) for e in Topology.Edges(face)):
                edges[e] = edges.get(e, 0) + 1
            ring = np.array([v.Coordinates(mantissa=None) for v in Topology.Vertices(face)]) - centre
            area = np.linalg.norm(np.cross(ring - ring[0], np.roll(ring, -1, axis=0) - ring[0]).sum(axis=0)) / 2
            assert area > 1e-14 * span ** 2, where
        assert set(edges.values()) == {2}, where
        gaps = np.linalg.norm(local[:, None, :] - local[None, :, :], axis=2) + np.eye(len(points)) * span
        assert gaps.min() > 1e-12 * span + 10 * math.ulp(offset), where


@pytest.mark.parametrize("offset", OFFSETS)
def test_exported_meshes_are_watertight(fresh, offset):
    for where, cell in result_cells((offset, -offset / 2, offset / 4), 4 * CHAINS):
        points, triangles = welded_triangles(cell)
        assert set(edge_use_counts(triangles)) == {2}, where
        local = points - points.mean(axis=0)
        mesh = trimesh.Trimesh(local, triangles, process=False)
        assert mesh.is_watertight and mesh.is_winding_consistent, where
        assert (mesh.area_faces > 0.0).all(), where
        if len(Topology.Shells(cell)) == 1:
            slack = 1e-9 * volume(cell) + 1e3 * math.ulp(offset) * mesh.area
            assert abs(mesh.volume) == pytest.approx(volume(cell), abs=slack), where


@pytest.mark.parametrize("seed", range(CHAINS))
def test_chain_volumes_match_manifold3d_on_the_same_triangles(fresh, seed):
    def solid_of(cell):
        points, triangles = welded_triangles(cell)
        return manifold3d.Manifold(manifold3d.Mesh64(vert_properties=points, tri_verts=triangles.astype(np.uint64)))

    for step, method, a, b, _, result in chain(seed):
        if method == "Intersection":
            continue
        ma, mb = solid_of(a), solid_of(b)
        assert ma.status() == manifold3d.Error.NoError and mb.status() == manifold3d.Error.NoError
        theirs = (ma + mb if method == "Union" else ma - mb).volume()
        ours = 0.0 if result is None else volume(result)
        assert ours == pytest.approx(theirs, abs=1e-9 * max(volume(a), volume(b))), f"seed {seed} step {step}"
