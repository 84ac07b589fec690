"""Hostile argument values, shared by the property test that calls every method
and by the argument binder's fuzz target (fuzz/binder_fuzzer.cpp)."""
import math


class Index:
    """An integer only through __index__."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


class NanFloat:
    def __float__(self):
        return math.nan


class LongSequence:
    """Claims a billion items, has three."""

    def __len__(self):
        return 10 ** 9

    def __getitem__(self, i):
        if i < 3:
            return 1.0
        raise IndexError(i)


class Name(str):
    """A str subclass, for keys and texts."""


def odd_values(vf):
    """Values of every kind a parameter may be handed, most of them wrong."""
    return [None, True, False, 0, 1, -1, 2, 3, 16, 2 ** 31, 2 ** 32, 2 ** 63, -2 ** 63 - 1, 2 ** 64, 10 ** 7 + 1,
            10 ** 30, 0.0, -0.0, 0.5, -2.5, 1e-300, 1e308, math.nan, math.inf, -math.inf, "", "center",
            "lowerleft", "x", "\ud800", "x" * 10000, Name("center"), b"ab", [], [0, 0, 1], [math.nan, 0, 0],
            [1e308, 1e308, 1e308], (1, 2, 3), [1, "a", 2], [[0]], range(3), {}, {"a": 1}, 1 + 2j, object(),
            Index(2), Index(-1), Index(2 ** 70), NanFloat(), LongSequence(), vf.Vertex]
