"""Random solids of every kind, Booleans that reuse their own results, and the
checks of each result: shared by the reuse test and its long sweep
(scripts/boolean_reuse_sweep.py).

Every result is held against manifold3d on the same triangles, against the
same expression on the fresh pair, and, when it is closed, its exported mesh
welded by position must use every edge exactly twice, once each way.
"""
import math
import random
from collections import Counter

import numpy as np

from vornalith_fast import Cell, Face, Mesh, Shell, Topology, Vertex

UNRESOLVABLE = "Boolean operation: the inputs cannot be resolved at this distance from the origin"
EMPTY = {"No intersection - cells do not overlap", "No intersection",
         "Boolean operation resulted in empty geometry"}

KINDS = ["box", "sphere", "cylinder", "cone", "torus", "prism-convex", "prism-concave", "roof-hip", "roof-gable"]

# Each pattern: its first operation on the pair, its second on that result
# ("r") and one operand, and the same set on the fresh pair (an operation,
# or an operand by itself).
PATTERNS = {
    "(A+B)-B": (("Union", "a", "b"), ("Difference", "r", "b"), ("Difference", "a", "b")),
    "(A+B)-A": (("Union", "a", "b"), ("Difference", "r", "a"), ("Difference", "b", "a")),
    "(A-B)+B": (("Difference", "a", "b"), ("Union", "r", "b"), ("Union", "a", "b")),
    "(A*B)+A": (("Intersection", "a", "b"), ("Union", "r", "a"), (None, "a")),
    "A-(A*B)": (("Intersection", "a", "b"), ("Difference", "a", "r"), ("Difference", "a", "b")),
    "(A+B)*B": (("Union", "a", "b"), ("Intersection", "r", "b"), (None, "b")),
    "(A+B)+A": (("Union", "a", "b"), ("Union", "r", "a"), ("Union", "a", "b")),
    "(A-B)-B": (("Difference", "a", "b"), ("Difference", "r", "b"), ("Difference", "a", "b")),
}

OFFSETS = [0.0, 1e4, 1e7, 1e9]


def place(offset):
    """Where a case at this offset sits: off every axis, so no coordinate is small."""
    return (offset, -offset / 2, offset / 4)


def polygon(rng, centre, concave):
    """Corners of a polygon about `centre` in its z-plane, counter-clockwise
    seen from +z: convex on a circle, or concave with every other corner drawn in."""
    n = rng.randrange(5, 9) if concave else rng.randrange(3, 9)
    # Each corner in its own wedge of the circle, so the outline never crosses itself.
    angles = [2 * math.pi * (k + rng.uniform(0.15, 0.85)) / n for k in range(n)]
    r = rng.uniform(0.3, 0.6)
    out = []
    for k, t in enumerate(angles):
        radius = r * (rng.uniform(0.35, 0.6) if concave and k % 2 else rng.uniform(0.85, 1.0))
        out.append((centre[0] + radius * math.cos(t), centre[1] + radius * math.sin(t), centre[2]))
    return out


def face_of(corners):
    return Face.ByVertices([Vertex.ByCoordinates(*p) for p in corners])


def solid(rng, kind, at):
    """A solid of the kind near `at`, about unit size, turned about a random
    axis through its centre three times in four."""
    cx, cy, cz = (c + rng.uniform(-0.4, 0.4) for c in at)
    if kind == "box":
        w, l, h = (rng.uniform(0.3, 1.0) for _ in range(3))
        cell = Cell.Box(cx - w / 2, cy - l / 2, cz - h / 2, w, l, h)
    elif kind == "sphere":
        cell = Cell.Sphere(cx, cy, cz, rng.uniform(0.25, 0.6), rng.randrange(6, 17), rng.randrange(4, 9))
    elif kind == "cylinder":
        h = rng.uniform(0.3, 1.0)
        cell = Cell.Cylinder(cx, cy, cz - h / 2, rng.uniform(0.2, 0.5), h, rng.randrange(3, 21))
    elif kind == "cone":
        h = rng.uniform(0.3, 1.0)
        cell = Cell.Cone(cx, cy, cz - h / 2, rng.uniform(0.2, 0.5), h, rng.randrange(3, 21))
    elif kind == "torus":
        major = rng.uniform(0.3, 0.5)
        cell = Cell.Torus(cx, cy, cz, major, major * rng.uniform(0.2, 0.5), rng.randrange(6, 17), rng.randrange(4, 9))
    elif kind in ("prism-convex", "prism-concave"):
        h = rng.uniform(0.3, 1.0)
        cell = Cell.Prism(face_of(polygon(rng, (cx, cy, cz - h / 2), kind == "prism-concave")), h)
    else:
        # A gable roof's faces are planar over a rectangle only.
        base = polygon(rng, (cx, cy, cz - 0.3), False) if kind == "roof-hip" and rng.random() < 0.5 else None
        if base is None:
            w, l = rng.uniform(0.4, 1.0), rng.uniform(0.4, 1.0)
            x, y, z = cx - w / 2, cy - l / 2, cz - 0.3
            base = [(x, y, z), (x + w, y, z), (x + w, y + l, z), (x, y + l, z)]
        cell = Cell.Roof(face_of(base), rng.uniform(0.3, 0.8), "hip" if kind == "roof-hip" else "gable")
    if rng.random() < 0.75:
        axis = [rng.uniform(-1, 1) for _ in range(3)]
        cell = Topology.Rotate(cell, Vertex.ByCoordinates(cx, cy, cz), axis, rng.uniform(0, 180))
    return cell


def volume(cell):
    return cell.Volume(mantissa=None)


def all_closed(cell):
    return all(Shell.IsClosed(s) for s in Topology.Shells(cell))


def obj_triangles(cell):
    """The outer shell's mesh (Mesh.ByCell) as OBJ text read back: (points, triangles)."""
    points, triangles = [], []
    for line in Mesh.ByCell(cell).ToOBJ().splitlines():
        word, *rest = line.split()
        if word == "v":
            points.append([float(x) for x in rest])
        elif word == "f":
            triangles.append([int(c.split("/")[0]) - 1 for c in rest])
    return np.array(points, dtype=np.float64).reshape(-1, 3), np.array(triangles, dtype=np.int64).reshape(-1, 3)


def welded(cell, centre, cavities=False):
    """The outer shell's mesh, moved by -centre and welded by exact position:
    (points, triangles); with `cavities`, each inner shell's mesh follows,
    turned inside out."""
    meshes = [obj_triangles(cell)]
    if cavities:
        for shell in Topology.Shells(cell)[1:]:
            points, triangles = obj_triangles(Cell.ByShell(shell))
            meshes.append((points, triangles[:, ::-1]))
    points = np.concatenate([p for p, _ in meshes])
    starts = np.cumsum([0] + [len(p) for p, _ in meshes])
    triangles = np.concatenate([t + start for (_, t), start in zip(meshes, starts)])
    unique, index = np.unique(points, axis=0, return_inverse=True)
    return unique - np.array(centre), index.reshape(-1)[triangles]


def mesh_volume(points, triangles):
    """The signed volume a mesh of outward triangles encloses."""
    a, b, c = (points[triangles[:, k]] for k in range(3))
    return float(np.einsum("ij,ij->i", a, np.cross(b, c)).sum() / 6.0)


def watertight(triangles, touching=False):
    """Every edge used by exactly two triangles, once each way; with
    `touching` (a solid that meets itself along edges), by an even number,
    as many each way."""
    if len(triangles) == 0:
        return False
    directed = np.concatenate([triangles[:, [0, 1]], triangles[:, [1, 2]], triangles[:, [2, 0]]])
    if touching:
        pairs, counts = np.unique(np.sort(directed, axis=1), axis=0, return_counts=True)
        ahead, ahead_counts = np.unique(directed[directed[:, 0] < directed[:, 1]], axis=0, return_counts=True)
        half = dict(zip(map(tuple, ahead), ahead_counts))
        return bool(all(2 * half.get(tuple(p), 0) == c for p, c in zip(pairs, counts)))
    _, directed_counts = np.unique(directed, axis=0, return_counts=True)
    _, counts = np.unique(np.sort(directed, axis=1), axis=0, return_counts=True)
    return bool((counts == 2).all() and (directed_counts == 1).all())


def meets_itself(cell):
    """Whether two of the cell's vertex records stand at one place."""
    points = [tuple(v.Coordinates(mantissa=None)) for v in cell.Vertices()]
    return len(set(points)) < len(points)


def touches_itself(solid):
    """Whether the oracle's own result meets itself (along an edge or at a
    corner): two of its vertices stand at one place, to within what its own
    rounding moves them. Then no mesh of it welded by position uses every
    edge exactly twice."""
    points = np.asarray(solid.to_mesh().vert_properties, dtype=np.float64)[:, :3]
    return len(np.unique(np.round(points / 1e-7), axis=0)) < len(points)


class Oracle:
    """manifold3d solids of cells, on the triangles the cells export."""

    def __init__(self, manifold3d, centre):
        self.m = manifold3d
        self.centre = centre

    def solid(self, cell):
        """The cell's manifold, or None where the oracle cannot read its mesh."""
        points, triangles = welded(cell, self.centre, cavities=True)
        try:
            return self.m.Manifold(self.m.Mesh64(vert_properties=points, tri_verts=triangles.astype(np.uint64)))
        except self.m.ManifoldError:
            return None

    def sound(self, solid):
        return solid is not None and solid.status() == self.m.Error.NoError


def attempt(method, a, b):
    """("ok", cell) or (the failure's kind, its text)."""
    try:
        return "ok", getattr(Topology, method)(a, b)
    except ValueError as err:
        text = str(err)
        return ("refused" if text == UNRESOLVABLE else "empty" if text in EMPTY else "error"), text


def manifold_of(method, x, y):
    return x + y if method == "Union" else x ^ y if method == "Intersection" else x - y


def slack_of(offset, *cells):
    """How far a right volume may stray: the rounding of the operands' volumes,
    and the steps of the coordinates at this offset over their surfaces."""
    size = max(volume(c) for c in cells)
    area = sum(c.Area(mantissa=None) for c in cells)
    return 1e-9 * size + 64 * math.ulp(offset) * area


def ring_key(face):
    """A face's corners as positions, from its least one on: faces walking the
    same positions the same way round have the same key."""
    ring = [tuple(v.Coordinates(mantissa=None)) for v in Topology.Vertices(face)]
    k = ring.index(min(ring))
    return tuple(ring[k:] + ring[:k])


def axis_aligned_box(cell):
    faces = cell.Faces()
    return len(faces) == 6 and all(max(abs(x) for x in f.Normal()) > 1 - 1e-10 for f in faces)


def remade_faces(result, operands):
    """Faces of the result that walk the very corners of an operand's face the
    same way round, but are not that face's record. (Two axis-aligned boxes
    whose result is a box give a new box.)"""
    if all(axis_aligned_box(c) for c in operands):
        return []
    own = {}
    for cell in operands:
        for f in cell.Faces():
            own.setdefault(ring_key(f), set()).add(Topology.UUID(f))
    return [f for f in result.Faces() if ring_key(f) in own and Topology.UUID(f) not in own[ring_key(f)]]


def judge(result, expected, slack, centre, check_mesh=True, operands=(), truth=None):
    """The kind of a result cell: open, wrong, leaky (closed and right, its
    mesh not watertight), remade (a face of an operand kept whole comes back
    as a new record) or ok. `truth`, the oracle's result, tells whether the
    right answer meets itself along an edge."""
    if not all_closed(result):
        return "open"
    if abs(volume(result) - expected) > slack:
        return "wrong"
    if check_mesh:
        _, triangles = welded(result, centre)
        # Where the answer meets itself along an edge (the oracle's, or ours
        # through two vertex records at one place) four triangles meet there.
        touching = (truth is not None and touches_itself(truth)) or meets_itself(result)
        if not watertight(triangles) and not (touching and watertight(triangles, touching=True)):
            return "leaky"
        # The cell's volume is that of its own mesh.
        points, triangles = welded(result, centre, cavities=True)
        if abs(mesh_volume(points, triangles) - volume(result)) > slack:
            return "wrong"
    if operands and remade_faces(result, operands):
        return "remade"
    return "ok"


def reuse_case(manifold3d, pattern, kinds, seed, offset):
    """One case of a pattern: (outcome, detail) of its second operation.
    Outcomes: ok, open, wrong, leaky, refused, error, unlike-fresh (right by
    manifold3d, not what the fresh pair gives), and for cases whose second
    operation never ran: skip (the oracle cannot read the operands, or the
    first operation is rightly empty), first-open, first-wrong, first-refused."""
    rng = random.Random(seed)
    centre = place(offset)
    a, b = solid(rng, kinds[0], centre), solid(rng, kinds[1], centre)
    oracle = Oracle(manifold3d, centre)
    ma, mb = oracle.solid(a), oracle.solid(b)
    if not (oracle.sound(ma) and oracle.sound(mb) and all_closed(a) and all_closed(b)):
        return "skip", "operands"
    slack = slack_of(offset, a, b)
    (m1, x1, y1), (m2, x2, y2), fresh = PATTERNS[pattern]
    ours_of = {"a": a, "b": b}
    theirs = {"a": ma, "b": mb}
    theirs["r"] = manifold_of(m1, theirs[x1], theirs[y1])
    kind, r = attempt(m1, ours_of[x1], ours_of[y1])
    if kind == "empty":
        return ("skip", "first empty") if theirs["r"].volume() <= slack else ("first-wrong", f"empty: {r}")
    if kind != "ok":
        return "first-" + kind, r
    first = judge(r, theirs["r"].volume(), slack, centre, check_mesh=False)
    if first != "ok":
        return "first-" + first, f"{volume(r):.10g} want {theirs['r'].volume():.10g}"
    ours_of["r"] = r
    truth = manifold_of(m2, theirs[x2], theirs[y2])
    expected = truth.volume()
    kind, result = attempt(m2, ours_of[x2], ours_of[y2])
    if kind == "empty":
        return ("ok" if expected <= slack else "wrong"), f"empty, want {expected:.10g}"
    if kind != "ok":
        return kind, result
    outcome = judge(result, expected, slack, centre, operands=(ours_of[x2], ours_of[y2]), truth=truth)
    detail = f"{volume(result):.10g} want {expected:.10g}"
    if outcome == "ok":
        # The same set on the fresh pair, where ours answers it.
        same = ours_of[fresh[1]] if fresh[0] is None else attempt(fresh[0], ours_of[fresh[1]], ours_of[fresh[2]])[1]
        if not isinstance(same, str) and all_closed(same) and abs(volume(same) - volume(result)) > 2 * slack:
            return "unlike-fresh", f"{detail}, fresh {volume(same):.10g}"
    return outcome, detail


def grid_box(at, lo, hi):
    return Cell.Box(at[0] + lo[0], at[1] + lo[1], at[2] + lo[2], *(h - low for low, h in zip(lo, hi)))


def touching_solids(seed):
    """New solids of a chain whose solids meet along edges, at corners and on
    faces: boxes with corners on a grid of step 0.5, a third of them with a
    cavity a grid step inside, all turned alike (about the same axis through
    the same point by the same angle, so what touches stays touching)."""
    turn = random.Random(seed)
    axis, angle = [turn.uniform(-1, 1) for _ in range(3)], turn.uniform(0, 180) if turn.random() < 0.75 else 0.0

    def make(rng, at):
        lo = [0.5 * rng.randrange(-2, 1) for _ in range(3)]
        hollow = rng.random() < 0.35
        hi = [x + 0.5 * rng.randrange(3 if hollow else 1, 5 if hollow else 3) for x in lo]
        cell = grid_box(at, lo, hi)
        if hollow:
            inner_lo = [x + 0.5 for x in lo]
            inner_hi = [x + 0.5 * rng.randrange(1, round((h - x) / 0.5)) for x, h in zip(inner_lo, hi)]
            cell = Topology.Difference(cell, grid_box(at, inner_lo, inner_hi))
        if angle:
            cell = Topology.Rotate(cell, Vertex.ByCoordinates(*at), axis, angle)
        return cell

    return make


def chain_steps(manifold3d, seed, offset, steps=60, kinds=KINDS, new_solid=None):
    """A chain of Booleans whose operands are earlier results, their operands
    or new solids (`new_solid(rng, at)`, by default a solid of a random kind);
    yields (step, text, outcome, detail) per step."""
    rng = random.Random(seed)
    at = place(offset)
    oracle = Oracle(manifold3d, at)
    if new_solid is None:
        def new_solid(rng, at):
            return solid(rng, rng.choice(kinds), at)
    pool = [new_solid(rng, at)]
    made_of = {}  # id of a result -> its operands
    current = pool[0]
    for step in range(steps):
        roll = rng.random()
        if roll < 0.4:
            other = new_solid(rng, at)
        elif roll < 0.75 and Topology.UUID(current) in made_of:
            other = rng.choice(made_of[Topology.UUID(current)])
        else:
            other = rng.choice(pool)
        method = rng.choice(["Union", "Union", "Difference", "Intersection"])
        a, b = (current, other) if rng.random() < 0.7 else (other, current)
        text = f"{method}"
        ma, mb = oracle.solid(a), oracle.solid(b)
        if not (oracle.sound(ma) and oracle.sound(mb)):
            yield step, text, "skip", "operands"
            current = rng.choice(pool)
            continue
        truth = manifold_of(method, ma, mb)
        expected = truth.volume()
        slack = slack_of(offset, a, b)
        kind, value = attempt(method, a, b)
        if kind == "empty":
            yield step, text, ("ok" if expected <= slack else "wrong"), f"empty, want {expected:.6g}"
            continue
        if kind != "ok":
            yield step, text, kind, value
            continue
        outcome = judge(value, expected, slack, at, operands=(a, b), truth=truth)
        yield step, text, outcome, f"{volume(value):.10g} want {expected:.10g}"
        if outcome == "ok":
            made_of[Topology.UUID(value)] = [a, b]
            pool.append(value)
            current = value


def tally(outcomes):
    return Counter(outcomes)


def kinds_of(seed):
    """The kinds of a case's pair, every pair of kinds in turn."""
    return KINDS[seed % len(KINDS)], KINDS[(seed // len(KINDS)) % len(KINDS)]
