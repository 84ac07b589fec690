"""Every method of every class, called with odd arguments in a child process:
exceptions are fine, a crash, an abort or a hang is not."""
import subprocess
import sys
import textwrap

from child_limits import memory_cap

CHILD = memory_cap(6) + textwrap.dedent(r"""
    import itertools, math, os, resource, sys
    import vornalith_fast as vf

    def samples():
        V = vf.Vertex
        a, b, c = V.ByCoordinates(0, 0, 0), V.ByCoordinates(1, 0, 0), V.ByCoordinates(0, 1, 0)
        wire = vf.Wire.ByVertices([a, b, c])
        stale = V.ByCoordinates(5, 5, 5)
        out = [None, 0, 1, -1, 2 ** 40, -(2 ** 63), 2 ** 70, math.nan, math.inf, -0.0, 0.5, "", "xyz",
               [], [None], [a], [a, a], [a, b, c], [1.0, math.nan], (0, 0, 1), {}, True, a, wire, object()]
        out.append(vf.Edge.ByStartVertexEndVertex(a, b))
        out.append(vf.Graph.ByVerticesEdges([a, b, c], [out[-1]]))
        out.append(vf.Face.ByVertices([a, b, c]))
        return out, stale

    def arity(fn):
        sig = getattr(fn, "__text_signature__", None) or "()"
        params = [p.strip() for p in sig.strip("()").split(",") if p.strip() and p.strip() != "$self"]
        return len(params)

    values, stale = samples()
    calls = 0
    for name in vf.__all__:
        cls = getattr(vf, name)
        if not isinstance(cls, type):
            continue
        for attr in sorted(dir(cls)):
            if attr.startswith("_"):
                continue
            fn = getattr(cls, attr)
            n = arity(fn)
            is_static = "$self" not in (getattr(fn, "__text_signature__", "") or "")
            receivers = [None] if is_static else [v for v in values if isinstance(v, cls)]
            if not is_static and not receivers:
                continue
            combos = [()] if n == 0 else list(itertools.product(values, repeat=1)) + [tuple(values[i % len(values)] for i in range(k, k + n)) for k in range(len(values))]
            for recv in receivers:
                for args in combos:
                    args = tuple(args)[:n] if n else ()
                    try:
                        if recv is None:
                            getattr(cls, attr)(*args)
                        else:
                            getattr(recv, attr)(*args)
                    except Exception:
                        pass
                    calls += 1
    vf.clear_store()
    # Stale objects everywhere once more.
    for v in values:
        for attr in dir(v):
            if not attr.startswith("_") and callable(getattr(v, attr)):
                try:
                    getattr(v, attr)()
                except Exception:
                    pass
    print("calls", calls)
""")


def test_odd_arguments_never_crash_the_interpreter():
    proc = subprocess.run([sys.executable, "-c", CHILD], capture_output=True, text=True, timeout=600)
    assert proc.returncode == 0, proc.stderr[-2000:]
    assert proc.stdout.startswith("calls")
