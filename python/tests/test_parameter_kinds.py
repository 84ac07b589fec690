"""Every parameter of every method, by the Python type the type stub gives it (the registry's own types):
a value of the wrong type is refused with a text that names the argument and Python types a user knows, and
NumPy's scalars and arrays pass wherever the stub admits them. No method body runs: a refused argument stops
the call before it, so the other arguments need only be of their types."""
import re

import numpy as np
import pytest

import vornalith_fast as vf
from vornalith_fast import Cell, CellComplex, Cluster, Dictionary, Edge, Face, Graph, Mesh, Shell, Vertex, Wire

DECLARATIONS, METHODS = vf._stub_data()
OPTIONAL = " | None"
SEQUENCE = re.compile(r"^_Sequence\[(.*)\]$")
# The parameters the runtime takes as any object: values, and entities of several kinds (the bodies refuse
# any other object with a ValueError text of their own).
def any_object(text):
    return text == "object" or text.startswith("_AnyTopology") or " | " in text


SIMPLE = {"_Float": 1.0, "SupportsIndex": 1, "bool": True, "str": "x", "object": None, "dict[str, Any]": {}}


@pytest.fixture(scope="module")
def objects():
    vf.clear_store()
    a, b, c = (Vertex.ByCoordinates(x, y, 0.0) for x, y in [(0, 0), (1, 0), (1, 1)])
    face = Face.ByVertices([a, b, c])
    cell = Cell.Box()
    made = {
        "Vertex": a, "Edge": Edge.ByStartVertexEndVertex(a, b), "Wire": Wire.ByVertices([a, b, c]), "Face": face,
        "Shell": Shell.ByFaces([face]), "Cell": cell, "CellComplex": CellComplex.ByCells([cell]),
        "Cluster": Cluster.ByVertices([a, b]), "Dictionary": Dictionary(), "Mesh": Mesh.ByFace(face),
        "Graph": Graph.ByVerticesEdges([a, b], [Edge.ByStartVertexEndVertex(a, b)]),
    }
    yield made
    vf.clear_store()


def required(text):
    """The type without its "| None"."""
    return text[:-len(OPTIONAL)] if text.endswith(OPTIONAL) else text


def valid(text, objects):
    """A value of the stub type `text`."""
    text = required(text)
    if (item := SEQUENCE.match(text)) is not None:
        return [valid(item.group(1), objects)]
    if text in SIMPLE:
        return SIMPLE[text]
    return objects["Vertex" if text.startswith("_AnyTopology") else text.split(" | ")[0]]


def numpy_values(text, objects):
    """NumPy values the stub type `text` admits (none when it names no number or list)."""
    text = required(text)
    if text == "_Float":
        return [np.float32(1.5), np.int64(2), np.float64(0.5)]
    if text == "SupportsIndex":
        return [np.int64(2), np.int32(1)]
    if (item := SEQUENCE.match(text)) is not None:
        return [np.array([valid(item.group(1), objects)], dtype=object if item.group(1)[0].isupper() else None)]
    return []


def wrong(text):
    """Values of the wrong type for `text`, with what the refusal must say (none where any object is taken)."""
    text = required(text)
    if any_object(text):
        return []
    if (item := SEQUENCE.match(text)) is not None:
        return [(7, "'int' object cannot be converted to 'Sequence'"),
                ("7", "a str cannot be taken as a list of ")]
    return [{"_Float": ("7", "must be real number, not str"),
             "SupportsIndex": (7.5, "'float' object cannot be interpreted as an integer"),
             "bool": (1, "'int' object cannot be converted to 'bool'"),
             "str": (7, "'int' object cannot be converted to 'str'"),
             "dict[str, Any]": ([], "'list' object cannot be converted to 'dict'")}.get(
        text, (7, f"'int' object cannot be converted to '{text.split(' | ')[0]}'"))]


def call(method, objects, args):
    owner, name, kind = method[:3]
    if kind == "function":
        return getattr(vf, name)(*args)
    if kind == "static":
        return getattr(getattr(vf, owner), name)(*args)
    return getattr(objects[owner], name)(*args)


def cases(admits):
    """(method, parameter position) for the parameters of every method whose type `admits`."""
    return [pytest.param(m, i, id=f"{m[0]}.{m[1]}:{p[0]}")
            for m in METHODS for i, p in enumerate(m[3]) if admits(p[1], m[3][i + 1:])]


def test_every_kind_of_parameter_is_covered():
    kinds = {required(p[1]) for m in METHODS for p in m[3]}
    unknown = [k for k in kinds if not SEQUENCE.match(k) and not any_object(k) and k not in SIMPLE
               and k not in vf.__all__]
    assert unknown == []


@pytest.mark.parametrize("method, position", cases(lambda text, rest: wrong(text)))
def test_a_wrong_type_is_refused_in_the_users_words(objects, method, position):
    params = method[3]
    name = params[position][0]
    for value, text in wrong(params[position][1]):
        args = [valid(p[1], objects) for p in params]
        args[position] = value
        with pytest.raises(TypeError) as error:
            call(method, objects, args)
        message = str(error.value)
        assert message.startswith(f"argument '{name}': {text}"), message
        assert type(value).__name__ in message
        # No name of the binding's own types: PyString, PyBool, Vec, `str`.
        assert not re.search(r"\bPy[A-Z]|\bVec\b|`", message), message


def admits_numpy(text):
    return required(text) in ("_Float", "SupportsIndex") or SEQUENCE.match(required(text)) is not None


@pytest.mark.parametrize("method, position",
                         cases(lambda text, rest: admits_numpy(text) and any(wrong(p[1]) for p in rest)))
def test_numpy_values_pass_where_the_stub_admits_them(objects, method, position):
    # A later argument of the wrong type is what stops the call: every argument before it was taken.
    params = method[3]
    later = next(i for i in range(position + 1, len(params)) if wrong(params[i][1]))
    value, _ = wrong(params[later][1])[0]
    for numpy_value in numpy_values(params[position][1], objects):
        args = [valid(p[1], objects) for p in params]
        args[position], args[later] = numpy_value, value
        with pytest.raises(TypeError, match=f"^argument '{params[later][0]}': "):
            call(method, objects, args)
