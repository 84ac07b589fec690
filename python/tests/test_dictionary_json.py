"""JSON text of dictionaries through Python: number forms, the reader's
refusals as ValueError, key order across processes, and random round trips."""

import json
import math
import os
import subprocess
import sys

import pytest
from hypothesis import given, settings, strategies as st

import vornalith_fast as vf
from conftest import same

D = vf.Dictionary


@pytest.mark.parametrize("value, text", [
    (1.0, "1.0"), (1, "1"), (1e16, "1e+16"), (1e-7, "1e-7"), (1e15, "1000000000000000.0"),
    (0.00001, "0.00001"), (123.456, "123.456"), (-0.0, "-0.0"), (5e-324, "5e-324"),
    (float("nan"), "null"), (True, "true"), (None, "null"), ("q\"\n\x01\u00e9/", '"q\\"\\n\\u0001\u00e9/"'),
])
def test_value_forms(value, text):
    assert D.ByKeyValue("k", value).ToJSON() == '{"k":' + text + "}"


def test_keys_are_escaped_like_strings():
    assert D.ByKeyValue('a"\n\x1f', 1).ToJSON() == '{"a\\"\\n\\u001f":1}'


@pytest.mark.parametrize("text, key, value, kind", [
    ('{"n":9223372036854775807}', "n", 9223372036854775807, int),
    ('{"n":9223372036854775808}', "n", 9223372036854775808.0, float),
    ('{"n":-9223372036854775808}', "n", -9223372036854775808, int),
    ('{"n":1.0}', "n", 1.0, float),
    ('{"n":1e2}', "n", 100.0, float),
    ('{"a":1,"a":2}', "a", 2, int),
    ('{"a":[1,{"b":null}]}', "a", [1, {"b": None}], list),
    (' {"s":"\\ud83d\\ude00\\u00e9"} ', "s", "\U0001F600\u00e9", str),
])
def test_reading_values(text, key, value, kind):
    got = D.FromJSON(text).ValueAtKey(key)
    assert got == value and type(got) is kind


def test_minus_zero_reads_as_a_float():
    got = D.FromJSON('{"n":-0}').ValueAtKey("n")
    assert type(got) is float and math.copysign(1.0, got) == -1.0


@pytest.mark.parametrize("text, message", [
    ("", "EOF while parsing a value at line 1 column 0"),
    ("[]", "invalid type: sequence, expected a map at line 1 column 0"),
    ("[1]", "invalid type: sequence, expected a map at line 1 column 0"),
    ("null", "invalid type: null, expected a map at line 1 column 4"),
    ("2.5", "invalid type: floating point `2.5`, expected a map at line 1 column 3"),
    ('{"a":1} x', "trailing characters at line 1 column 9"),
    ('{"n":01}', "invalid number at line 1 column 7"),
    ('{"a":1,}', "trailing comma at line 1 column 8"),
    ('{\n  "a": tru\n}', "expected ident at line 3 column 0"),
    ('{"a":"\\uDC00"}', "lone leading surrogate in hex escape at line 1 column 12"),
    ('{"a":1e999}', "number out of range at line 1 column 10"),
])
def test_refused_texts_raise_value_error_with_the_reader_text(text, message):
    with pytest.raises(ValueError) as e:
        D.FromJSON(text)
    assert str(e.value) == message


def test_nesting_limit_counts_the_document_object():
    deep = lambda n: '{"a":' + "[" * n + "]" * n + "}"
    assert D.FromJSON(deep(126)).Len() == 1
    with pytest.raises(ValueError, match="^recursion limit exceeded at line 1 column 132$"):
        D.FromJSON(deep(127))


def test_written_key_order_is_the_iteration_order():
    d = D.ByKeysValues(["k%d" % i for i in range(30)], list(range(30)))
    assert list(json.loads(d.ToJSON())) == d.Keys()


ORDER_SCRIPT = """
import vornalith_fast as vf
d = vf.Dictionary()
for i in range(60):
    d.SetValueAtKey("key%d" % i, i)
for i in range(0, 60, 7):
    d.RemoveKey("key%d" % i)
d.SetValueAtKey("", None)
print(d.ToJSON())
print(vf.Dictionary.FromJSON(d.ToJSON()).ToJSON())
"""


def test_key_order_is_the_same_in_every_process():
    env = dict(os.environ, PYTHONPATH=os.path.dirname(vf.__file__))
    outputs = set()
    for seed in ("0", "1", "12345"):
        env["PYTHONHASHSEED"] = seed
        done = subprocess.run([sys.executable, "-c", ORDER_SCRIPT], env=env, capture_output=True, text=True,
                              timeout=60)
        assert done.returncode == 0, done.stderr
        outputs.add(done.stdout)
    assert len(outputs) == 1
    here = {}
    exec(ORDER_SCRIPT, {"print": lambda s: here.setdefault(len(here), s)})
    assert "\n".join(here.values()) + "\n" in outputs
    keys = list(json.loads(outputs.pop().splitlines()[0]))
    assert keys != sorted(keys)


# ---- random round trips ---------------------------------------------------------

scalars = (st.none() | st.booleans() | st.integers(min_value=-(2**63), max_value=2**63 - 1)
           | st.floats(allow_nan=False, allow_infinity=False) | st.text(max_size=8))
values = st.recursive(scalars, lambda inner: st.lists(inner, max_size=4), max_leaves=16)


@settings(max_examples=300, deadline=None)
@given(st.dictionaries(st.text(max_size=6), values, max_size=8))
def test_random_values_survive_every_road(content):
    d = D.ByKeysValues(list(content), list(content.values()))
    assert same(d.PythonDictionary(), content)
    text = d.ToJSON()
    back = D.FromJSON(text)
    assert same(back.PythonDictionary(), content)
    assert json.loads(text) == content
    assert same(D.ByPythonDictionary(content).PythonDictionary(), content)
