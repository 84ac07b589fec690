"""The dictionary family of the entity classes: GetDictionary, SetDictionary,
GetDictionaryValue and SetDictionaryValue, on every class that has it."""

import pytest

import vornalith_fast as vf

D = vf.Dictionary

FAMILY_CLASSES = [
    ("Vertex", "vertex"), ("Edge", "edge"), ("Wire", "wire"), ("Face", "face"), ("Shell", "shell"),
    ("Cell", "cell"), ("CellComplex", "cell complex"), ("Cluster", "cluster"),
]


@pytest.mark.parametrize("cls, noun", FAMILY_CLASSES)
def test_every_entity_class_carries_the_family(cls, noun):
    c = getattr(vf, cls)
    docs = {
        "GetDictionary": ("($self)", "Get the dictionary attached to this " + noun),
        "SetDictionary": ("($self, dictionary)", "Set the dictionary for this " + noun),
        "SetDictionaryValue": ("($self, key, value)", "Set a single key-value pair in the " + noun + "'s dictionary"),
        "GetDictionaryValue": ("($self, key)", "Get a value from the " + noun + "'s dictionary"),
    }
    for name, (signature, summary) in docs.items():
        method = getattr(c, name)
        assert (method.__text_signature__, method.__doc__) == (signature, summary), name


def make_vertex():
    return vf.Vertex.ByCoordinates(1.0, 2.0, 3.0)


def make_wire():
    points = [vf.Vertex.ByCoordinates(*p) for p in [(0, 0, 0), (1, 0, 0), (0, 1, 0)]]
    return vf.Wire.ByVertices(points)


@pytest.fixture(params=[make_vertex, make_wire], ids=["Vertex", "Wire"])
def entity(request):
    return request.param()


def test_new_record_has_an_empty_dictionary(entity):
    assert entity.GetDictionary().Len() == 0
    assert entity.GetDictionaryValue("anything") is None


class PDict(dict):
    pass


@pytest.mark.parametrize("value, back", [
    (1, 1), (True, True), (2.5, 2.5), ("x", "x"), (None, None), ((1, 2), [1, 2]),
    ([1, [2, "a"]], [1, [2, "a"]]), ({"p": 1}, "{'p': 1}"), (PDict(p=2), "{'p': 2}"), (2**70, float(2**70)),
])
def test_set_then_get_a_value(entity, value, back):
    assert entity.SetDictionaryValue("k", value) is None
    got = entity.GetDictionaryValue("k")
    assert got == back and type(got) is type(back)
    assert entity.GetDictionary().Keys() == ["k"]  # a stored None is still a key


def test_set_twice_keeps_the_second_value_and_case_matters(entity):
    entity.SetDictionaryValue("k", 1)
    entity.SetDictionaryValue("k", 2)
    entity.SetDictionaryValue("K", 3)
    assert entity.GetDictionary().PythonDictionary() == {"k": 2, "K": 3}


def test_an_entity_value_is_stored_as_its_repr_text(entity):
    other = vf.Vertex.ByCoordinates(0.5, 0.0, -1.0)
    entity.SetDictionaryValue(key="v", value=other)
    assert entity.GetDictionaryValue(key="v") == "Vertex(0.5000, 0.0000, -1.0000)"


def test_dictionaries_cross_only_as_copies(entity):
    got = entity.GetDictionary()
    got.SetValueAtKey("a", 1)
    assert entity.GetDictionaryValue("a") is None
    assert entity.GetDictionary() is not entity.GetDictionary()
    assert entity.SetDictionary(got) is None
    assert entity.GetDictionaryValue("a") == 1
    got.SetValueAtKey("b", 2)
    assert entity.GetDictionaryValue("b") is None
    entity.SetDictionaryValue("c", [1])
    assert got.Contains("c") is False
    value = entity.GetDictionaryValue("c")
    value.append(2)
    assert entity.GetDictionaryValue("c") == [1]


def test_set_dictionary_replaces_everything_and_keeps_the_given_order(entity):
    entity.SetDictionaryValue("a", 1)
    given = D.ByKeysValues(["k%d" % i for i in range(25)], list(range(25)))
    given.RemoveKey("k3")
    entity.SetDictionary(dictionary=given)
    assert entity.GetDictionaryValue("a") is None
    assert entity.GetDictionary().Keys() == given.Keys()
    entity.SetDictionary(D())
    assert entity.GetDictionary().Len() == 0


def test_a_second_object_for_the_same_record_sees_the_same_dictionary():
    a = vf.Vertex.ByCoordinates(0.0, 0.0, 0.0)
    b = vf.Vertex.ByCoordinates(1.0, 0.0, 0.0)
    vf.Wire.ByVertices([a, b], False)
    b_again = a.AdjacentVertices()[0]
    b.SetDictionaryValue("name", "b")
    assert b_again.GetDictionaryValue("name") == "b"
    assert a.GetDictionaryValue("name") is None


@pytest.mark.parametrize("call, message", [
    (lambda e: e.SetDictionary({"a": 1}), "argument 'dictionary': 'dict' object cannot be converted to 'Dictionary'"),
    (lambda e: e.SetDictionary(None), "argument 'dictionary': 'NoneType' object cannot be converted to 'Dictionary'"),
    (lambda e: e.SetDictionaryValue(1, "x"), "argument 'key': 'int' object cannot be converted to 'str'"),
    (lambda e: e.GetDictionaryValue(1), "argument 'key': 'int' object cannot be converted to 'str'"),
    (lambda e: e.SetDictionaryValue("k"), "SetDictionaryValue() missing 1 required positional argument: 'value'"),
    (lambda e: e.GetDictionary(1), "takes no arguments"),
])
def test_argument_errors(entity, call, message):
    with pytest.raises(TypeError) as e:
        call(entity)
    assert message in str(e.value)
    assert entity.GetDictionary().Len() == 0


def test_refused_values_leave_the_dictionary_unchanged(entity):
    entity.SetDictionaryValue("k", 1)
    loop = []
    loop.append(loop)
    with pytest.raises(ValueError):
        entity.SetDictionaryValue("k", loop)

    class Fails:
        def __float__(self):
            raise MemoryError

    with pytest.raises(MemoryError):
        entity.SetDictionaryValue("k", Fails())
    assert entity.GetDictionary().PythonDictionary() == {"k": 1}


def test_objects_kept_across_clear_store_are_refused():
    stale = [make_vertex(), make_wire()]
    for e in stale:
        e.SetDictionaryValue("k", 1)
    kept = stale[0].GetDictionary()
    vf.clear_store()
    make_vertex()  # index 0 is taken again, by another record
    for e in stale:
        for call in (lambda: e.GetDictionary(), lambda: e.SetDictionary(D()),
                     lambda: e.GetDictionaryValue("k"), lambda: e.SetDictionaryValue("k", 2)):
            with pytest.raises(ValueError, match="stale"):
                call()
    assert kept.PythonDictionary() == {"k": 1}
