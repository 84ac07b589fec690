"""Booleans of a result with one of its own operands, which share boundary
with it: undoing a union, subtracting an intersection, cutting again with the
same cutter. Near the origin every such result is closed and right; far from
it, right or refused, never wrong; and the mesh of every closed result is
watertight.

Seeded; VF_REUSE_CASES=N runs N pairs per pattern and offset and
VF_REUSE_CHAINS=N chains per offset (scripts/boolean_reuse_sweep.py runs
thousands and prints the table).
"""
import os

import pytest

import reuse_cases as rc
from vornalith_fast import Cell, Face, Shell, Topology, Vertex

manifold3d = pytest.importorskip("manifold3d")

CASES = int(os.environ.get("VF_REUSE_CASES", "50"))
CHAINS = int(os.environ.get("VF_REUSE_CHAINS", "2"))
NEAR = {0.0, 1e4}
# Far out a result may be refused; anything else that is not right fails.
BAD = {"open", "wrong", "leaky", "error", "unlike-fresh", "first-open", "first-wrong", "first-error"}


def test_a_face_kept_whole_is_the_callers_record(fresh):
    # A turned cylinder and box: the union's face cut by the box is concave,
    # held as several polygons, and comes through the difference with the box
    # whole. It is the union's own face, with its dictionary.
    rng = rc.random.Random(2)
    a, b = rc.solid(rng, "cylinder", (0, 0, 0)), rc.solid(rng, "box", (0, 0, 0))
    u = Topology.Union(a, b)
    assert max(len(f.Vertices()) for f in u.Faces()) > 8
    for f in u.Faces():
        f.SetDictionaryValue("tag", Topology.UUID(f))
    r = Topology.Difference(u, b)
    assert closed(r) and volume(r) == pytest.approx(volume(Topology.Difference(a, b)), rel=1e-12)
    assert rc.remade_faces(r, (u, b)) == []
    kept = [f for f in r.Faces() if f.GetDictionaryValue("tag") == Topology.UUID(f)]
    assert max(len(f.Vertices()) for f in kept) > 8


def l_prism():
    """A prism over an L: its base is concave, read as several polygons."""
    corners = [(1, 1, 0), (3, 1, 0), (3, 2, 0), (2, 2, 0), (2, 3, 0), (1, 3, 0)]
    return Cell.Prism(Face.ByVertices([Vertex.ByCoordinates(*p) for p in corners]), 2)


# A cone or prism standing on the box's floor: their bases share the floor's
# plane and facing, and the intersection keeps one copy of that region. The
# result is the solid itself, every face of it the caller's record, whichever
# copy the operation kept.
@pytest.mark.parametrize("make", [
    lambda: Cell.Cone(2, 2, 0, 1, 2, 9),
    lambda: Cell.Cylinder(2, 2, 0, 1, 2, 7),
    lambda: Topology.Rotate(Cell.Cone(2, 2, 0, 1, 2, 9), Vertex.ByCoordinates(2, 2, 0), [0, 0, 1], 17),
    l_prism,
    lambda: Topology.Rotate(l_prism(), Vertex.ByCoordinates(2, 2, 0), [0, 0, 1], 17),
], ids=["cone", "cylinder", "turned-cone", "l-prism", "turned-l-prism"])
@pytest.mark.parametrize("solid_first", [True, False])
def test_a_solid_on_a_face_of_a_cell_comes_back_itself(fresh, make, solid_first):
    a, box = make(), Cell.Box(0, 0, 0, 4, 4, 4)
    r = Topology.Intersection(a, box) if solid_first else Topology.Intersection(box, a)
    assert closed(r) and volume(r) == pytest.approx(volume(a), rel=1e-12)
    assert {Topology.UUID(f) for f in r.Faces()} == {Topology.UUID(f) for f in a.Faces()}


# Pairs of the random table that once failed: (pattern, seed, offset).
@pytest.mark.parametrize("pattern, seed, offset", [
    ("(A+B)-B", 690, 1e4),   # a concave prism and a torus: open, volume 0
    ("A-(A*B)", 690, 1e4),   # the same pair: its mesh not watertight
    ("(A+B)+A", 310, 1e9),   # a torus and a hip roof: a face of no area, walked out and back along its edges
    ("(A+B)-B", 284, 1e10),  # a prism and a torus: the same
])
def test_reuse_pairs_that_failed(fresh, pattern, seed, offset):
    outcome, detail = rc.reuse_case(manifold3d, pattern, rc.kinds_of(seed), seed, offset)
    assert outcome == "ok", detail


# Far pairs whose results came back closed and right while their meshes,
# welded by position, were not watertight: right and watertight, or refused.
@pytest.mark.parametrize("pattern, seed, offset", [
    ("(A-B)+B", 112, 1e10),  # a torus and a cone
    ("(A+B)-A", 243, 1e11),  # two boxes
    ("(A+B)-B", 33, 1e11),   # a concave prism and a cone
    ("(A-B)+B", 199, 1e11),  # a sphere and a torus
])
def test_far_pairs_whose_meshes_leaked(fresh, pattern, seed, offset):
    outcome, detail = rc.reuse_case(manifold3d, pattern, rc.kinds_of(seed), seed, offset)
    assert outcome in ("ok", "refused"), detail


# Chains that once failed, up to the step after: (seed, offset, steps, of
# grid boxes touching along edges).
@pytest.mark.parametrize("seed, offset, steps, touching", [
    # Step 41 intersects two cells with cavities, a cavity's corner meeting the
    # other cell's boundary: the result's cavity meets its outer surface along
    # edges (four faces there), and came back open.
    (7001, 0.0, 43, False),
    # Step 35 left two slivers back to back, which every later step refused.
    (10, 1e7, 40, False),
    # A union far out that meets itself along an edge, which was refused.
    (2, 1e7, 17, True),
    (4, 1e9, 6, True),
])
def test_chains_that_failed(fresh, seed, offset, steps, touching):
    new_solid = rc.touching_solids(seed) if touching else None
    failures = [f"step {step} {text}: {outcome} {detail}"
                for step, text, outcome, detail in rc.chain_steps(manifold3d, seed, offset, steps, new_solid=new_solid)
                if outcome not in ("ok", "skip", "remade")]
    assert not failures, failures


# Grid boxes, some hollow, meeting along edges, at corners and on faces: results
# that meet themselves along an edge (a cavity or a notch touching another, or
# the outer surface), fed back in.
@pytest.mark.parametrize("offset", rc.OFFSETS)
def test_chains_of_solids_touching_along_edges(fresh, offset):
    failures = []
    for seed in range(CHAINS):
        fresh.clear_store()
        for step, text, outcome, detail in rc.chain_steps(manifold3d, seed, offset, 30,
                                                          new_solid=rc.touching_solids(seed)):
            if outcome in BAD or (offset in NEAR and outcome not in ("ok", "skip", "remade")):
                failures.append(f"chain {seed} step {step} {text}: {outcome} {detail}")
    assert not failures, failures


def volume(cell):
    return cell.Volume(mantissa=None)


def closed(cell):
    return all(Shell.IsClosed(s) for s in Topology.Shells(cell))


def test_a_union_undone_by_its_second_operand(fresh):
    a = Cell.Cone(0, 0, 0, 1, 1, 6)
    b = Cell.Box(-0.3, -0.6, -0.5, 2, 1, 1)
    want = volume(Topology.Difference(a, b))
    assert want == pytest.approx(0.4250162575442278, rel=1e-12)
    r = Topology.Difference(Topology.Union(a, b), b)
    assert closed(r) and volume(r) == pytest.approx(want, rel=1e-12)
    # A fresh copy of the box is the same set.
    r = Topology.Difference(Topology.Union(a, b), Cell.Box(-0.3, -0.6, -0.5, 2, 1, 1))
    assert closed(r) and volume(r) == pytest.approx(want, rel=1e-12)


# Boxes meeting only along an edge or at a corner, and their union used again
# with the second box: the meeting plane holds faces of both facings. Far out
# too, where the union, which meets itself there, must be answered and its
# mesh welded by position walk every edge as often each way.
@pytest.mark.parametrize("at", [(1, 0, 1), (1, 1, 1), (0, 1, 1), (1, 1, 0)],
                         ids=["edge-xz", "corner", "edge-yz", "edge-xy"])
@pytest.mark.parametrize("method, order, want", [
    ("Union", "ub", 2.0), ("Difference", "ub", 1.0), ("Intersection", "bu", 1.0),
    ("Difference", "ua", 1.0), ("Union", "bu", 2.0), ("Intersection", "ua", 1.0),
])
@pytest.mark.parametrize("offset", [0.0, 1e7, 1e9])
def test_boxes_meeting_at_an_edge_and_the_second_again(fresh, at, method, order, want, offset):
    a, b = Cell.Box(offset, offset, offset, 1, 1, 1), Cell.Box(*(offset + x for x in at), 1, 1, 1)
    u = Topology.Union(a, b)
    assert closed(u) and volume(u) == pytest.approx(2.0, abs=1e-12 + 1e-15 * offset)
    _, triangles = rc.welded(u, (offset,) * 3)
    assert rc.watertight(triangles, touching=True)
    cells = {"u": u, "a": a, "b": b}
    r = getattr(Topology, method)(cells[order[0]], cells[order[1]])
    assert closed(r) and volume(r) == pytest.approx(want, abs=1e-12 + 1e-15 * offset)


@pytest.mark.parametrize("offset", rc.OFFSETS)
@pytest.mark.parametrize("pattern", list(rc.PATTERNS))
def test_reuse_patterns_over_random_pairs(fresh, pattern, offset):
    failures, refused = [], 0
    for seed in range(CASES):
        fresh.clear_store()
        kinds = rc.kinds_of(seed)
        outcome, detail = rc.reuse_case(manifold3d, pattern, kinds, seed, offset)
        refused += outcome in ("refused", "first-refused")
        if outcome in BAD or (offset in NEAR and outcome not in ("ok", "skip")):
            failures.append(f"seed {seed} {kinds[0]}/{kinds[1]}: {outcome} {detail}")
    assert not failures, failures
    # Refusals are for the far offsets, and rare there.
    assert refused <= max(1, CASES // 20)


# A face that came through whole but was cut on the way and joined again is
# not yet given back as the caller's record along a chain ("remade").
@pytest.mark.parametrize("offset", rc.OFFSETS)
def test_chains_reusing_results_as_either_operand(fresh, offset):
    failures = []
    for seed in range(CHAINS):
        fresh.clear_store()
        for step, text, outcome, detail in rc.chain_steps(manifold3d, seed, offset):
            if outcome in BAD or (offset in NEAR and outcome not in ("ok", "skip", "remade")):
                failures.append(f"chain {seed} step {step} {text}: {outcome} {detail}")
    assert not failures, failures
