import struct

import pytest
from hypothesis import settings

import vornalith_fast as vf
from vornalith_fast import Face, Topology, Vertex

# Property tests draw the same examples in every run, so that a failure is one
# the next run shows again; scripts/explore.sh draws new ones
# (--hypothesis-profile=explore).
settings.register_profile("repeatable", derandomize=True, database=None)
settings.register_profile("explore", derandomize=False, database=None, print_blob=True)
settings.load_profile("repeatable")


@pytest.fixture
def fresh():
    """An empty store for the test (identifiers keep growing across tests)."""
    vf.clear_store()
    yield vf
    vf.clear_store()


def uuids(objects):
    return [Topology.UUID(o) for o in objects]


def points(xy, z=0.0):
    return [Vertex.ByCoordinates(x, y, z) for x, y in xy]


@pytest.fixture
def square():
    """Four fresh vertices of the unit square, counter-clockwise from the origin."""
    return points([(0, 0), (1, 0), (1, 1), (0, 1)])


def box_faces(size=1.0):
    """The six quads of an axis-aligned box over eight shared vertices, wound outward."""
    p = [Vertex.ByCoordinates(size * (i & 1), size * ((i >> 1) & 1), size * ((i >> 2) & 1)) for i in range(8)]
    quads = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    return [Face.ByVertices([p[i] for i in q]) for q in quads]


def stale(make):
    """An object made by `make` and left behind by clear_store, its slot taken again."""
    obj = make()
    vf.clear_store()
    make()
    return obj


def check_method_table(cls, table):
    """Each (name, signature line, summary) is published as the method's text
    signature and docstring, and the methods appear in the table's order."""
    for name, line, summary in table:
        method = getattr(cls, name)
        assert method.__text_signature__ == line[line.index("("):], name
        assert method.__doc__ == summary, name
    order = [k for k in vars(cls) if k in {name for name, _, _ in table}]
    assert order == [name for name, _, _ in table]


def refused(call, error, match=None):
    """call() raises `error` (its text matching `match`) and leaves every record count as it was."""
    before = vf.store_stats()
    with pytest.raises(error, match=match) as caught:
        call()
    assert vf.store_stats() == before
    return caught


def same(a, b):
    """Equal with the same types all the way down; floats compared bit for bit."""
    if type(a) is not type(b):
        return False
    if isinstance(a, float):
        return struct.pack("<d", a) == struct.pack("<d", b)
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    return a == b
