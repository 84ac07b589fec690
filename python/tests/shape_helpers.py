"""Shared by the shape tests: an empty store per test and record-count deltas."""
import pytest

import vornalith_fast as vf


@pytest.fixture(autouse=True)
def empty_store():
    vf.clear_store()


def added(make):
    """Runs make() and returns (its result, the store_stats delta of every kind)."""
    before = vf.store_stats()
    result = make()
    return result, tuple(a - b for a, b in zip(vf.store_stats(), before))
