"""Running out of memory never ends the process: a call raises MemoryError
naming the method (and, where known, what it was making) and leaves the store
as it was. Each case runs in a child interpreter whose address space is
capped (RLIMIT_AS) a few megabytes above its size."""
import json
import os
import subprocess
import sys
import textwrap

import pytest

from child_limits import CAP_ABOVE_NOW

# AddressSanitizer reserves terabytes of shadow memory, so no address-space
# cap applies to the sanitized run.
pytestmark = pytest.mark.skipif("asan" in os.environ.get("LD_PRELOAD", ""),
                                reason="the sanitizer's allocator is not capped by the address-space limit")


def run_child(code, timeout=240):
    """Runs TRY and the code in a child; its last line of output, read as JSON."""
    proc = subprocess.run([sys.executable, "-c", CAP_ABOVE_NOW + TRY + textwrap.dedent(code)],
                          capture_output=True, text=True, timeout=timeout)
    assert proc.returncode == 0, f"exit {proc.returncode}: {proc.stderr[-2000:]}"
    return json.loads(proc.stdout.splitlines()[-1])


TRY = """
import json, vornalith_fast as vf
def tried(call):
    before = vf.store_stats()
    try:
        call()
        return ["made"]
    except MemoryError as e:
        return [str(e), vf.store_stats() == before]
"""


# The first Boolean of a process starts the pool's driver thread, and its
# workers throw for the first time. Under a tight cap a thread that could not
# start, or could not get its thread-local state when it threw, used to end
# the process ("cannot allocate memory for thread-local data: ABORT", exit
# 127, seen with spheres of 1000 x 500 segments) or raise RuntimeError.
@pytest.mark.parametrize("margin, segments", [(4, 600), (8, 600), (16, 1000), (64, 1000), (96, 1000)])
def test_the_first_boolean_under_a_memory_cap_raises_or_answers(margin, segments):
    got = run_child(f"""
        from vornalith_fast import Cell, Topology
        a = Cell.Sphere(u_segments={segments}, v_segments={segments // 2})
        b = Cell.Sphere(center_x=0.5, u_segments={segments}, v_segments={segments // 2})
        cap({margin})
        out = tried(lambda: Topology.Union(a, b))
        lift()
        # The pool works on.
        out.append(Topology.Union(Cell.Box(), Cell.Box(width=2)) is not None)
        print(json.dumps(out))
    """)
    assert got in (["made", True], ["Topology.Union: not enough memory", True, True]), got


# Here the capped call is the first use of the pool at all: the pool starts
# only when its threads' stacks fit, and the call runs on the calling thread
# meanwhile.
@pytest.mark.parametrize("margin", [1, 16, 32, 48])
def test_the_pools_start_under_a_memory_cap_raises_or_answers(margin):
    got = run_child(f"""
        from vornalith_fast import Cell, Topology
        a = Cell.Sphere(u_segments=60, v_segments=30)
        b = Cell.Sphere(center_x=0.5, u_segments=60, v_segments=30)
        cap({margin})
        out = tried(lambda: Topology.Union(a, b))
        lift()
        union = Topology.Union(a, b)
        out.append(round(union.Volume(), 6) == round(Topology.Union(a, b).Volume(), 6))
        print(json.dumps(out))
    """)
    assert got in (["made", True], ["Topology.Union: not enough memory", True, True]), got
