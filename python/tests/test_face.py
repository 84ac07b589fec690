import os
import subprocess
import sys

import pytest
from hypothesis import given, settings, strategies as st

import vornalith_fast as vf
from vornalith_fast import Edge, Face, Shell, Topology, Vertex, Wire

from conftest import box_faces, check_method_table, points, stale, uuids

pytestmark = pytest.mark.usefixtures("fresh")


# Two 12-sided faces over the same ring, one inverted: where each of the
# edges they share stands in the first face's edge list.
SHARED_ORDER_SCRIPT = """
import math
from vornalith_fast import Face, Topology, Vertex
ring = [Vertex.ByCoordinates(math.cos(i / 2), math.sin(i / 2), 0) for i in range(12)]
face = Face.ByVertices(ring)
place = {Topology.UUID(e): i for i, e in enumerate(face.Edges())}
print(*[place[Topology.UUID(e)] for e in Face.SharedEdges(face, face.Invert())])
"""


def ring(xy):
    return Wire.ByVertices(points(xy))


@pytest.fixture
def holed():
    """A 4x4 square with two square holes, and its three rings."""
    outer = ring([(0, 0), (4, 0), (4, 4), (0, 4)])
    hole_a = ring([(1, 1), (2, 1), (2, 2), (1, 2)])
    hole_b = ring([(2.5, 2.5), (3, 2.5), (3, 3), (2.5, 3)])
    return Face.ByWires([outer, hole_a, hole_b]), outer, hole_a, hole_b


class TestConstruction:
    def test_by_vertices_shares_edges_between_faces(self, square):
        f1 = Face.ByVertices(square)
        assert vf.store_stats()[:4] == (4, 4, 1, 1)
        assert len(f1.Wires()) == 1 and f1.InternalBoundaries() == []
        f2 = Face.ByVertices(square)
        assert vf.store_stats()[:4] == (4, 4, 2, 2)
        assert uuids(f2.Edges()) == uuids(f1.Edges())
        for e in f1.Edges():
            assert uuids(e.Faces()) == uuids([f1, f2])

    def test_by_vertices_with_two_vertices(self):
        f = Face.ByVertices(points([(0, 0), (1, 0)]))
        outer = f.ExternalBoundary()
        assert len(outer.Edges()) == 1
        assert outer.IsClosed() is False

    @pytest.mark.parametrize(
        "build",
        [
            lambda w, holes: Face.ByWires([w] + holes),
            lambda w, holes: Face.ByExternalInternalBoundaries(w, holes),
            lambda w, holes: Face.ByExternalInternalBoundaries(outer=w, inner=tuple(holes)),
        ],
    )
    def test_outer_and_holes_in_order(self, build):
        w = ring([(0, 0), (4, 0), (4, 4), (0, 4)])
        holes = [ring([(1, 1), (2, 1), (2, 2)]), ring([(3, 3), (3.5, 3), (3.5, 3.5)])]
        f = build(w, holes)
        assert Topology.UUID(f.ExternalBoundary()) == Topology.UUID(w)
        assert uuids(f.InternalBoundaries()) == uuids(holes)
        assert uuids(f.Wires()) == uuids([w] + holes)

    @pytest.mark.parametrize(
        "build",
        [
            lambda w: Face.ByWire(w),
            lambda w: Face.ByExternalBoundary(wire=w),
            lambda w: Face.ByWires([w]),
            lambda w: Face.ByExternalInternalBoundaries(w, []),
        ],
    )
    def test_single_ring_constructors_link_the_given_wire(self, build):
        w = ring([(0, 0), (1, 0), (1, 1)])
        before = vf.store_stats()
        f = build(w)
        after = vf.store_stats()
        assert (after[2] - before[2], after[3] - before[3]) == (0, 1)  # no new wire, one new face
        assert uuids(f.Wires()) == [Topology.UUID(w)]
        assert uuids(w.Faces()) == [Topology.UUID(f)]

    def test_open_and_repeated_wires_are_accepted(self):
        open_wire = Wire.ByVertices(points([(0, 0), (1, 0), (1, 1)]), close=False)
        f = Face.ByWires([open_wire, open_wire])
        assert uuids(f.Wires()) == [Topology.UUID(open_wire)] * 2
        assert len(f.Edges()) == 2  # each edge once

    def test_add_internal_boundaries_keeps_the_old_holes_first(self, holed):
        f, outer, hole_a, hole_b = holed
        extra = [ring([(0.2, 0.2), (0.4, 0.2), (0.4, 0.4)]), ring([(3.5, 0.5), (3.8, 0.5), (3.8, 0.8)])]
        g = f.AddInternalBoundaries(extra)
        assert Topology.UUID(g) != Topology.UUID(f)
        assert Topology.UUID(g.ExternalBoundary()) == Topology.UUID(outer)
        assert uuids(g.InternalBoundaries()) == uuids([hole_a, hole_b] + extra)
        assert uuids(f.InternalBoundaries()) == uuids([hole_a, hole_b])
        same = f.AddInternalBoundaries(internal=[])
        assert uuids(same.Wires()) == uuids(f.Wires())

    def test_invert_makes_new_reversed_rings_over_the_same_edges(self, holed):
        f, outer, hole_a, hole_b = holed
        before = vf.store_stats()
        g = f.Invert()
        after = vf.store_stats()
        assert (after[1] - before[1], after[2] - before[2], after[3] - before[3]) == (0, 3, 1)
        assert uuids(g.ExternalBoundary().Edges()) == uuids(reversed(outer.Edges()))
        assert len(g.InternalBoundaries()) == 2
        ring_b = uuids(hole_b.Vertices())
        # The reversed ring starts where the old one did and runs the other way.
        assert uuids(g.InternalBoundaries()[1].Vertices()) == ring_b[:1] + ring_b[:0:-1]
        twice = g.Invert()
        assert uuids(twice.ExternalBoundary().Edges()) == uuids(outer.Edges())
        assert uuids(twice.ExternalBoundary().Vertices()) == uuids(outer.Vertices())
        assert Topology.UUID(twice.ExternalBoundary()) != Topology.UUID(outer)


class TestRefusals:
    def test_by_wires_needs_a_wire(self):
        with pytest.raises(ValueError, match="^At least one wire required$"):
            Face.ByWires([])
        assert vf.store_stats() == (0,) * 8

    @pytest.mark.parametrize("count", [0, 1])
    def test_by_vertices_needs_two_vertices(self, count):
        vs = points([(0, 0)])[:count]
        with pytest.raises(ValueError, match="Wire requires at least 2 vertices"):
            Face.ByVertices(vs)
        assert vf.store_stats()[1:] == (0,) * 7

    @pytest.mark.parametrize(
        "call, name",
        [
            (lambda w, v: Face.ByVertices("abc"), "vertices"),
            (lambda w, v: Face.ByVertices([v, w]), "vertices"),
            (lambda w, v: Face.ByWires("abc"), "wires"),
            (lambda w, v: Face.ByWires([w, v]), "wires"),
            (lambda w, v: Face.ByWire(v), "wire"),
            (lambda w, v: Face.ByExternalBoundary(None), "wire"),
            (lambda w, v: Face.ByExternalInternalBoundaries(v, [w]), "outer"),
            (lambda w, v: Face.ByExternalInternalBoundaries(w, w), "inner"),
            (lambda w, v: Face.ByWire(w).AddInternalBoundaries([v]), "internal"),
            (lambda w, v: Face.SharedEdges(Face.ByWire(w), w), "face2"),
        ],
    )
    def test_wrong_types_name_the_argument(self, call, name):
        a, b, c = points([(0, 0), (1, 0), (1, 1)])
        w = Wire.ByVertices([a, b, c])
        with pytest.raises(TypeError, match=f"argument '{name}'"):
            call(w, a)

    def test_wrong_types_create_nothing(self, square):
        before = vf.store_stats()
        with pytest.raises(TypeError):
            Face.ByVertices(square + ["x"])
        assert vf.store_stats() == before

    @pytest.mark.parametrize(
        "call",
        [
            lambda good, base, old: Face.ByWires([good, old]),
            lambda good, base, old: Face.ByExternalInternalBoundaries(good, [good, old]),
            lambda good, base, old: base.AddInternalBoundaries([good, old]),
        ],
    )
    def test_stale_wire_anywhere_leaves_no_face(self, call):
        old = stale(lambda: ring([(5, 5), (6, 5), (6, 6)]))
        good = ring([(0, 0), (1, 0), (1, 1)])
        base = Face.ByWire(good)
        before = vf.store_stats()
        with pytest.raises(ValueError, match="Wire handle is stale"):
            call(good, base, old)
        assert vf.store_stats() == before
        assert uuids(good.Faces()) == [Topology.UUID(base)]  # nothing half-linked

    def test_stale_vertex_leaves_no_edge_wire_or_face(self):
        old = stale(lambda: Vertex.ByCoordinates(5, 5, 5))
        fresh = points([(0, 0), (1, 0), (1, 1)])
        before = vf.store_stats()
        with pytest.raises(ValueError, match="Vertex handle is stale"):
            Face.ByVertices(fresh + [old])
        assert vf.store_stats() == before

    @pytest.mark.parametrize(
        "method",
        ["Vertices", "Edges", "Wires", "ExternalBoundary", "InternalBoundaries", "AdjacentFaces", "Shells", "Cells",
         "Invert"],
    )
    def test_stale_face_is_refused(self, method):
        f = stale(lambda: Face.ByVertices(points([(0, 0), (1, 0), (1, 1)])))
        before = vf.store_stats()
        with pytest.raises(ValueError, match="Face handle is stale"):
            getattr(f, method)()
        assert vf.store_stats() == before


class TestNavigation:
    def test_fresh_quad(self, square):
        f = Face.ByVertices(square)
        assert uuids(f.Vertices()) == uuids(square)
        assert len(f.Edges()) == 4 and len(f.Wires()) == 1
        assert f.InternalBoundaries() == []
        assert f.AdjacentFaces() == [] and f.Shells() == [] and f.Cells() == []

    def test_holes_come_after_the_outline(self, holed):
        f, outer, hole_a, hole_b = holed
        assert uuids(f.Wires()) == uuids([outer, hole_a, hole_b])
        assert uuids(f.Vertices()) == uuids(outer.Vertices() + hole_a.Vertices() + hole_b.Vertices())
        assert uuids(f.Edges()) == uuids(outer.Edges() + hole_a.Edges() + hole_b.Edges())

    def test_external_boundary_names_the_given_wire(self, square):
        w = Wire.ByVertices(square)
        f = Face.ByWire(w)
        assert f.ExternalBoundary() is not w
        assert Topology.UUID(f.ExternalBoundary()) == Topology.UUID(w)

    def test_adjacency_needs_a_shared_edge(self):
        a, b, c, d, e, far = points([(0, 0), (1, 0), (1, 1), (0, 1), (2, 0), (3, 3)])
        left = Face.ByVertices([a, b, c, d])
        right = Face.ByVertices([b, e, c])
        corner = Face.ByVertices([e, far, Vertex.ByCoordinates(3, 0, 0)])  # touches `right` at e only
        assert uuids(left.AdjacentFaces()) == uuids([right])
        assert uuids(right.AdjacentFaces()) == uuids([left])
        assert corner.AdjacentFaces() == []
        shared = Face.SharedEdges(left, right)
        assert uuids(shared) == uuids([Edge.ByStartVertexEndVertex(b, c)])
        assert Face.SharedEdges(face1=left, face2=corner) == []

    def test_faces_over_the_same_edges_are_adjacent_once(self, square):
        f = Face.ByVertices(square)
        same_wire = Face.ByWire(f.ExternalBoundary())
        flipped = f.Invert()
        assert uuids(f.AdjacentFaces()) == uuids([same_wire, flipped])
        assert sorted(uuids(Face.SharedEdges(f, f))) == sorted(uuids(f.Edges()))
        shared = uuids(Face.SharedEdges(f, flipped))
        assert len(shared) == 4 and sorted(shared) == sorted(uuids(f.Edges()))

    def test_shared_edges_come_in_the_same_order_in_every_process(self):
        # The order is the edge set's own, fixed by the inputs: another process
        # (another string hash seed) building the same faces lists them alike.
        env = dict(os.environ, PYTHONPATH=os.path.dirname(vf.__file__))
        outputs = set()
        for seed in ("0", "1"):
            env["PYTHONHASHSEED"] = seed
            done = subprocess.run([sys.executable, "-c", SHARED_ORDER_SCRIPT], env=env, capture_output=True,
                                  text=True, timeout=60)
            assert done.returncode == 0, done.stderr
            outputs.add(done.stdout)
        assert len(outputs) == 1
        positions = [int(i) for i in outputs.pop().split()]
        assert sorted(positions) == list(range(12))

    def test_box_face_neighbours(self):
        faces = box_faces()
        shell = Shell.ByFaces(faces)
        bottom = faces[0]
        neighbours = uuids(bottom.AdjacentFaces())
        assert sorted(neighbours) == sorted(uuids(faces[2:]))  # every side, not the top
        assert uuids(bottom.Shells()) == [Topology.UUID(shell)]
        assert bottom.Cells() == []

    def test_shell_listing_a_face_twice(self, square):
        f = Face.ByVertices(square)
        s = Shell.ByFaces([f, f])
        assert uuids(f.Shells()) == [Topology.UUID(s)] * 2


# Faces over random vertex lists from a small pool: adjacency must be symmetric
# and agree with the shared edges and with the edges' own face lists.
face_lists = st.lists(st.lists(st.integers(0, 7), min_size=2, max_size=6), min_size=1, max_size=8)


@settings(max_examples=150, deadline=None)
@given(face_lists)
def test_adjacency_agrees_with_shared_edges(index_lists):
    vf.clear_store()
    pool = points([(i % 3, i // 3) for i in range(8)])
    faces = [Face.ByVertices([pool[i] for i in idx]) for idx in index_lists]
    ids = uuids(faces)
    for f in faces:
        me = Topology.UUID(f)
        adjacent = uuids(f.AdjacentFaces())
        assert me not in adjacent and len(set(adjacent)) == len(adjacent)
        via_edges = {g for e in f.Edges() for g in uuids(e.Faces())} - {me}
        assert set(adjacent) == via_edges
        assert len(f.Edges()) == len(set(uuids(f.Edges())))
        for g, other in zip(faces, ids):
            shared = uuids(Face.SharedEdges(f, g))
            assert len(set(shared)) == len(shared)
            assert set(shared) == set(uuids(f.Edges())) & set(uuids(g.Edges()))
            if other != me:
                assert (other in adjacent) == bool(shared)
    vf.clear_store()

FACE_METHODS = [
    ("ByVertices", "ByVertices(vertices)", "Create a face from vertices"),
    ("ByWires", "ByWires(wires)", "Create a face from multiple wires"),
    ("ByWire", "ByWire(wire)", "Create a face from a wire (alias)"),
    ("ByExternalBoundary", "ByExternalBoundary(wire)", "Create a face from a wire"),
    ("ByExternalInternalBoundaries", "ByExternalInternalBoundaries(outer, inner)", "Create a face with holes"),
    ("AddInternalBoundaries", "AddInternalBoundaries($self, internal)", "Add internal boundaries (holes)"),
    ("Invert", "Invert($self)", "Flip/Invert the face normal"),
    ("Vertices", "Vertices($self)", "Get vertices"),
    ("Edges", "Edges($self)", "Get edges"),
    ("Wires", "Wires($self)", "Get all wires"),
    ("ExternalBoundary", "ExternalBoundary($self)", "Get the external boundary wire"),
    ("InternalBoundaries", "InternalBoundaries($self)", "Get internal boundary wires (holes)"),
    ("AdjacentFaces", "AdjacentFaces($self)", "Get adjacent faces"),
    ("SharedEdges", "SharedEdges(face1, face2)", "Get shared edges with another face"),
    ("Shells", "Shells($self)", "Get shells containing this face"),
    ("Cells", "Cells($self)", "Get cells containing this face"),
    ("Area", "Area($self, mantissa=...)", "Get the area"),
    ("Perimeter", "Perimeter($self)", "Get the perimeter"),
    ("Compactness", "Compactness($self)", "Get the compactness"),
    ("Normal", "Normal($self)", "Get the normal"),
    ("CenterOfMass", "CenterOfMass($self)", "Get the center of mass"),
    ("BoundingBox", "BoundingBox($self)", "Get the bounding box"),
    ("Angle", "Angle(face1, face2)", "Get the angle between two faces"),
    ("CompassAngle", "CompassAngle($self)", "Get the compass angle of the face normal"),
    ("PlaneEquation", "PlaneEquation($self)", "Get the plane equation coefficients"),
    ("IsPlanar", "IsPlanar($self)", "Check if the face is planar"),
    ("IsConvex", "IsConvex($self)", "Check if the face is convex"),
    ("IsManifold", "IsManifold($self)", "Check if the face is manifold"),
    ("IsCoplanar", "IsCoplanar(face1, face2, tolerance=0.0001)", "Check if two faces are coplanar"),
    ("ContainsPoint", "ContainsPoint($self, x, y, z)", "Check if a point is contained in the face"),
    ("FacingToward", "FacingToward($self, x, y, z)", "Check if the face is facing toward a point"),
    ("InteriorAngles", "InteriorAngles($self, tolerance=0.0001, mantissa=6)", "Get interior angles"),
    ("ExteriorAngles", "ExteriorAngles($self, tolerance=0.0001, mantissa=6)", "Get exterior angles"),
    ("InternalVertex", "InternalVertex($self)", "Get an internal vertex (center)"),
    ("VertexByParameters", "VertexByParameters($self, u, v)", "Get vertex by UV parameters"),
    ("NormalEdge", "NormalEdge($self, length)", "Create an edge along the face normal"),
    ("Triangulate", "Triangulate($self)", "Triangulate the face"),
    ("ScaleToArea", "ScaleToArea($self, target_area)", "Scale face to achieve target area"),
    ("ByOffsetArea", "ByOffsetArea(face, target_area, tolerance=0.01)", "Create a face with target area by offsetting"),
    ("Project", "Project($self, target, direction=None, tolerance=0.0001)", "Project face onto another face"),
]


def test_published_method_table():
    check_method_table(Face, FACE_METHODS)
    # With the thirteen profile constructors and the four dictionary methods.
    assert len([k for k in vars(Face) if not k.startswith("_")]) == 57
    with pytest.raises(TypeError, match="No constructor defined for Face"):
        Face()
