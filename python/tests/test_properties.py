"""Properties of what crosses the Python boundary, checked on generated inputs:
JSON text and dictionary values survive the module's conversions, and every
method, called with arbitrary arguments, fails only with the exception types
the module promises (in a child process, so that a crash or a hang is reported
as a failure with the call that caused it)."""
import json
import math
import os
import subprocess
import sys
import tempfile
import textwrap
import time

from hypothesis import given, settings, strategies as st

import vornalith_fast as vf
from conftest import same
from child_limits import memory_cap
from odd_values import Index

D = vf.Dictionary


# ---- JSON documents, nested objects included ----------------------------------

json_scalars = (st.none() | st.booleans() | st.integers(min_value=-(2**63), max_value=2**63 - 1)
                | st.floats(allow_nan=False, allow_infinity=False) | st.text(max_size=6))
json_values = st.recursive(
    json_scalars,
    lambda inner: st.lists(inner, max_size=4) | st.dictionaries(st.text(max_size=4), inner, max_size=4),
    max_leaves=20)
json_documents = st.dictionaries(st.text(max_size=6), json_values, max_size=6)


@settings(max_examples=100, deadline=None)
@given(json_documents, st.booleans())
def test_json_documents_read_as_the_json_module_reads_them(document, spaced):
    text = json.dumps(document, indent=1 if spaced else None, ensure_ascii=spaced)
    read = D.FromJSON(text)
    assert same(read.PythonDictionary(), json.loads(text))
    # Written again, the text reads back to the same values (the key order may
    # differ: it follows the order in which the keys were inserted).
    assert same(json.loads(read.ToJSON()), json.loads(text))
    assert same(D.FromJSON(read.ToJSON()).PythonDictionary(), json.loads(text))


# ---- any Python value, through an entity's dictionary and JSON ------------------

def stored(value, json_text=False):
    """What a value reads back as after conversion and storage: sequences become
    lists, integers beyond 64 bits floats (or their text when no float holds
    them), anything else its str(); through JSON, non-finite floats become None."""
    if value is None or isinstance(value, (bool, str)):
        return value
    if isinstance(value, Index):
        value = value.value
    if isinstance(value, int):
        if -(2**63) <= value < 2**63:
            return value
        try:
            value = float(value)
        except OverflowError:
            return str(value)
    if isinstance(value, float):
        return None if json_text and not math.isfinite(value) else value
    if isinstance(value, (list, tuple, range, bytes)):
        return [stored(v, json_text) for v in value]
    return str(value)


python_scalars = (st.none() | st.booleans() | st.integers() | st.integers(min_value=2**63, max_value=2**1100)
                  | st.floats() | st.text(max_size=6) | st.binary(max_size=4)
                  | st.integers(min_value=-(2**70), max_value=2**70).map(Index)
                  | st.dictionaries(st.text(max_size=2), st.integers(), max_size=2) | st.complex_numbers())
python_values = st.recursive(
    python_scalars, lambda inner: st.lists(inner, max_size=4) | st.tuples(inner, inner), max_leaves=16)


@settings(max_examples=100, deadline=None)
@given(st.dictionaries(st.text(max_size=6), python_values, max_size=5))
def test_values_set_on_an_entity_survive_its_dictionary_and_json(content):
    vertex = vf.Vertex.ByCoordinates(0, 0, 0)
    for key, value in content.items():
        vertex.SetDictionaryValue(key, value)
    for key, value in content.items():
        assert same(vertex.GetDictionaryValue(key), stored(value))
    through_json = D.FromJSON(vertex.GetDictionary().ToJSON())
    assert same(through_json.PythonDictionary(), {key: stored(value, True) for key, value in content.items()})


# ---- every method, arbitrary arguments, in a child process ---------------------

# About 2400 calls in all, at least five per method.
CALLS = 2400
CALL_SECONDS = 120

CHILD = memory_cap(6) + textwrap.dedent(r"""
    import os, resource, sys
    from hypothesis import HealthCheck, given, settings, strategies as st
    CALLS, LOG, HERE = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    sys.path.insert(0, HERE)
    from odd_values import odd_values
    import vornalith_fast as vf

    ALLOWED = (TypeError, ValueError, OverflowError, MemoryError, RuntimeError)
    # Hands its figure to plotly, which opens a viewer.
    SKIP = {("Topology", "Show")}

    def parameters(fn):
        sig = (getattr(fn, "__text_signature__", None) or "()").strip("()")
        parts = [p.strip() for p in sig.split(",") if p.strip()]
        instance = bool(parts) and parts[0] == "$self"
        params = [p.split("=")[0].strip() for p in parts if p != "$self"]
        required = sum("=" not in p for p in parts if p != "$self")
        return instance, params, required

    classes = [getattr(vf, n) for n in vf.__all__ if isinstance(getattr(vf, n), type)]
    methods = [(c, a) for c in classes for a in sorted(vars(c))
               if not a.startswith("_") and callable(getattr(c, a)) and (c.__name__, a) not in SKIP]

    def module_objects(result):
        items = result if isinstance(result, (list, tuple)) else [result]
        return [o for o in items if type(o).__module__ == "builtins" and type(o) in classes]

    def make_objects():
        # What the constructors make from their defaults, then from one object
        # or list of objects made so far, then one step of navigation from all
        # of it: new classes and methods join by themselves.
        found = [vf.Dictionary()]
        def collect(call):
            try:
                found.extend(module_objects(call())[:3])
            except ALLOWED:
                pass
        for cls, attr in methods:
            instance, _, required = parameters(getattr(cls, attr))
            if not instance and required == 0:
                collect(getattr(cls, attr))
        firsts = {}
        for obj in found:
            firsts.setdefault(type(obj), []).append(obj)
        arguments = [objs[0] for objs in firsts.values()] + [objs[:4] for objs in firsts.values()]
        for cls, attr in methods:
            instance, _, required = parameters(getattr(cls, attr))
            if not instance and required == 1:
                for arg in arguments:
                    collect(lambda: getattr(cls, attr)(arg))
        for obj in list(found):
            for cls, attr in methods:
                instance, params, _ = parameters(getattr(cls, attr))
                if instance and not params and isinstance(obj, cls):
                    collect(getattr(obj, attr))
        by_class = {}
        for obj in found:
            by_class.setdefault(type(obj), [])
            if len(by_class[type(obj)]) < 6:
                by_class[type(obj)].append(obj)
        return [o for objs in by_class.values() for o in objs]

    stale = make_objects()
    vf.clear_store()
    live = make_objects()  # some take the slots of the stale ones
    objects = live + stale

    class Ref:
        # Stands for objects[i] while hypothesis draws, shrinks and prints
        # (the repr of a stale object raises).
        def __init__(self, i): self.i = i
        def __repr__(self):
            o = objects[self.i]
            return "<%s %s #%d>" % ("stale" if self.i >= len(live) else "live", type(o).__name__, self.i)

    def resolve(v):
        if isinstance(v, Ref):
            return objects[v.i]
        if isinstance(v, list):
            return [resolve(x) for x in v]
        if isinstance(v, tuple):
            return tuple(resolve(x) for x in v)
        return v

    # One level of lists over flat choices: cheap to draw, so the calls, not
    # the drawing, take the time.
    leaf = st.sampled_from(odd_values(vf) + [Ref(i) for i in range(len(objects))]) | st.integers(-3, 40)
    values = leaf | st.lists(leaf, max_size=4) | st.tuples(leaf, leaf, leaf)

    def describe(v):
        text = repr(v)
        return text if len(text) < 80 else text[:77] + "..."

    EXAMPLES = max(5, CALLS // len(methods))
    log = open(LOG, "w", buffering=1)
    calls = 0
    skipped = []
    for cls, attr in methods:
        instance, params, _ = parameters(getattr(cls, attr))
        receivers = [Ref(i) for i, o in enumerate(objects) if isinstance(o, cls)] if instance else [None]
        if not receivers:
            skipped.append(cls.__name__ + "." + attr)
            continue
        keywords = (st.dictionaries(st.sampled_from(params + ["bogus"]), values, max_size=2)
                    if params else st.just({}))

        @settings(max_examples=EXAMPLES, deadline=None, database=None, derandomize=True,
                  suppress_health_check=list(HealthCheck))
        @given(st.sampled_from(receivers), st.lists(values, max_size=len(params) + 1), keywords)
        def call(receiver, args, kwargs):
            global calls
            fn = getattr(cls if receiver is None else resolve(receiver), attr)
            log.seek(0)
            log.write("%s.%s(%s)\n" % (cls.__name__, attr, ", ".join(
                [describe(a) for a in args] + ["%s=%s" % (k, describe(v)) for k, v in kwargs.items()])))
            log.truncate()
            try:
                fn(*resolve(args), **{k: resolve(v) for k, v in kwargs.items()})
            except ALLOWED:
                pass
            calls += 1

        call()
    print("calls", calls, "methods", len(methods), "without an object:", " ".join(skipped) or "none")
""")


def test_any_method_with_arbitrary_arguments_raises_only_the_promised_errors():
    # The child writes each call to the log before making it: a call that
    # leaves the log untouched for CALL_SECONDS is a hang, and the log names it.
    with tempfile.TemporaryDirectory() as scratch:
        log = os.path.join(scratch, "last_call")
        open(log, "w").close()
        child = subprocess.Popen([sys.executable, "-c", CHILD, str(CALLS), log,
                                  os.path.dirname(os.path.abspath(__file__))],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        hung = False
        while child.poll() is None:
            time.sleep(0.5)
            if time.time() - os.path.getmtime(log) > CALL_SECONDS:
                hung = True
                child.kill()
        out, err = child.communicate()
        last = open(log).read()
    assert not hung, "hung in: " + last
    assert child.returncode == 0, "last call: %s\n%s" % (last, err[-4000:])
    assert out.startswith("calls"), out
