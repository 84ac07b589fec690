"""Measures far from the origin: a shape moved by a large, non-round offset
measures as it does at the origin (moved along where the result is a
position), to within the rounding of its moved coordinates: an error of a few
times offset * 2^-52 times the shape's size, and no more."""
import math

import pytest

from vornalith_fast import Cell, CellComplex, Cluster, Edge, Face, Shell, Topology, Vertex, Wire

pytestmark = pytest.mark.usefixtures("fresh")

OFFSETS = [1e4, 1e6, 1e8]
ULP = 2.0**-52
# Errors allowed, in units of offset * 2^-52 * size.
K = 8


def shift(d):
    return (d, d / 3, -d / 7)


def moved(p, d):
    return tuple(a + b for a, b in zip(p, shift(d)))


def coords(v):
    return (v.X(mantissa=None), v.Y(mantissa=None), v.Z(mantissa=None))


def unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


# A plane that no axis lies in, and the plane z = 0.05.
TILT_N = unit((0.3, -0.5, 0.8))
TILT_U = unit(cross((0.0, 0.0, 1.0), TILT_N))
TILT_V = cross(TILT_N, TILT_U)


def tilted(x, y):
    o = (0.15, -0.2, 0.35)
    return tuple(o[i] + x * TILT_U[i] + y * TILT_V[i] for i in range(3))


def flat(x, y):
    return (x, y, 0.05)


def upright(x, y):
    return (x + 0.2, 0.25, y - 0.1)


# Outlines in two dimensions, each with the plane it lies in, its holes and
# points (in the same two dimensions) that lie inside (True) or not (False).
# The rounding of a corner turns a face's normal by up to its error over the
# face's width: directions of the thin triangle are a thousand times as loose.
TURN = {"thin triangle": 1e3}
OUTLINES = {
    "rectangle": (flat, [(0, 0), (0.3, 0), (0.3, 0.7), (0, 0.7)], [],
                  [((0.15, 0.35), True), ((0.29, 0.05), True), ((0.35, 0.35), False), ((0.15, -0.01), False)]),
    "tilted rectangle": (tilted, [(0, 0), (0.3, 0), (0.3, 0.7), (0, 0.7)], [],
                         [((0.15, 0.35), True), ((0.01, 0.69), True), ((0.31, 0.35), False), ((-0.2, 0.2), False)]),
    "triangle": (tilted, [(0, 0), (0.9, 0.1), (0.35, 0.8)], [],
                 [((0.4, 0.3), True), ((0.8, 0.12), True), ((0.1, 0.6), False), ((0.5, 0.0), False)]),
    "L": (upright, [(0, 0), (0.6, 0), (0.6, 0.25), (0.25, 0.25), (0.25, 0.9), (0, 0.9)], [],
          [((0.1, 0.8), True), ((0.5, 0.1), True), ((0.4, 0.5), False), ((0.3, 0.3), False)]),
    "face with holes": (tilted, [(0, 0), (1, 0), (1, 0.8), (0, 0.8)],
                        [[(0.1, 0.1), (0.2, 0.3), (0.35, 0.1)], [(0.5, 0.4), (0.8, 0.4), (0.8, 0.6), (0.5, 0.6)]],
                        [((0.9, 0.7), True), ((0.45, 0.2), True), ((0.65, 0.5), False), ((0.2, 0.15), False)]),
    "thin triangle": (tilted, [(0, 0), (1, 0), (0.5, 1e-3)], [],
                      [((0.5, 4e-4), True), ((0.5, 2e-3), False)]),
}


def ring(plane, xy, d):
    return [Vertex.ByCoordinates(*moved(plane(x, y), d)) for x, y in xy]


def face(name, d):
    plane, outer, holes, _ = OUTLINES[name]
    return Face.ByWires([Wire.ByVertices(ring(plane, outer, d))] + [Wire.ByVertices(ring(plane, h, d)) for h in holes])


def face_points(name, d):
    """The test points of an outline, in space, and whether each is inside."""
    plane, _, _, points = OUTLINES[name]
    return [(moved(plane(x, y), d), inside) for (x, y), inside in points]


def collinear_face(d):
    return Face.ByVertices([Vertex.ByCoordinates(*moved((0.1 + 0.3 * t, 0.2 + 0.4 * t, 0.3 - 0.2 * t), d))
                            for t in (0.0, 1.0, 2.5, 1.7)])


def box(d, x=0.1):
    return Topology.Translate(Cell.Box(x, 0.2, -0.3, 0.3, 0.7, 0.45), *shift(d))


def sphere(d):
    return Topology.Translate(Cell.Sphere(0.1, -0.2, 0.3, radius=0.6), *shift(d))


def rooms(d):
    return CellComplex.ByCells([box(d), box(d, x=0.4)])


def edge(d, a=(0.1, 0.2, 0.3), b=(0.8, -0.4, 0.9)):
    return Edge.ByCoordinates(*moved(a, d), *moved(b, d))


def plane_fit(abcd, vertices):
    """The plane equation's (a, b, c), and how far its vertices miss it."""
    a, b, c, e = abcd
    miss = max(abs(a * x + b * y + c * z + e) for x, y, z in (coords(v) for v in vertices))
    return (a, b, c, miss)


def line_fit(e):
    a, b, c = e.Equation2D()
    miss = max(abs(a * x + b * y + c) for x, y, _ in (coords(v) for v in e.Vertices()))
    return (a, b, miss)


def cell_points(name, d):
    # No ray from these (along +x) passes through an edge or a corner.
    inside = {"box": [(0.25, 0.55, -0.1), (0.39, 0.21, 0.14)], "sphere": [(0.13, -0.17, 0.34), (0.5, -0.05, 0.42)]}
    outside = {"box": [(0.45, 0.55, -0.1), (0.25, 0.55, 0.2)], "sphere": [(0.6, 0.3, 0.33), (-0.6, -0.15, 0.33)]}
    return [moved(p, d) for p in inside[name] + outside[name]]


CELLS = {"box": box, "sphere": sphere}

# Each case: make(d) -> value, how the value at offset d compares with the one
# at the origin, and the size its allowance scales with. "same": equal;
# "scalar", "vector": within the allowance; "point": within it of the origin's
# value moved by the offset; "fit": a vector whose last entry (how far points
# miss a plane or line) stays within it.
CASES = []


def case(name, make, kind, size=1.0):
    CASES.append(pytest.param(make, kind, size, id=name))


def contains(g, d, name):
    return [g.ContainsPoint(*p) == inside for p, inside in face_points(name, d)]


def facing(g, d, name):
    return [g.FacingToward(*moved(p, d)) for p in [(1, 2, 3), (-1, 2, -3), (0, 0, 0)]]


def wire_measures(g, d, name):
    w = g.ExternalBoundary()
    return (w.Area(), w.Length())


# Face measures: (label, measure(face, d, outline name), kind, size), where a
# size of "turn" or "degrees" follows how far rounding can turn the normal.
FACE_MEASURES = [
    ("Area", lambda g, d, name: g.Area(mantissa=None), "scalar", 1),
    ("Perimeter", lambda g, d, name: g.Perimeter(), "scalar", 1),
    ("Compactness", lambda g, d, name: g.Compactness(), "scalar", 1),
    ("Normal", lambda g, d, name: g.Normal(), "vector", "turn"),
    ("CenterOfMass", lambda g, d, name: g.CenterOfMass(), "point", 1),
    ("BoundingBox", lambda g, d, name: g.BoundingBox(), "point", 1),
    ("PlaneEquation", lambda g, d, name: plane_fit(g.PlaneEquation(), g.Vertices()), "fit", "turn"),
    ("IsPlanar, IsConvex", lambda g, d, name: (g.IsPlanar(), g.IsConvex()), "same", 1),
    ("ContainsPoint", contains, "same", 1),
    ("FacingToward", facing, "same", 1),
    ("InteriorAngles", lambda g, d, name: g.InteriorAngles(), "vector", "degrees"),
    ("CompassAngle, Angle", lambda g, d, name: (g.CompassAngle(), Face.Angle(g, face("L", d))), "vector", "degrees"),
    ("IsCoplanar", lambda g, d, name: (Face.IsCoplanar(g, g), Face.IsCoplanar(g, face("L", d))), "same", 1),
    ("InternalVertex", lambda g, d, name: coords(g.InternalVertex()), "point", 1),
    ("VertexByParameters", lambda g, d, name: coords(g.VertexByParameters(0.25, 0.6)), "point", "turn"),
    ("ScaleToArea", lambda g, d, name: g.ScaleToArea(0.05).Area(mantissa=None), "scalar", 1),
    ("NormalEdge", lambda g, d, name: [coords(v) for v in g.NormalEdge(0.5).Vertices()], "point", "turn"),
    ("Wire.Area, Wire.Length", wire_measures, "vector", 1),
    ("Wire.Normal", lambda g, d, name: g.ExternalBoundary().Normal(), "vector", "turn"),
    ("Wire.CenterOfMass", lambda g, d, name: g.ExternalBoundary().CenterOfMass(), "point", 1),
    ("Wire.IsPlanar", lambda g, d, name: g.ExternalBoundary().IsPlanar(), "same", 1),
    ("Topology.Centroid", lambda g, d, name: coords(Topology.Centroid(g)), "point", 1),
]

for name in OUTLINES:
    turn = TURN.get(name, 1.0)
    for label, measure, kind, size in FACE_MEASURES:
        size = {"turn": turn, "degrees": 60 * turn}.get(size, size)
        case(f"{name}: {label}", lambda d, name=name, measure=measure: measure(face(name, d), d, name), kind, size)


def collinear_measures(d):
    g = collinear_face(d)
    return (g.Normal(), g.Area(mantissa=None), g.IsPlanar(), g.IsConvex(), g.PlaneEquation(),
            g.ContainsPoint(*moved((0.4, 0.6, 0.1), d)))


case("collinear face: no normal, no area, no point", collinear_measures, "same")


def centres(topology):
    return [coords(f(topology)) for f in (Topology.CenterOfMass, Topology.Centroid)]


def shell_measures(c):
    sh = Topology.Shells(c)[0]
    return (sh.Area(), sh.Volume())


CELL_MEASURES = [
    ("Volume", lambda c, d, name: c.Volume(mantissa=None), "scalar"),
    ("Area", lambda c, d, name: c.Area(mantissa=None), "scalar"),
    ("Compactness", lambda c, d, name: c.Compactness(), "scalar"),
    ("CenterOfMass", lambda c, d, name: c.CenterOfMass(), "point"),
    ("Topology.CenterOfMass, Centroid", lambda c, d, name: centres(c), "point"),
    ("ContainsPoint", lambda c, d, name: [c.ContainsPoint(*p) for p in cell_points(name, d)], "same"),
    ("Shell.Area, Shell.Volume", lambda c, d, name: shell_measures(c), "vector"),
]

for name, make in CELLS.items():
    for label, measure, kind in CELL_MEASURES:
        case(f"{name}: {label}", lambda d, make=make, name=name, measure=measure: measure(make(d), d, name), kind)

case("two rooms: CellComplex.Area", lambda d: rooms(d).Area(mantissa=None), "scalar")
case("two rooms: CellComplex.Volume", lambda d: rooms(d).Volume(mantissa=None), "scalar")
case("two rooms: Topology.CenterOfMass, Centroid", lambda d: centres(rooms(d)), "point")


def cluster_measures(d):
    c = Cluster.ByFaces([face("triangle", d), face("L", d)])
    return (c.CenterOfMass(),) + tuple(c.BoundingBox())


case("cluster: CenterOfMass, BoundingBox", cluster_measures, "point")


def edge_distances(d):
    e, p = edge(d), list(moved((0.5, 0.5, 0.5), d))
    return (e.Length(), e.ClosestParameter(p), e.DistanceToPoint(p))


def edge_points(d):
    e = edge(d)
    return (e.Midpoint(), e.ClosestPoint(list(moved((0.5, 0.5, 0.5), d))))


def edge_tests(d):
    return (Edge.IsCollinear(edge(d), edge(d, (0.8, -0.4, 0.9), (1.5, -1.0, 1.5))),
            Edge.IsCollinear(edge(d), edge(d, (0.2, 0.2, 0.3), (0.9, -0.4, 0.9))),
            Edge.IsCoplanar(edge(d), edge(d, (0.8, -0.4, 0.9), (0.1, 0.9, 0.1))))


case("edge: Length, ClosestParameter, DistanceToPoint", edge_distances, "vector")
case("edge: Direction", lambda d: edge(d).Direction(), "vector")
case("edge: Midpoint, ClosestPoint", edge_points, "point")
case("edge: Equation2D", lambda d: line_fit(edge(d)), "fit")
case("edge: Intersect2D", lambda d: Edge.Intersect2D(edge(d), edge(d, (0.1, -0.6, 0.0), (0.7, 0.5, 0.2))), "point")
case("edge: IsCollinear, IsCoplanar", edge_tests, "same")


def flatten(value):
    """Numbers of nested tuples and lists, in order."""
    if isinstance(value, (tuple, list)):
        return [x for item in value for x in flatten(item)]
    return [value]


def shape_of(value):
    """The nesting of a value, with None and booleans kept as they are."""
    if isinstance(value, (tuple, list)):
        return [shape_of(item) for item in value]
    return value if value is None or isinstance(value, bool) else float


@pytest.mark.parametrize("d", OFFSETS, ids=["1e4", "1e6", "1e8"])
@pytest.mark.parametrize("measure, kind, size", CASES)
def test_far_from_the_origin_as_at_the_origin(measure, kind, size, d):
    at_origin, far = measure(0.0), measure(d)
    if kind == "same":
        assert far == at_origin
        return
    assert shape_of(far) == shape_of(at_origin)
    allowed = K * d * ULP * size
    got, want = flatten(far), flatten(at_origin)
    if kind == "point":
        want = [w + shift(d)[i % 3] for i, w in enumerate(want)]
    if kind == "fit":
        assert abs(got[-1]) <= allowed and abs(want[-1]) <= K * ULP
        got, want = got[:-1], want[:-1]
    worst = max((abs(g - w) for g, w in zip(got, want)), default=0.0)
    assert worst <= allowed, (got, want, worst / (d * ULP))
