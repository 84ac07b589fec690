"""The Vector class: arithmetic, measures, tests, directions and the alignment matrix."""
import math

import numpy as np
import pytest

import vornalith_fast as vf
from vornalith_fast import Edge, Vector, Vertex

from conftest import check_method_table, stale

METHODS = [
    ("Add", "Add(vectorA, vectorB)", "Component-wise sum of two vectors."),
    ("Subtract", "Subtract(vectorA, vectorB)", "Component-wise difference (vectorA - vectorB)."),
    ("Multiply", "Multiply(vec, scalar)", "Multiply a vector by a scalar"),
    ("Sum", "Sum(vectors)", "Component-wise sum of a list of vectors."),
    ("Average", "Average(vectors)", "Component-wise average of a list of vectors."),
    ("Length", "Length(vector, mantissa=6)", "The magnitude (length) of a vector, rounded to `mantissa` decimals."),
    ("Magnitude", "Magnitude(vec)", "Get the magnitude of a vector"),
    ("Quadrance", "Quadrance(vector, mantissa=6)",
     "The quadrance (squared length) of a vector, rounded to `mantissa` decimals."),
    ("Spread", "Spread(vectorA, vectorB, mantissa=6, bracket=False)",
     "The spread (sin^2 of the angle) between two vectors, rounded to `mantissa`."),
    ("Angle", "Angle(vec_a, vec_b)", "Calculate angle between two vectors in degrees"),
    ("Cross", "Cross(vec_a, vec_b)", "Cross product of two vectors"),
    ("Dot", "Dot(vec_a, vec_b)", "Dot product of two vectors"),
    ("Normalize", "Normalize(vec)", "Normalize a vector"),
    ("Reverse", "Reverse(vec)", "Reverse a vector"),
    ("SetMagnitude", "SetMagnitude(vec, magnitude)", "Set the magnitude of a vector"),
    ("Bisect", "Bisect(vectorA, vectorB)", "The normalized bisector of two vectors."),
    ("IsParallel", "IsParallel(vectorA, vectorB, tolerance=0.0001)",
     "True if the two vectors point in the same direction (within tolerance)."),
    ("IsAntiParallel", "IsAntiParallel(vectorA, vectorB, tolerance=0.0001)",
     "True if the two vectors point in opposite directions (within tolerance)."),
    ("IsSame", "IsSame(vectorA, vectorB, tolerance=0.0001)",
     "True if the two vectors are component-wise equal within tolerance."),
    ("IsCollinear", "IsCollinear(vec_a, vec_b, tolerance=0.0001)", "Check if two vectors are collinear"),
    ("ByCoordinates", "ByCoordinates(x=0.0, y=0.0, z=0.0)", "Create a vector from coordinates"),
    ("ByVertices", "ByVertices(start, end)", "Create a vector from two vertices (end - start)"),
    ("Coordinates", 'Coordinates(vec, output_type="xyz")', "Get coordinates in various formats"),
    ("XAxis", "XAxis()", "The unit X axis [1, 0, 0]."),
    ("East", "East()", "Get the East vector"),
    ("YAxis", "YAxis()", "The unit Y axis [0, 1, 0]."),
    ("North", "North()", "Get the North vector"),
    ("ZAxis", "ZAxis()", "The unit Z axis [0, 0, 1]."),
    ("Up", "Up()", "Get the Up vector"),
    ("Down", "Down()", "Get the Down vector"),
    ("South", "South()", "Get the South vector"),
    ("West", "West()", "Get the West vector"),
    ("NorthEast", "NorthEast()", "The northeast direction [1, 1, 0]."),
    ("NorthWest", "NorthWest()", "The northwest direction [-1, 1, 0]."),
    ("SouthEast", "SouthEast()", "The southeast direction [1, -1, 0]."),
    ("SouthWest", "SouthWest()", "The southwest direction [-1, -1, 0]."),
    ("CompassDirections", "CompassDirections()", "The list of all compass direction names."),
    ("CompassDirection", "CompassDirection(vector, tolerance=0.0001)",
     'The compass direction name of a vector (e.g. "Northeast", "Up_East").'),
    ("CompassAngle", "CompassAngle(vec, mantissa=6)", "Get the compass angle (from North, clockwise)"),
    ("AzimuthAltitude", "AzimuthAltitude(vec, mantissa=6)", "Get azimuth and altitude of a vector"),
    ("ByAzimuthAltitude", "ByAzimuthAltitude(azimuth, altitude)", "Create a vector from azimuth and altitude"),
]


def test_method_table():
    check_method_table(Vector, METHODS)
    doc = Vector.TransformationMatrix.__doc__.split("\n")
    assert Vector.TransformationMatrix.__text_signature__ == "(vectorA, vectorB)"
    assert doc[0] == "The 4x4 transformation matrix that aligns vectorA with vectorB"
    assert doc[1].startswith("(") and "Rodrigues" in doc[1] and "vornalithpy" in doc[1]
    assert len([k for k in vars(Vector) if not k.startswith("_")]) == 42
    assert Vector.__doc__ is None
    with pytest.raises(TypeError, match="^No constructor defined for Vector$"):
        Vector()


# (method, arguments, expected); floats compared exactly, lists of floats item by item.
WORKED = [
    ("Add", ([1, 2], [3, 4, 5]), [4.0, 6.0, 5.0]),
    ("Add", ([], []), []),
    ("Subtract", ([1], [0, 2]), [1.0, -2.0]),
    ("Multiply", ([1, 2], 3), [3.0, 6.0, 0.0]),
    ("Reverse", ([1],), [-1.0, -0.0, -0.0]),
    ("Sum", ([],), []),
    ("Sum", ([[], []],), []),
    ("Sum", ([[1, 2], [3]],), [4.0, 2.0]),
    ("Average", ([[2, 4, 6], [2]],), [2.0, 2.0, 3.0]),
    ("Magnitude", ([3, 4, 12, 100],), 13.0),
    ("Length", ([3, 4, 12, 100],), 100.84146),
    ("Length", ([1, 1],), 1.414214),
    ("Quadrance", ([1, 2, 2, 4],), 25.0),
    ("Spread", ([1, 0, 0], [0, 1, 0]), 1.0),
    ("Spread", ([1, 0, 0], [1, 1, 0]), 0.5),
    ("Spread", ([0, 0, 0], [1, 1, 0]), 0.0),
    ("Spread", ([1, 0, 0, 1], [1, 0, 0, 1]), 0.75),
    ("Angle", ([1, 0, 0], [-1, 0, 0]), 180.0),
    ("Angle", ([1, 0, 0], [0, 3, 0]), 90.0),
    ("Angle", ([0, 0, 0], [0, 3, 0]), 0.0),
    ("Cross", ([1, 0, 0], [0, 1, 0]), [0.0, 0.0, 1.0]),
    ("Cross", ([1, 2], [3]), [0.0, 0.0, -6.0]),
    ("Dot", ([1, 2, 3, 100], [4, 5, 6]), 32.0),
    ("Normalize", ([3],), [1.0, 0.0, 0.0]),
    ("Normalize", ([0, 0, 0],), [0.0, 0.0, 0.0]),
    ("Normalize", ([1e308, 1e308, 0],), [0.0, 0.0, 0.0]),
    ("SetMagnitude", ([0, 0, 5], 2), [0.0, 0.0, 2.0]),
    ("SetMagnitude", ([0, 0, 0], 2), [0.0, 0.0, 0.0]),
    ("Bisect", ([1, 0, 0], [0, 2, 0]), [0.7071067811865475, 0.7071067811865475, 0.0]),
    ("Bisect", ([1, 0, 0], [-3, 0, 0]), [0.0, 0.0, 0.0]),
    ("Bisect", ([0, 0, 0], [1, 0, 0]), [0.0, 0.0, 0.0]),
    ("IsParallel", ([1, 0, 0], [2, 0, 0]), True),
    ("IsParallel", ([0, 0, 0], [0, 0, 0]), False),
    ("IsAntiParallel", ([1, 0, 0], [-5, 0, 0]), True),
    ("IsAntiParallel", ([1, 0, 0], [0, 0, 0]), False),
    ("IsSame", ([0], [0.0001]), True),
    ("IsSame", ([1, 2], [1, 2, 0]), True),
    ("IsSame", ([1, 2], [1, 2, 0.001]), False),
    ("IsSame", ([], []), True),
    ("IsCollinear", ([1, 0, 0], [1, 0.0001, 0]), False),
    ("IsCollinear", ([0, 0, 0], [1, 2, 3]), True),
    ("IsCollinear", ([1000, 0, 0], [1000, 0.001, 0]), False),
    ("ByCoordinates", (), [0.0, 0.0, 0.0]),
    ("ByCoordinates", (1, 2), [1.0, 2.0, 0.0]),
    ("Coordinates", ([1, 2, 3], "XZ"), [1.0, 3.0]),
    ("Coordinates", ([1, 2, 3], "zx"), [1.0, 2.0, 3.0]),
    ("Coordinates", ([1, 2, 3], ""), [1.0, 2.0, 3.0]),
    ("Coordinates", ([1], "yz"), [0.0, 0.0]),
    ("Coordinates", ([1, 2, 3],), [1.0, 2.0, 3.0]),
    ("CompassDirection", ([0, 0, 0],), "Origin"),
    ("CompassDirection", ([0.0001, 0, 0],), "Origin"),
    ("CompassDirection", ([0.00005, 0, 0],), "Origin"),
    ("CompassDirection", ([0.00011, 0, 0],), "East"),
    # The normalised components decide the name (y / length is about 0.24).
    ("CompassDirection", ([0.0002, 0.00005, 0],), "Northeast"),
    ("CompassDirection", ([1, 1, 0],), "Northeast"),
    ("CompassDirection", ([1, 1, 1],), "Up_Northeast"),
    ("CompassDirection", ([0, 0, -3],), "Down"),
    ("CompassDirection", ([1, -1, -1],), "Down_Southeast"),
    ("CompassDirection", ([1, 0.00001, 0],), "East"),
    ("CompassDirection", ([-2, 0, 5],), "Up_West"),
    ("CompassDirection", ([1, 2],), None),
    ("CompassDirection", ([1, 2, 3, 4],), None),
    ("CompassDirection", ([1, 1, 1], 0.6), ""),
    ("CompassDirection", ([math.nan, 1, 0],), ""),
    ("CompassAngle", ([0, 1, 0],), 0.0),
    ("CompassAngle", ([1, 0, 0],), 90.0),
    ("CompassAngle", ([0, -1, 0],), 180.0),
    ("CompassAngle", ([-1, 0, 0],), 270.0),
    ("CompassAngle", ([1, 1, 0],), 45.0),
    ("CompassAngle", ([0, 0, 1],), 0.0),
    ("CompassAngle", ([],), 0.0),
    ("CompassAngle", ([-1e-9, 1, 0],), 360.0),
    ("AzimuthAltitude", ([0, 0, 1],), {"azimuth": 0.0, "altitude": 90.0}),
    ("AzimuthAltitude", ([1, 0, 1],), {"azimuth": 90.0, "altitude": 45.0}),
    ("AzimuthAltitude", ([0, 0, 0],), {"azimuth": 0.0, "altitude": 0.0}),
    ("ByAzimuthAltitude", (90, 0), [1.0, 6.123233995736766e-17, 0.0]),
    ("ByAzimuthAltitude", (0, 90), [0.0, 6.123233995736766e-17, 1.0]),
    ("XAxis", (), [1.0, 0.0, 0.0]),
    ("East", (), [1.0, 0.0, 0.0]),
    ("YAxis", (), [0.0, 1.0, 0.0]),
    ("North", (), [0.0, 1.0, 0.0]),
    ("ZAxis", (), [0.0, 0.0, 1.0]),
    ("Up", (), [0.0, 0.0, 1.0]),
    ("Down", (), [0.0, 0.0, -1.0]),
    ("South", (), [0.0, -1.0, 0.0]),
    ("West", (), [-1.0, 0.0, 0.0]),
    ("NorthEast", (), [1.0, 1.0, 0.0]),
    ("NorthWest", (), [-1.0, 1.0, 0.0]),
    ("SouthEast", (), [1.0, -1.0, 0.0]),
    ("SouthWest", (), [-1.0, -1.0, 0.0]),
]


@pytest.mark.parametrize("name, args, expected", WORKED, ids=[f"{w[0]}{w[1]}" for w in WORKED])
def test_worked_values(name, args, expected):
    got = getattr(Vector, name)(*args)
    assert type(got) is type(expected)
    assert got == expected
    if isinstance(expected, list):
        assert all(type(x) is float for x in got)
        assert [math.copysign(1, x) for x in got] == [math.copysign(1, x) for x in expected]
    if isinstance(expected, dict):
        assert list(got) == list(expected)


def test_results_are_new_objects():
    assert Vector.East() is not Vector.East()
    names = Vector.CompassDirections()
    assert len(names) == 27 and names[:4] == ["Origin", "Up", "Down", "North"]
    assert names[10:12] == ["Northwest", "Up_North"] and names[-1] == "Down_Northwest"
    names.clear()
    assert len(Vector.CompassDirections()) == 27


@pytest.mark.parametrize("mantissa, expected", [(2, 1.41), (0, 1.0), (True, 1.4), (400, math.sqrt(2))])
def test_mantissa(mantissa, expected):
    assert Vector.Length([1, 1], mantissa=mantissa) == expected


def test_mantissa_rounds_halves_away_from_zero_and_keeps_what_it_cannot_round():
    assert Vector.Length([2.5], mantissa=0) == 3.0
    assert Vector.Quadrance([0.5], mantissa=1) == 0.3
    # Rounding a value that 10^m would carry past the float range keeps the value.
    assert Vector.Quadrance([1e153]) == 1e153 * 1e153
    assert Vector.CompassAngle([1, 1, 0], mantissa=4294967295) == 45.0


@pytest.mark.parametrize("mantissa, error", [(None, TypeError), (1.5, TypeError), (-1, OverflowError),
                                             (2 ** 32, OverflowError)])
def test_mantissa_is_an_unsigned_count(mantissa, error):
    for call in (lambda: Vector.Length([1, 1], mantissa=mantissa),
                 lambda: Vector.AzimuthAltitude([1, 1, 0], mantissa),
                 lambda: Vector.Spread([1], [1], mantissa)):
        with pytest.raises(error):
            call()


@pytest.mark.parametrize("sequence", [(1, 2, 3), range(1, 4), np.array([1.0, 2.0, 3.0]), [True, 2, np.float32(3)]])
def test_vector_arguments_are_any_sequence_of_numbers(sequence):
    assert Vector.Dot(sequence, [1, 1, 1]) == 6.0
    assert Vector.Add(sequence, []) == [1.0, 2.0, 3.0]


@pytest.mark.parametrize("name, args, argument, text", [
    ("Dot", ("xyz", [1, 2, 3]), "vec_a", "a str cannot be taken as a list of float"),
    ("Cross", ([1, 2, 3], 5), "vec_b", "'int' object cannot be converted to 'Sequence'"),
    # Items past the third are read too.
    ("Dot", ([1, 2, 3, "4"], [1, 2, 3]), "vec_a", ""),
    ("Add", ([1, None], [1]), "vectorA", ""),
    ("Sum", ([[1], "ab"],), "vectors", "a str cannot be taken as a list of float"),
    ("Spread", ([1], [1], 6, 1), "bracket", "'int' object cannot be converted to 'bool'"),
    ("Coordinates", ([1], 3), "output_type", ""),
    ("IsSame", ([1], [1], None), "tolerance", ""),
    ("ByAzimuthAltitude", ("90", 0), "azimuth", ""),
    ("CompassDirection", ([1, 2, 3], "0.1"), "tolerance", ""),
])
def test_argument_errors_name_the_argument(name, args, argument, text):
    with pytest.raises(TypeError, match=f"^argument '{argument}': {text}"):
        getattr(Vector, name)(*args)


def test_no_argument_methods_take_none():
    with pytest.raises(TypeError):
        Vector.East(1)
    with pytest.raises(TypeError):
        Vector.CompassDirections(x=1)


def test_nan_passes_through_and_fails_every_test():
    nan = math.nan
    assert math.isnan(Vector.Angle([nan, 0, 0], [1, 0, 0]))
    assert math.isnan(Vector.Add([nan], [1])[0])
    assert not Vector.IsSame([nan], [nan])
    assert not Vector.IsParallel([nan, 0, 0], [1, 0, 0])
    assert not Vector.IsCollinear([nan, 0, 0], [1, 0, 0])
    assert Vector.Bisect([1, 0, 0], [nan, 0, 0]) != [0.0, 0.0, 0.0]


def test_by_vertices(fresh):
    a, b = Vertex.ByCoordinates(1, 2, 3), Vertex.ByCoordinates(4, 6, 3)
    assert Vector.ByVertices(a, b) == [3.0, 4.0, 0.0]
    assert Vector.ByVertices(end=a, start=a) == [0.0, 0.0, 0.0]
    edge = Edge.ByStartVertexEndVertex(a, b)
    before = vf.store_stats()
    with pytest.raises(TypeError, match="^argument 'start': 'Edge' object cannot be converted to 'Vertex'$"):
        Vector.ByVertices(edge, b)
    assert vf.store_stats() == before
    with pytest.raises(ValueError, match="stale"):
        Vector.ByVertices(stale(lambda: Vertex.ByCoordinates(0, 0, 0)), Vertex.ByCoordinates(1, 1, 1))


def determinant(m):
    return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
            + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))


def apply(m, p):
    return [sum(m[r][c] * q for c, q in enumerate(list(p) + [1.0])) for r in range(3)]


IDENTITY = [[1.0, 0.0, 0.0, 0.0], [0.0, 1.0, 0.0, 0.0], [0.0, 0.0, 1.0, 0.0], [0.0, 0.0, 0.0, 1.0]]


@pytest.mark.parametrize("a, b, expected", [
    ([1, 0, 0], [0, 1, 0], [[0, -1, 0, 0], [1, 0, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]),
    ([0, 0, 2], [0, 0, 5], IDENTITY),
    ([0, 0, 0], [1, 0, 0], IDENTITY),
    # Opposite directions: the half turn about the vertical, not a mirror in z.
    ([1, 0, 0], [-2, 0, 0], [[-1, 0, 0, 0], [0, -1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]),
])
def test_transformation_matrix_worked_values(a, b, expected):
    m = Vector.TransformationMatrix(a, b)
    assert m == expected and all(type(x) is float for row in m for x in row)


@pytest.mark.parametrize("a, b", [([1, 0, 0], [-1, 0, 0]), ([0, 0, 1], [0, 0, -4]), ([1, 2, 3], [-1, -2, -3]),
                                  ([3, -4, 0], [-3, 4, 0]), ([1, 2, 3], [-2, 0.5, 1])])
def test_transformation_matrix_is_a_proper_rotation_onto_the_second_direction(a, b):
    m = Vector.TransformationMatrix(a, b)
    assert determinant(m) == pytest.approx(1.0, abs=1e-12)
    assert apply(m, Vector.Normalize(a)) == pytest.approx(Vector.Normalize(b), abs=1e-12)
    assert m[3] == [0.0, 0.0, 0.0, 1.0] and [row[3] for row in m[:3]] == [0.0, 0.0, 0.0]
