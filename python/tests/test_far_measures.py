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

# (id, make(d) -> value, how the value at d compares with the one at the
# origin, size): "same" equal, "scalar" and "vector" within the allowance,
# "point" within it of the origin value moved by the offset, "fit" a vector
# whose last entry (a distance from a plane or line) stays within it.
CASES = []


def case(name, measure, kind, size=1.0):
    CASES.append(pytest.param(measure, kind, size, id=name))


for name in OUTLINES:
    f = lambda d, name=name: face(name, d)
    turn = TURN.get(name, 1.0)
    degrees = 60 * turn
    case(f"{name}: Area", lambda d, f=f: f(d).Area(mantissa=None), "scalar")
    case(f"{name}: Perimeter", lambda d, f=f: f(d).Perimeter(), "scalar")
    case(f"{name}: Compactness", lambda d, f=f: f(d).Compactness(), "scalar")
    case(f"{name}: Normal", lambda d, f=f: f(d).Normal(), "vector", turn)
    case(f"{name}: CenterOfMass", lambda d, f=f: f(d).CenterOfMass(), "point")
    case(f"{name}: BoundingBox", lambda d, f=f: f(d).BoundingBox(), "point")
    case(f"{name}: PlaneEquation", lambda d, f=f: (lambda g: plane_fit(g.PlaneEquation(), g.Vertices()))(f(d)),
         "fit", turn)
    case(f"{name}: IsPlanar, IsConvex", lambda d, f=f: (f(d).IsPlanar(), f(d).IsConvex()), "same")
    case(f"{name}: ContainsPoint",
         lambda d, f=f, name=name: (lambda g: [g.ContainsPoint(*p) == inside for p, inside in face_points(name, d)])(f(d)),
         "same")
    case(f"{name}: FacingToward",
         lambda d, f=f: (lambda g: [g.FacingToward(*moved(p, d)) for p in [(1, 2, 3), (-1, 2, -3), (0, 0, 0)]])(f(d)),
         "same")
    case(f"{name}: InteriorAngles", lambda d, f=f: f(d).InteriorAngles(), "vector", degrees)
    case(f"{name}: CompassAngle, Angle", lambda d, f=f: (f(d).CompassAngle(), Face.Angle(f(d), face("L", d))),
         "vector", degrees)
    case(f"{name}: IsCoplanar", lambda d, f=f: (Face.IsCoplanar(f(d), f(d)), Face.IsCoplanar(f(d), face("L", d))),
         "same")
    case(f"{name}: InternalVertex", lambda d, f=f: coords(f(d).InternalVertex()), "point")
    case(f"{name}: VertexByParameters", lambda d, f=f: coords(f(d).VertexByParameters(0.25, 0.6)), "point", turn)
    case(f"{name}: ScaleToArea", lambda d, f=f: f(d).ScaleToArea(0.05).Area(mantissa=None), "scalar")
    case(f"{name}: NormalEdge", lambda d, f=f: [coords(v) for v in f(d).NormalEdge(0.5).Vertices()], "point", turn)
    w = lambda d, f=f: f(d).ExternalBoundary()
    case(f"{name}: Wire.Area, Wire.Length", lambda d, w=w: (w(d).Area(), w(d).Length()), "vector")
    case(f"{name}: Wire.Normal", lambda d, w=w: w(d).Normal(), "vector", turn)
    case(f"{name}: Wire.CenterOfMass", lambda d, w=w: w(d).CenterOfMass(), "point")
    case(f"{name}: Wire.IsPlanar", lambda d, w=w: w(d).IsPlanar(), "same")
    case(f"{name}: Topology.Centroid", lambda d, f=f: coords(Topology.Centroid(f(d))), "point")

case("collinear face: no normal, no area, no point", lambda d: (
    lambda g: (g.Normal(), g.Area(mantissa=None), g.IsPlanar(), g.IsConvex(), g.PlaneEquation(),
               g.ContainsPoint(*moved((0.4, 0.6, 0.1), d))))(collinear_face(d)), "same")

for name, make in CELLS.items():
    case(f"{name}: Volume", lambda d, make=make: make(d).Volume(mantissa=None), "scalar")
    case(f"{name}: Area", lambda d, make=make: make(d).Area(mantissa=None), "scalar")
    case(f"{name}: Compactness", lambda d, make=make: make(d).Compactness(), "scalar")
    case(f"{name}: CenterOfMass", lambda d, make=make: make(d).CenterOfMass(), "point")
    case(f"{name}: Topology.CenterOfMass, Centroid",
         lambda d, make=make: [coords(f(make(d))) for f in (Topology.CenterOfMass, Topology.Centroid)], "point")
    case(f"{name}: ContainsPoint",
         lambda d, make=make, name=name: (lambda c: [c.ContainsPoint(*p) for p in cell_points(name, d)])(make(d)),
         "same")
    case(f"{name}: Shell.Area, Shell.Volume",
         lambda d, make=make: (lambda sh: (sh.Area(), sh.Volume()))(Topology.Shells(make(d))[0]), "vector")

case("two rooms: CellComplex.Area", lambda d: rooms(d).Area(mantissa=None), "scalar")
case("two rooms: CellComplex.Volume", lambda d: rooms(d).Volume(mantissa=None), "scalar")
case("two rooms: Topology.CenterOfMass, Centroid",
     lambda d: [coords(f(rooms(d))) for f in (Topology.CenterOfMass, Topology.Centroid)], "point")
case("cluster: CenterOfMass, BoundingBox",
     lambda d: (lambda c: (c.CenterOfMass(),) + tuple(c.BoundingBox()))(
         Cluster.ByFaces([face("triangle", d), face("L", d)])), "point")

case("edge: Length, ClosestParameter, DistanceToPoint", lambda d: (
    lambda e, p: (e.Length(), e.ClosestParameter(p), e.DistanceToPoint(p)))(edge(d), list(moved((0.5, 0.5, 0.5), d))),
     "vector")
case("edge: Direction", lambda d: edge(d).Direction(), "vector")
case("edge: Midpoint, ClosestPoint", lambda d: (
    lambda e: (e.Midpoint(), e.ClosestPoint(list(moved((0.5, 0.5, 0.5), d)))))(edge(d)), "point")
case("edge: Equation2D", lambda d: line_fit(edge(d)), "fit")
case("edge: Intersect2D", lambda d: Edge.Intersect2D(edge(d), edge(d, (0.1, -0.6, 0.0), (0.7, 0.5, 0.2))),
     "point")
case("edge: IsCollinear, IsCoplanar", lambda d: (
    Edge.IsCollinear(edge(d), edge(d, (0.8, -0.4, 0.9), (1.5, -1.0, 1.5))),
    Edge.IsCollinear(edge(d), edge(d, (0.2, 0.2, 0.3), (0.9, -0.4, 0.9))),
    Edge.IsCoplanar(edge(d), edge(d, (0.8, -0.4, 0.9), (0.1, 0.9, 0.1)))), "same")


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
