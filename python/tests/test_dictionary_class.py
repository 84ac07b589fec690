"""The Dictionary class: construction, editing, copies, argument errors and the
borrow rule that keeps Python code run during a conversion from seeing or
making a half-done change."""

import collections

import pytest

import vornalith_fast as vf

D = vf.Dictionary


def abc():
    return D.ByKeysValues(["a", "b", "c"], [1, 2.5, "x"])


# ---- construction --------------------------------------------------------------


def test_new_dictionary_is_empty():
    d = D()
    assert (d.Len(), d.IsEmpty(), d.Keys(), d.Values(), d.ToJSON()) == (0, True, [], [], "{}")
    assert repr(d) == "Dictionary(len=0)"
    assert repr(abc()) == "Dictionary(len=3)"


@pytest.mark.parametrize("args, kwargs, message", [
    ((1,), {}, "Dictionary.__new__() takes 0 positional arguments but 1 was given"),
    ((1, 2), {}, "Dictionary.__new__() takes 0 positional arguments but 2 were given"),
    ((), {"size": 3}, "Dictionary.__new__() got an unexpected keyword argument 'size'"),
])
def test_constructor_takes_no_arguments(args, kwargs, message):
    with pytest.raises(TypeError) as e:
        D(*args, **kwargs)
    assert str(e.value) == message


@pytest.mark.parametrize("keys, values, expected", [
    (["a", "b", "c"], [1, 2], {"a": 1, "b": 2}),
    (["a"], [1, 2, 3], {"a": 1}),
    (["a", "a"], [1, 2], {"a": 2}),
    ([], [], {}),
    (("t",), (None,), {"t": None}),
])
def test_by_keys_values_pairs_up_to_the_shorter_list(keys, values, expected):
    assert D.ByKeysValues(keys, values).PythonDictionary() == expected


def test_by_keys_values_keeps_values_alive_while_converting():
    # The value list is emptied by a hook while its items are converted.
    values = []

    class Clears:
        def __index__(self):
            values.clear()
            return 1

    values.extend([Clears(), [1, 2], "after"])
    assert D.ByKeysValues(["a", "b", "c"], values).PythonDictionary() == {"a": 1, "b": [1, 2], "c": "after"}


def test_by_python_dictionary():
    d = D.ByPythonDictionary({"a": {"b": 1}, "n": None})
    assert d.ValueAtKey("a") == "{'b': 1}"
    assert d.Contains("n") and d.ValueAtKey("n") is None
    assert D.ByPythonDictionary(collections.OrderedDict(x=1)).PythonDictionary() == {"x": 1}


def test_by_python_dictionary_refuses_a_non_str_key():
    with pytest.raises(TypeError) as e:
        D.ByPythonDictionary({"a": 1, 1: "x"})
    assert str(e.value) == "'int' object cannot be converted to 'str'"
    with pytest.raises(UnicodeEncodeError):
        D.ByPythonDictionary({"\ud800": 1})


@pytest.mark.parametrize("change, message", [
    (lambda src: src.pop("b"), "dictionary changed size during iteration"),
    (lambda src: src.update(z=0), "dictionary changed size during iteration"),
])
def test_by_python_dictionary_refuses_a_dict_changed_while_walked(change, message):
    src = {}

    class Changes:
        def __float__(self):
            change(src)
            return 1.0

    src.update(a=Changes(), b=2)
    with pytest.raises(RuntimeError, match=message):
        D.ByPythonDictionary(src)


@pytest.mark.parametrize("call, message", [
    (lambda: D.ByKeysValues("ab", [1, 2]), "argument 'keys': "),
    (lambda: D.ByKeysValues(["a", 1], [1, 2]), "argument 'keys': 'int' object cannot be converted to 'str'"),
    (lambda: D.ByKeysValues(["a"], "x"), "argument 'values': "),
    (lambda: D.ByKeysValues(["a"], 5), "argument 'values': 'int' object cannot be converted to 'Sequence'"),
    (lambda: D.ByKeyValue(1, 2), "argument 'key': 'int' object cannot be converted to 'str'"),
    (lambda: D.ByPythonDictionary([("a", 1)]), "argument 'py_dict': 'list' object cannot be converted to 'dict'"),
    (lambda: D.FromJSON(b"{}"), "argument 'json': 'bytes' object cannot be converted to 'str'"),
    (lambda: D().ValueAtKey(1), "argument 'key': 'int' object cannot be converted to 'str'"),
    (lambda: D().SetValueAtKey(None, 1), "argument 'key': 'NoneType' object cannot be converted to 'str'"),
    (lambda: D().Contains(1.5), "argument 'key': 'float' object cannot be converted to 'str'"),
    (lambda: D().RemoveKey(1), "argument 'key': 'int' object cannot be converted to 'str'"),
    (lambda: D().Merge({"a": 1}), "argument 'other': 'dict' object cannot be converted to 'Dictionary'"),
    (lambda: D().SetValueAtKey("k"), "Dictionary.SetValueAtKey() missing 1 required positional argument: 'value'"),
    (lambda: D.ByKeyValue(key="k", value=1, extra=2),
     "Dictionary.ByKeyValue() got an unexpected keyword argument 'extra'"),
])
def test_argument_errors_name_the_parameter(call, message):
    with pytest.raises(TypeError) as e:
        call()
    assert str(e.value).startswith(message)


# ---- reading and editing -------------------------------------------------------


def test_values_are_fresh_objects_each_time():
    d = D()
    assert d.SetValueAtKey("k", [1, [2.5, None]]) is None
    first = d.ValueAtKey("k")
    first[1].append("changed")
    assert d.ValueAtKey("k") == [1, [2.5, None]]
    assert d.ValueAtKey(key="k") is not d.ValueAtKey("k")


def test_set_existing_key_keeps_its_place():
    d = D.ByKeysValues(["k%d" % i for i in range(20)], list(range(20)))
    keys = d.Keys()
    d.SetValueAtKey("k7", "seven")
    assert d.Keys() == keys and d.Len() == 20 and d.ValueAtKey("k7") == "seven"


def test_absent_keys_are_not_errors():
    d = abc()
    assert d.RemoveKey("zz") is None
    assert d.Contains("zz") is False
    assert d.ValueAtKey("zz") is None
    assert d.Len() == 3
    d.RemoveKey("b")
    assert d.Keys() == [k for k in abc().Keys() if k != "b"]


def test_keys_values_and_python_dictionary_share_one_order():
    d = D.ByKeysValues(["k%d" % i for i in range(40)], list(range(40)))
    pairs = list(zip(d.Keys(), d.Values()))
    assert all(int(k[1:]) == v for k, v in pairs)
    assert list(d.PythonDictionary().items()) == pairs
    assert D.FromJSON(d.ToJSON()).PythonDictionary() == dict(pairs)


def test_merge_takes_the_other_values_and_leaves_the_other_unchanged():
    a = D.ByKeysValues(["x", "y"], [1, 2])
    b = D.ByKeysValues(["y", "z"], [3, 4])
    assert a.Merge(b) is None
    assert a.PythonDictionary() == {"x": 1, "y": 3, "z": 4}
    assert b.PythonDictionary() == {"y": 3, "z": 4}


def test_copy_is_independent():
    a = abc()
    b = a.Copy()
    assert b.Keys() == a.Keys()
    b.SetValueAtKey("a", "changed")
    b.RemoveKey("c")
    assert a.PythonDictionary() == {"a": 1, "b": 2.5, "c": "x"}


def test_no_python_protocols_beyond_repr():
    d = abc()
    for use in (len, lambda d: d["a"], lambda d: "a" in d, iter):
        with pytest.raises(TypeError):
            use(d)
    # Equality and hashing are by identity: a copy is another member of a set.
    assert d == d and d != d.Copy()
    assert len({d, d, d.Copy()}) == 2


# ---- the borrow rule -------------------------------------------------------------


def test_merge_with_itself_is_refused_and_changes_nothing():
    d = abc()
    with pytest.raises(RuntimeError) as e:
        d.Merge(d)
    assert str(e.value) == "Already mutably borrowed"
    assert d.PythonDictionary() == abc().PythonDictionary()


def uses_during_set(use):
    """SetValueAtKey on a dictionary whose value's conversion runs `use(d)`."""
    d = D.ByKeyValue("k", 1)

    class Hook:
        def __float__(self):
            use(d)
            return 1.0

    return d, Hook()


@pytest.mark.parametrize("use, message", [
    (lambda d: d.Len(), "Already mutably borrowed"),
    (lambda d: d.ToJSON(), "Already mutably borrowed"),
    (lambda d: repr(d), "Already mutably borrowed"),
    (lambda d: vf.Vertex.ByCoordinates().SetDictionary(d), "Already mutably borrowed"),
    (lambda d: D().Merge(d), "Already mutably borrowed"),
    (lambda d: d.SetValueAtKey("other", 2), "Already borrowed"),
    (lambda d: d.RemoveKey("k"), "Already borrowed"),
])
def test_uses_during_an_exclusive_use_are_refused(use, message):
    d, hook = uses_during_set(use)
    with pytest.raises(RuntimeError) as e:
        d.SetValueAtKey("k", hook)
    assert str(e.value) == message
    # The refusal propagates out of the conversion: nothing was stored, and the
    # object is usable again afterwards.
    assert d.PythonDictionary() == {"k": 1}
    d.SetValueAtKey("k", 2)
    assert d.ValueAtKey("k") == 2


# ---- the published interface -----------------------------------------------------

DOCS = {
    "ByKeyValue": ("(key, value)", "Create a dictionary from a single key-value pair"),
    "ByKeysValues": ("(keys, values)", "Create a dictionary from keys and values"),
    "ByPythonDictionary": ("(py_dict)", "Create a dictionary from a Python dict"),
    "ValueAtKey": ("($self, key)", "Get a value by key"),
    "SetValueAtKey": ("($self, key, value)", "Set a value at a key"),
    "Keys": ("($self)", "Get all keys"),
    "Values": ("($self)", "Get all values"),
    "Len": ("($self)", "Get number of entries"),
    "IsEmpty": ("($self)", "Check if empty"),
    "Contains": ("($self, key)", "Check if key exists"),
    "RemoveKey": ("($self, key)", "Remove a key"),
    "Merge": ("($self, other)", "Merge with another dictionary (other values take precedence)"),
    "Copy": ("($self)", "Create a copy of this dictionary"),
    "PythonDictionary": ("($self)", "Convert to Python dict"),
    "ToJSON": ("($self)", "Convert to JSON"),
    "FromJSON": ("(json)", "Create from JSON"),
}


@pytest.mark.parametrize("name", DOCS)
def test_method_docstrings(name):
    method = getattr(D, name)
    assert (method.__text_signature__, method.__doc__) == DOCS[name]


def test_class_docstring_and_method_order():
    assert D.__doc__ == "Python wrapper for Dictionary"
    assert D.__text_signature__ == "()"
    assert [n for n in vars(D) if n in DOCS] == list(DOCS)
