"""How Python values become dictionary values and come back.

Each value is stored with Dictionary.ByKeyValue; the JSON text of the stored
value shows which variant it became (1 is an Int, 1.0 a Float, true a Bool).
"""

import enum
import json
import math
import os
import subprocess
import sys
from decimal import Decimal
from fractions import Fraction

import pytest

import vornalith_fast as vf

D = vf.Dictionary


def stored(value):
    """The value read back, and the JSON text of what was stored."""
    d = D.ByKeyValue("k", value)
    text = d.ToJSON()
    assert text.startswith('{"k":') and text.endswith("}")
    return d.ValueAtKey("k"), text[5:-1]


class MyStr(str):
    pass


class Color(enum.IntEnum):
    RED = 3


class IndexOnly:
    def __index__(self):
        return 5


class FloatOnly:
    def __float__(self):
        return 2.5


BIG = 2**1100  # too large even for a float

CONVERSIONS = [
    ("true", True, True, "true"),
    ("false", False, False, "false"),
    ("int", 1, 1, "1"),
    ("minus_one", -1, -1, "-1"),
    ("float", 1.0, 1.0, "1.0"),
    ("two_pow_63", 2**63, 9.223372036854776e18, "9.223372036854776e+18"),
    ("minus_two_pow_63", -(2**63), -(2**63), "-9223372036854775808"),
    ("two_pow_70", 2**70, float(2**70), "1.1805916207174113e+21"),
    ("int_beyond_float", BIG, str(BIG), json.dumps(str(BIG))),
    ("none", None, None, "null"),
    ("text", "x", "x", '"x"'),
    ("str_subclass", MyStr("hi"), "hi", '"hi"'),
    ("lone_surrogate", "a\ud800b", "a\ufffd\ufffd\ufffdb", '"a\ufffd\ufffd\ufffdb"'),
    ("tuple", (1, "x", None), [1, "x", None], '[1,"x",null]'),
    ("nested_list", [1, [2.5, None]], [1, [2.5, None]], "[1,[2.5,null]]"),
    ("bytes", b"ab", [97, 98], "[97,98]"),
    ("bytearray", bytearray(b"\x00"), [0], "[0]"),
    ("range", range(3), [0, 1, 2], "[0,1,2]"),
    ("dict_is_text", {"b": 1}, "{'b': 1}", "\"{'b': 1}\""),
    ("set_is_text", {7}, "{7}", '"{7}"'),
    ("complex_is_text", 1 + 2j, "(1+2j)", '"(1+2j)"'),
    ("int_enum", Color.RED, 3, "3"),
    ("index_only", IndexOnly(), 5, "5"),
    ("float_only", FloatOnly(), 2.5, "2.5"),
    ("decimal", Decimal("1.25"), 1.25, "1.25"),
    ("fraction", Fraction(1, 4), 0.25, "0.25"),
]


@pytest.mark.parametrize("value, back, text", [c[1:] for c in CONVERSIONS], ids=[c[0] for c in CONVERSIONS])
def test_conversion_and_back(value, back, text):
    got, got_text = stored(value)
    assert got == back
    assert type(got) is type(back)
    assert got_text == text


def test_non_finite_floats_are_kept_and_written_as_null():
    got, text = stored(float("nan"))
    assert math.isnan(got) and text == "null"
    assert stored(float("-inf")) == (float("-inf"), "null")


def test_module_objects_become_their_repr_text():
    v = vf.Vertex.ByCoordinates(1.0, 2.0, 3.0)
    assert stored(v)[0] == "Vertex(1.0000, 2.0000, 3.0000)"
    assert stored(D())[0] == "Dictionary(len=0)"


def test_generator_becomes_its_text():
    got, _ = stored(x for x in [1])
    assert got.startswith("<generator object")


def test_numpy_scalars_and_arrays():
    np = pytest.importorskip("numpy")
    assert stored(np.bool_(True)) == (True, "true")
    assert stored(np.int64(5)) == (5, "5")
    assert stored(np.float32(0.5)) == (0.5, "0.5")
    # An array refuses int and float conversion and is read as a sequence.
    assert stored(np.array([1, 2])) == ([1, 2], "[1,2]")


# ---- which failures a try may absorb -----------------------------------------


def hook_raising(exc):
    """An object whose integer conversion raises `exc` and whose float conversion gives 2.5."""

    class Hooked:
        def __index__(self):
            raise exc("from __index__")

        def __float__(self):
            return 2.5

    return Hooked()


@pytest.mark.parametrize("exc", [TypeError, ValueError, OverflowError, UnicodeError])
def test_conversion_failures_move_on_to_the_next_step(exc):
    assert stored(hook_raising(exc)) == (2.5, "2.5")


@pytest.mark.parametrize("exc", [MemoryError, KeyboardInterrupt, RuntimeError, ZeroDivisionError, KeyError])
def test_other_exceptions_propagate_and_nothing_is_stored(exc):
    d = D.ByKeyValue("k", 1)
    with pytest.raises(exc):
        d.SetValueAtKey("k", [0, hook_raising(exc)])
    assert d.PythonDictionary() == {"k": 1}
    v = vf.Vertex.ByCoordinates(0.0, 0.0, 0.0)
    with pytest.raises(exc):
        v.SetDictionaryValue("k", hook_raising(exc))
    assert v.GetDictionary().Len() == 0


class FailingSequence:
    """A sequence whose iteration fails at its second item."""

    def __init__(self, exc):
        self.exc = exc

    def __len__(self):
        return 3

    def __getitem__(self, i):
        if i == 1:
            raise self.exc("no item")
        return i

    def __str__(self):
        return "failing sequence"


def test_sequence_failing_part_way_becomes_its_text():
    assert stored(FailingSequence(ValueError)) == ("failing sequence", '"failing sequence"')
    with pytest.raises(RuntimeError, match="no item"):
        D.ByKeyValue("k", FailingSequence(RuntimeError))


class BadStr:
    def __init__(self, exc):
        self.exc = exc

    def __str__(self):
        raise self.exc("no text")

    def __repr__(self):
        return "BadStr()"


def test_failing_str_gives_a_placeholder_and_reports_unraisable(monkeypatch):
    seen = []
    monkeypatch.setattr(sys, "unraisablehook", lambda u: seen.append(u.exc_type))
    assert stored(BadStr(TypeError))[0] == "<unprintable BadStr object>"
    assert seen == [TypeError]
    with pytest.raises(MemoryError):
        D.ByKeyValue("k", BadStr(MemoryError))


# ---- nesting -----------------------------------------------------------------


def nested(levels, leaf=0, wrap=list):
    v = leaf
    for _ in range(levels):
        v = wrap([v])
    return v


def test_nesting_up_to_126_levels_is_kept_and_survives_json():
    d = D.ByKeyValue("k", nested(126, wrap=tuple))
    assert d.ValueAtKey("k") == nested(126)
    assert D.FromJSON(d.ToJSON()).ValueAtKey("k") == nested(126)


@pytest.mark.parametrize("make", [
    lambda: nested(127),
    lambda: nested(127, wrap=tuple),
    lambda: nested(200, leaf=[]),
], ids=["list", "tuple", "deeper"])
def test_deeper_nesting_is_refused_and_nothing_is_stored(make):
    d = D.ByKeyValue("k", 1)
    with pytest.raises(ValueError, match="nested deeper than 126 levels"):
        d.SetValueAtKey("k", make())
    assert d.ValueAtKey("k") == 1


def test_self_containing_sequences_are_refused():
    direct = []
    direct.append(direct)
    through_tuple = []
    through_tuple.append((1, through_tuple))
    for value in (direct, through_tuple):
        with pytest.raises(ValueError):
            D.ByKeyValue("k", value)


def test_very_deep_values_and_texts_raise_in_a_child_process():
    code = (
        "import vornalith_fast as vf\n"
        "v = 0\n"
        "for _ in range(100000):\n"
        "    v = [v]\n"
        "for call in (lambda: vf.Dictionary.ByKeyValue('k', v),\n"
        "             lambda: vf.Vertex.ByCoordinates().SetDictionaryValue('k', v),\n"
        "             lambda: vf.Dictionary.FromJSON('{\"a\":' + '[' * 100000 + ']' * 100000 + '}')):\n"
        "    try:\n"
        "        call()\n"
        "    except ValueError:\n"
        "        print('refused')\n"
    )
    env = dict(os.environ, PYTHONPATH=os.path.dirname(vf.__file__))
    done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["refused"] * 3
