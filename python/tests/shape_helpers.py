"""Shared by the shape tests: an empty store per test, record-count deltas and
huge counts refused in a child process."""
import subprocess
import sys
import textwrap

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


REFUSE_ALL = textwrap.dedent("""
    import vornalith_fast as vf
    from vornalith_fast import Cell, Face, Vertex, Wire
    {setup}
    before = vf.store_stats()
    for call in [{calls}]:
        try:
            call()
        except ValueError:
            pass
        else:
            raise SystemExit("accepted a huge count")
    assert vf.store_stats() == before, vf.store_stats()
    print("refused")
""")


def refused_in_child(calls, setup=""):
    """Each of `calls` (source texts of lambdas, run after `setup`) raises
    ValueError in a child process with a time limit, making no record."""
    script = REFUSE_ALL.format(setup=setup, calls=", ".join(calls))
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "refused"
