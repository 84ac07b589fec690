"""The Matrix class: 4x4 matrices as nested lists."""
import math

import numpy as np
import pytest

from vornalith_fast import Matrix

from conftest import check_method_table

METHODS = [
    ("Identity", "Identity()", "Create an identity matrix"),
    ("ByTranslation", "ByTranslation(tx=0.0, ty=0.0, tz=0.0)", "Create a translation matrix"),
    ("ByRotation", "ByRotation(rx=0.0, ry=0.0, rz=0.0)", "Create a rotation matrix from Euler angles (degrees)"),
    ("ByScaling", "ByScaling(sx=1.0, sy=1.0, sz=1.0)", "Create a scaling matrix"),
    ("Add", "Add(a, b)", "Add two matrices"),
    ("Subtract", "Subtract(a, b)", "Subtract two matrices"),
    ("Multiply", "Multiply(a, b)", "Multiply two matrices"),
    ("Transpose", "Transpose(m)", "Transpose a matrix"),
]

I = [[1.0, 0.0, 0.0, 0.0], [0.0, 1.0, 0.0, 0.0], [0.0, 0.0, 1.0, 0.0], [0.0, 0.0, 0.0, 1.0]]
A = [[1, 2, 3, 4], [5, 6, 7, 8], [9, 10, 11, 12], [13, 14, 15, 16]]


def test_method_table():
    check_method_table(Matrix, METHODS)
    assert len([k for k in vars(Matrix) if not k.startswith("_")]) == 8
    assert Matrix.__doc__ == "Python wrapper for Matrix utility class"
    with pytest.raises(TypeError, match="^No constructor defined for Matrix$"):
        Matrix()


def apply(m, p):
    return [sum(m[r][c] * q for c, q in enumerate(list(p) + [1.0])) for r in range(4)]


def test_builders():
    ident = Matrix.Identity()
    assert ident == I and ident is not Matrix.Identity()
    assert all(type(x) is float for row in ident for x in row)
    assert Matrix.ByTranslation() == I and Matrix.ByScaling() == I and Matrix.ByRotation() == I
    assert [row[3] for row in Matrix.ByTranslation(1, 2, 3)] == [1.0, 2.0, 3.0, 1.0]
    assert [Matrix.ByScaling(2)[i][i] for i in range(4)] == [2.0, 1.0, 1.0, 1.0]
    c = 6.123233995736766e-17
    assert Matrix.ByRotation(rz=90) == [[c, -1.0, 0.0, 0.0], [1.0, c, 0.0, 0.0], [0.0, 0.0, 1.0, 0.0],
                                        [0.0, 0.0, 0.0, 1.0]]
    # About x first, then z: the other order would give (0, 0, 1).
    assert apply(Matrix.ByRotation(90, 0, 90), [1, 0, 0]) == pytest.approx([0, 1, 0, 1], abs=1e-15)


def test_combinations():
    assert Matrix.Multiply(A, Matrix.Identity()) == A
    ts = Matrix.Multiply(Matrix.ByTranslation(1, 0, 0), Matrix.ByScaling(2, 2, 2))
    assert [ts[i][i] for i in range(3)] == [2.0, 2.0, 2.0] and ts[0][3] == 1.0
    assert Matrix.Multiply(Matrix.ByScaling(2, 2, 2), Matrix.ByTranslation(1, 0, 0))[0][3] == 2.0
    assert Matrix.Multiply(A, A) == (np.array(A) @ np.array(A)).tolist()
    assert Matrix.Subtract(A, A) == [[0.0] * 4] * 4
    assert Matrix.Add(A, I) == (np.array(A) + np.eye(4)).tolist()
    assert Matrix.Transpose(Matrix.ByTranslation(1, 2, 3))[3] == [1.0, 2.0, 3.0, 1.0]
    assert Matrix.Transpose(A) == np.array(A, dtype=float).T.tolist()


def test_matrix_arguments_accept_nested_sequences():
    as_tuples = tuple(tuple(row) for row in A)
    assert Matrix.Transpose(as_tuples) == Matrix.Transpose(A)
    assert Matrix.Transpose(np.array(A, dtype=float)) == Matrix.Transpose(A)
    assert Matrix.Transpose([range(4)] * 4)[0] == [0.0] * 4


def test_numbers_are_not_checked():
    m = Matrix.Add([[math.nan, math.inf, 0, 0]] + I[1:], I)
    assert math.isnan(m[0][0]) and m[0][1] == math.inf


@pytest.mark.parametrize("bad, error, text", [
    (I[:3], ValueError, "^Matrix must have 4 rows$"),
    (I + [[0, 0, 0, 1]], ValueError, "^Matrix must have 4 rows$"),
    ([], ValueError, "^Matrix must have 4 rows$"),
    (I[:3] + [[0, 0, 1]], ValueError, "^Each row must have 4 columns$"),
    ([[1, 0, 0, 0, 0]] + I[1:], ValueError, "^Each row must have 4 columns$"),
    # Rows are counted before columns.
    ([[1]] * 3, ValueError, "^Matrix must have 4 rows$"),
    ("abcd", TypeError, "^argument 'm': a str cannot be taken as a list of lists of float$"),
    (["abcd"] * 4, TypeError, "^argument 'm': a str cannot be taken as a list of float$"),
    ([1, 2, 3, 4], TypeError, "^argument 'm': 'int' object cannot be converted to 'Sequence'$"),
    (I[:3] + [[0, 0, 0, None]], TypeError, "^argument 'm': "),
    # Every item is converted, also in a matrix of the wrong shape.
    (I + [[None]], TypeError, "^argument 'm': "),
])
def test_bad_matrices(bad, error, text):
    with pytest.raises(error, match=text):
        Matrix.Transpose(bad)


def test_both_matrices_are_converted_before_either_shape_is_checked():
    with pytest.raises(TypeError, match="^argument 'b': "):
        Matrix.Add(I[:3], "x")
    with pytest.raises(ValueError, match="^Matrix must have 4 rows$"):
        Matrix.Multiply(I[:3], [[1, 2, 3]])
    with pytest.raises(ValueError, match="^Each row must have 4 columns$"):
        Matrix.Subtract(I, [[1, 2, 3]] * 4)
