"""The argument binder and the converters: one set of texts for every method."""
import numpy as np
import pytest

import vornalith_fast as vf
from conftest import uuids
from vornalith_fast import Face, Topology, Vertex, Wire


class Indexable:
    def __index__(self):
        return 3


class Floaty:
    def __float__(self):
        return 2.5


@pytest.fixture
def v(fresh):
    return Vertex.ByCoordinates(1.0, 2.0, 3.0)


CALL_ERRORS = [
    (lambda v: Vertex.ByCoordinates(1, 2, 3, 4),
     TypeError, "Vertex.ByCoordinates() takes from 0 to 3 positional arguments but 4 were given"),
    (lambda v: v.Distance(v, 1, 2),
     TypeError, "Vertex.Distance() takes from 1 to 2 positional arguments but 3 were given"),
    (lambda v: Topology.UUID(v, v),
     TypeError, "Topology.UUID() takes 1 positional arguments but 2 were given"),
    (lambda v: Vertex.ByCoordinates(q=1),
     TypeError, "Vertex.ByCoordinates() got an unexpected keyword argument 'q'"),
    (lambda v: Vertex.ByCoordinates(1, x=2),
     TypeError, "Vertex.ByCoordinates() got multiple values for argument 'x'"),
    (lambda v: v.Distance(),
     TypeError, "Vertex.Distance() missing 1 required positional argument: 'other'"),
    (lambda v: Wire.ByVertices(),
     TypeError, "Wire.ByVertices() missing 1 required positional argument: 'vertices'"),
    (lambda v: Topology.UUID(),
     TypeError, "Topology.UUID() missing 1 required positional argument: 'topology'"),
    # Too many positional arguments is found before an unknown keyword.
    (lambda v: Topology.UUID(v, v, bogus=1),
     TypeError, "Topology.UUID() takes 1 positional arguments but 2 were given"),
    # An unknown keyword is found before a missing argument.
    (lambda v: v.Distance(mantisa=2),
     TypeError, "Vertex.Distance() got an unexpected keyword argument 'mantisa'"),
    (lambda v: Vertex.ByCoordinates(None),
     TypeError, "argument 'x': must be real number, not NoneType"),
    (lambda v: Vertex.ByCoordinates("1"),
     TypeError, "argument 'x': must be real number, not str"),
    (lambda v: Vertex.ByCoordinates(1, 2, []),
     TypeError, "argument 'z': must be real number, not list"),
    (lambda v: v.X(mantissa=2.0),
     TypeError, "argument 'mantissa': 'float' object cannot be interpreted as an integer"),
    (lambda v: v.X(mantissa=2 ** 40),
     OverflowError, "out of range integral type conversion attempted"),
    (lambda v: v.X(mantissa=-2 ** 31 - 1),
     OverflowError, "out of range integral type conversion attempted"),
    (lambda v: v.X(mantissa=2 ** 100),
     OverflowError, "out of range integral type conversion attempted"),
    (lambda v: v.X(silent=1),
     TypeError, "argument 'silent': 'int' object cannot be converted to 'bool'"),
    (lambda v: v.X(silent=None),
     TypeError, "argument 'silent': 'NoneType' object cannot be converted to 'bool'"),
    (lambda v: v.Coordinates(None),
     TypeError, "argument 'output_type': 'NoneType' object cannot be converted to 'str'"),
    (lambda v: v.Distance(5),
     TypeError, "argument 'other': 'int' object cannot be converted to 'Vertex'"),
    (lambda v: Wire.ByVertices("abc"),
     TypeError, "argument 'vertices': a str cannot be taken as a list of Vertex"),
    (lambda v: Wire.ByVertices(5),
     TypeError, "argument 'vertices': 'int' object cannot be converted to 'Sequence'"),
    (lambda v: Wire.ByVertices({v}),
     TypeError, "argument 'vertices': 'set' object cannot be converted to 'Sequence'"),
    (lambda v: Wire.ByVertices([v, 3]),
     TypeError, "argument 'vertices': 'int' object cannot be converted to 'Vertex'"),
    (lambda v: Wire.ByVertices([v, v], close=1),
     TypeError, "argument 'close': 'int' object cannot be converted to 'bool'"),
    (lambda v: Topology.UUID(5),
     ValueError, "Topology - Error: the input is not a topology object."),
    (lambda v: Topology.UUID([v]),
     ValueError, "Topology - Error: the input is not a topology object."),
]


@pytest.mark.parametrize("call, exc, text", CALL_ERRORS)
def test_argument_error_texts(v, call, exc, text):
    before = vf.store_stats()
    with pytest.raises(exc) as err:
        call(v)
    assert str(err.value) == text
    assert vf.store_stats() == before  # nothing created by a refused call


def test_missing_names_are_joined():
    # Only two-parameter required lists exist so far; the joining rule is shared.
    with pytest.raises(TypeError) as err:
        Vertex.Origin(1)
    assert "takes no arguments" in str(err.value)


def test_first_failing_conversion_wins(v):
    with pytest.raises(TypeError) as err:
        Vertex.ByCoordinates("a", None, [])
    assert str(err.value).startswith("argument 'x':")


def test_unicode_error_is_not_wrapped(v):
    with pytest.raises(UnicodeEncodeError):
        v.Coordinates("x\udc80")


def test_overflow_of_float_conversion_propagates(fresh):
    with pytest.raises(OverflowError):
        Vertex.ByCoordinates(10 ** 400)


@pytest.mark.parametrize("value, expected", [
    (1, 1.0), (True, 1.0), (2.5, 2.5), (Indexable(), 3.0), (Floaty(), 2.5), (np.float64(4.25), 4.25), (np.int32(7), 7.0),
])
def test_float_parameters_accept_numbers(fresh, value, expected):
    assert Vertex.ByCoordinates(value).X() == expected


@pytest.mark.parametrize("flag", [True, False, np.bool_(True), np.bool_(False)])
def test_bool_parameters_accept_bools_and_numpy_bools(fresh, flag):
    a, b, c = Vertex.Origin(), Vertex.ByCoordinates(1), Vertex.ByCoordinates(0, 1)
    Wire.ByVertices([a, b, c], close=flag)
    assert vf.store_stats()[1] == (3 if flag else 2)


@pytest.mark.parametrize("seq", [list, tuple])
def test_list_parameters_accept_any_sequence(fresh, seq):
    vs = seq([Vertex.Origin(), Vertex.ByCoordinates(1), Vertex.ByCoordinates(1, 1)])
    Wire.ByVertices(vs)
    assert vf.store_stats()[:3] == (3, 3, 1)


def test_integer_parameters_accept_index_objects(v):
    assert v.X(mantissa=Indexable()) == 1.0
    assert v.X(mantissa=True) == 1.0


def test_keyword_arguments_fill_by_name(fresh):
    v = Vertex.ByCoordinates(z=3, x=1)
    assert v.Coordinates() == [1.0, 0.0, 3.0]


# Methods that share one C++ body: each keeps its own name and parameters in
# its texts, whichever of them was registered first.
SHARED_BODY_ERRORS = [
    (lambda c, f, w, v: Face.ByWire(), "Face.ByWire() missing 1 required positional argument: 'wire'"),
    (lambda c, f, w, v: Face.ByExternalBoundary(),
     "Face.ByExternalBoundary() missing 1 required positional argument: 'wire'"),
    (lambda c, f, w, v: Face.ByExternalBoundary(w, w),
     "Face.ByExternalBoundary() takes 1 positional arguments but 2 were given"),
    (lambda c, f, w, v: Topology.ExplodeCellToVertices(c, c),
     "Topology.ExplodeCellToVertices() takes 1 positional arguments but 2 were given"),
    (lambda c, f, w, v: Topology.ExplodeCellToVertices(topology=c),
     "Topology.ExplodeCellToVertices() got an unexpected keyword argument 'topology'"),
    (lambda c, f, w, v: c.Vertices(c), "Cell.Vertices() takes no arguments (1 given)"),
    (lambda c, f, w, v: Topology.ExplodeFaceToVertices(face=w),
     "argument 'face': 'Wire' object cannot be converted to 'Face'"),
    (lambda c, f, w, v: f.Vertices(x=1), "Face.Vertices() takes no keyword arguments"),
    (lambda c, f, w, v: Topology.AdjacentVertices(), "Topology.AdjacentVertices() missing 1 required positional "
                                                     "argument: 'vertex'"),
    (lambda c, f, w, v: v.AdjacentVertices(v), "Vertex.AdjacentVertices() takes no arguments (1 given)"),
    (lambda c, f, w, v: Vertex.AdjacentVertices(), "unbound method Vertex.AdjacentVertices() needs an argument"),
]


@pytest.fixture
def shapes(fresh):
    cell = vf.Cell.Box()
    square = [Vertex.ByCoordinates(x, y, 0) for x, y in [(0, 0), (1, 0), (1, 1), (0, 1)]]
    wire = Wire.ByVertices(square)
    return cell, Face.ByWire(wire), wire, square[0]


@pytest.mark.parametrize("call, text", SHARED_BODY_ERRORS)
def test_methods_sharing_a_body_keep_their_own_texts(shapes, call, text):
    with pytest.raises(TypeError) as err:
        call(*shapes)
    assert str(err.value) == text


def test_methods_sharing_a_body_give_the_same_results(shapes):
    cell, face, wire, vertex = shapes
    assert uuids(Topology.ExplodeCellToVertices(cell)) == uuids(cell.Vertices())
    assert uuids(Topology.ExplodeFaceToVertices(face)) == uuids(face.Vertices())
    assert uuids(Topology.AdjacentVertices(vertex)) == uuids(vertex.AdjacentVertices())
    by_boundary = Face.ByExternalBoundary(wire)
    assert uuids(by_boundary.Wires()) == uuids(face.Wires()) == [Topology.UUID(wire)]
