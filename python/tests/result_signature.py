"""Result signature of the test suite: a pytest plugin that records every
result the module gives while the tests run, so that a change that must not
alter any result (a restructuring, a faster path) can be checked byte for
byte against the signature of the build before it.

A tool, not a test: nothing loads it unless asked (`scripts/result_signature.sh
<python> <out>` runs the suite with it). By hand, from the repository root:

    PYTHONHASHSEED=0 VF_SIGNATURE_OUT=sig.txt PYTHONPATH=python/tests \\
        python -m pytest -q -p no:xdist -p no:cacheprovider -p result_signature python/tests

Without VF_SIGNATURE_OUT the plugin does nothing. With VF_SIGNATURE_DETAIL=<file>
it also writes one line per recorded call (test, call number, method, digest
of its result), to find the call where two signatures part.

What is recorded: every public method of every class of `vornalith_fast`
(found by introspection of the module, so a new method is covered without
listing it) and the module's functions are replaced by wrappers that keep
their names, docstrings and text signatures. Each call's result, or for an
error the exception's type and text, is normalized and fed to the running
test's hash; calls outside any test (collection) go to the record
"<outside tests>". The output has one line `nodeid hash` per test, sorted;
the test's outcome (passed, failed, skipped) is part of its hash.

Normalization, identical from run to run and from build to build:
- entity objects by kind and geometry: a vertex by its coordinates; any other
  kind by the coordinates of its vertices in the order `Topology.Vertices`
  gives them and the numbers of its edges, wires, faces, shells, cells and
  cell complexes. Never an identifier, a UUID or a handle index;
- `Topology.UUID` results by a placeholder numbered by first appearance in the
  test (`uuid#0`, `uuid#1`, ...), so that "the same record" still shows;
- floats as hex (bit-exact, the sign of zero kept), ints, bools, None, and
  lists, tuples and dicts recursively, in their order; strings as they are,
  but for an object address in a default repr (" at 0x...>", which varies
  from run to run), and OBJ and STL text by its SHA-256;
- graphs by their vertices and edges, meshes by their counts, area and OBJ
  text, dictionaries by their Python dictionary, other objects by their type
  (and a plotly figure by its JSON data).
The normalizing reads call the original methods (never recorded) and are
queries only: they make no record, so `store_stats` and every later result
are as without the plugin.

Excluded or weakened, because legitimately nondeterministic:
- calls on threads other than the main thread are recorded as a multiset:
  each call's digest on its own, sorted at the end of the test, since which
  pool thread runs which task, and in what order, follows timing;
- `store_stats` called while other Python threads are alive, whose counts
  follow their progress;
- in the tests of THREADED_TESTS below (several threads writing one store at
  once), the order of entity lists: which of two threads makes a shared edge
  first decides its place in its vertices' parent lists (and so the order of
  `AdjacentVertices` afterwards), so lists of entities there are recorded as
  sorted lists of their normalized texts;
- work in child processes (subprocess, multiprocessing) is not seen: only the
  test's own outcome records it.
Parallel sums (a mesh's area) are split by the number of workers, so the
signature holds for one number of processors: the script pins the run to two.
Hypothesis runs derandomized with no example database (a profile loaded at
start-up), so every run draws the same examples; PYTHONHASHSEED must be fixed
(the script sets it) so that set iteration, and with it call order, repeats.
"""
import hashlib
import os
import re
import struct
import threading

import pytest

OUT = os.environ.get("VF_SIGNATURE_OUT")
DETAIL = os.environ.get("VF_SIGNATURE_DETAIL")

# Tests in which several threads write the store at once (see the docstring).
THREADED_TESTS = {
    "python/tests/test_store.py::test_threads_create_vertices_and_share_edges",
}

# Results hashed instead of written out: text whose bytes carry no more than
# its digest does.
HASHED_TEXT = {"Mesh.ToOBJ", "Mesh.ToSTL"}

# The address in a default repr ("<generator object <genexpr> at 0x7f..>"),
# which a dictionary stores as the text of a value it cannot convert.
ADDRESS = re.compile(r" at 0x[0-9a-fA-F]+>")

ENTITY_KINDS = ("Vertex", "Edge", "Wire", "Face", "Shell", "Cell", "CellComplex", "Cluster")
SUB_KINDS = ("Edges", "Wires", "Faces", "Shells", "Cells", "CellComplexes")


def float_text(x):
    if x != x:  # NaN: its bits, as float.hex drops sign and payload
        return "nan:" + struct.pack(">d", x).hex()
    return x.hex()


class Record:
    """The calls of one test: the main thread's in order, the others' as a multiset."""

    def __init__(self, nodeid):
        self.nodeid = nodeid
        self.main = hashlib.sha256()
        self.uuids = {}
        self.others = []
        self.calls = 0  # on the main thread
        self.lock = threading.Lock()
        self.unordered = nodeid in THREADED_TESTS
        self.detail = []


class Signature:
    def __init__(self, vf):
        self.vf = vf
        self.original = {}
        self.records = {}
        self.current = Record("<outside tests>")
        self.records[self.current.nodeid] = self.current
        self.main_thread = threading.main_thread()
        self.owner = os.getpid()
        self.details = {}

    # ---- wrapping -------------------------------------------------------
    def install(self):
        vf = self.vf
        for cls_name, cls in list(vars(vf).items()):
            if cls_name.startswith("_") or not isinstance(cls, type) or cls.__module__ != "builtins":
                continue
            for name, raw in list(vars(cls).items()):
                if name.startswith("_"):
                    continue
                qualified = f"{cls_name}.{name}"
                if isinstance(raw, staticmethod):
                    self.original[qualified] = raw.__func__
                    setattr(cls, name, staticmethod(self.wrapper(raw.__func__, qualified)))
                elif isinstance(raw, classmethod):
                    continue  # the module has none; a bound classmethod would need its own wrapper
                elif callable(raw):
                    self.original[qualified] = raw
                    setattr(cls, name, self.wrapper(raw, qualified))
        for name, fn in list(vars(vf).items()):
            if not name.startswith("_") and not isinstance(fn, type) and callable(fn):
                self.original[name] = fn
                setattr(vf, name, self.wrapper(fn, name))

    def wrapper(self, fn, qualified):
        record = self.record

        def call(*args, **kwargs):
            try:
                result = fn(*args, **kwargs)
            except BaseException as exc:
                record(qualified, exc, failed=True)
                raise
            record(qualified, result, failed=False)
            return result

        for attr in ("__name__", "__qualname__", "__doc__", "__text_signature__", "__module__"):
            try:
                setattr(call, attr, getattr(fn, attr))
            except (AttributeError, TypeError):
                pass
        call.__wrapped__ = fn
        return call

    # ---- recording ------------------------------------------------------
    def record(self, qualified, value, failed):
        if os.getpid() != self.owner:
            return  # a forked child: its calls are not this run's
        rec = self.current
        main = threading.current_thread() is self.main_thread
        uuids = rec.uuids if main else {}
        parts = [qualified, "\x1f"]
        if failed:
            parts.append(f"raise {type(value).__module__}.{type(value).__qualname__}: "
                         + ADDRESS.sub(" at 0x?>", str(value)))
        elif qualified == "Topology.UUID" and isinstance(value, int):
            parts.append("uuid#%d" % uuids.setdefault(value, len(uuids)))
        elif qualified in HASHED_TEXT and isinstance(value, str):
            parts.append("sha256:" + hashlib.sha256(value.encode()).hexdigest())
        else:
            try:
                self.normalize(value, parts, rec.unordered)
            except Exception as exc:  # a result that cannot be read back is still a result
                parts.append(f"<unreadable {type(value).__name__}: {type(exc).__name__}>")
        if qualified == "store_stats" and threading.active_count() > 1:
            parts[2:] = ["<store_stats while threads run>"]
        text = "".join(parts).encode("utf-8", "surrogatepass") + b"\x1e"
        with rec.lock:
            if main:
                rec.calls += 1
                rec.main.update(text)
            else:
                rec.others.append(hashlib.sha256(text).hexdigest())
            if DETAIL:
                line = f"{rec.nodeid} {rec.calls if main else '-'} {qualified} {hashlib.sha256(text).hexdigest()[:16]}"
                rec.detail.append((0, rec.calls, line) if main else (1, 0, line))

    def normalize(self, value, out, unordered):
        """Appends the normalized text of `value` to the list `out`."""
        if value is None or isinstance(value, bool):
            out.append(repr(value))
        elif isinstance(value, int):
            out.append("i%d" % value)
        elif isinstance(value, float):
            out.append("f" + float_text(value))
        elif isinstance(value, str):
            value = ADDRESS.sub(" at 0x?>", value)
            out.append("s%d:%s" % (len(value), value))
        elif isinstance(value, (list, tuple)):
            if unordered and value and all(type(v).__name__ in ENTITY_KINDS for v in value):
                items = []
                for v in value:
                    sub = []
                    self.normalize(v, sub, unordered)
                    items.append("".join(sub))
                out.append("U[" + ",".join(sorted(items)) + "]")
                return
            out.append("L[" if isinstance(value, list) else "T[")
            for v in value:
                self.normalize(v, out, unordered)
                out.append(",")
            out.append("]")
        elif isinstance(value, dict):
            out.append("D{")
            for k, v in value.items():
                self.normalize(k, out, unordered)
                out.append(":")
                self.normalize(v, out, unordered)
                out.append(",")
            out.append("}")
        elif isinstance(value, complex):
            out.append("c" + float_text(value.real) + "," + float_text(value.imag))
        else:
            kind = type(value).__name__
            if type(value).__module__ == "builtins" and kind in ENTITY_KINDS:
                self.entity(value, kind, out)
            elif type(value).__module__ == "builtins" and kind in ("Graph", "Mesh", "Dictionary"):
                getattr(self, kind.lower())(value, out, unordered)
            elif hasattr(value, "tolist"):  # numpy arrays and scalars
                out.append("np:")
                self.normalize(value.tolist(), out, unordered)
            elif hasattr(value, "to_plotly_json"):
                out.append("plotly:")
                self.normalize(value.to_plotly_json(), out, unordered)
            else:
                out.append(f"<{type(value).__module__}.{type(value).__qualname__}>")

    def call(self, name, *args):
        return self.original[name](*args)

    def coordinates(self, vertex, out):
        out.append(",".join(float_text(c) for c in self.call("Vertex.Coordinates", vertex, "xyz", None)))

    def entity(self, value, kind, out):
        out.append(kind + "(")
        if kind == "Vertex":
            self.coordinates(value, out)
        else:
            vertices = self.call("Topology.Vertices", value)
            out.append("v%d:" % len(vertices))
            for v in vertices:
                self.coordinates(v, out)
                out.append(";")
            out.append(" " + " ".join(str(len(self.call("Topology." + sub, value))) for sub in SUB_KINDS))
        out.append(")")

    def graph(self, value, out, unordered):
        out.append("Graph(")
        self.normalize(self.call("Graph.Vertices", value), out, unordered)
        self.normalize(self.call("Graph.Edges", value), out, unordered)
        out.append(")")

    def mesh(self, value, out, unordered):
        obj = self.call("Mesh.ToOBJ", value)
        out.append("Mesh(%d,%d,%s,%s)" % (self.call("Mesh.NumVertices", value), self.call("Mesh.NumTriangles", value),
                                          float_text(self.call("Mesh.Area", value)),
                                          hashlib.sha256(obj.encode()).hexdigest()))

    def dictionary(self, value, out, unordered):
        out.append("Dictionary:")
        self.normalize(self.call("Dictionary.PythonDictionary", value), out, unordered)

    # ---- per test -------------------------------------------------------
    def finish(self, rec, outcome):
        digest = rec.main.copy()
        for other in sorted(rec.others):
            digest.update(other.encode() + b"\n")
        digest.update(("outcome " + outcome).encode())
        if DETAIL:
            self.details[rec.nodeid] = rec.detail
        return digest.hexdigest()


STATE = None


def _hypothesis_profile():
    """The same examples in every run: derandomized, no saved examples replayed."""
    try:
        from hypothesis import settings
    except ImportError:
        return
    settings.register_profile("result_signature", derandomize=True, database=None, print_blob=False)
    settings.load_profile("result_signature")


if OUT:
    import vornalith_fast

    _hypothesis_profile()
    STATE = Signature(vornalith_fast)
    STATE.install()
    OUTCOMES = {}
    SIGNATURES = {}

    def pytest_configure(config):
        if config.pluginmanager.hasplugin("xdist") and (config.getoption("numprocesses", None)
                                                        or os.environ.get("PYTEST_XDIST_WORKER")):
            raise pytest.UsageError("result_signature records one process's calls in order: add -p no:xdist")

    @pytest.hookimpl(hookwrapper=True)
    def pytest_runtest_protocol(item, nextitem):
        rec = Record(item.nodeid)
        STATE.records[item.nodeid] = rec
        STATE.current = rec
        OUTCOMES[item.nodeid] = []
        yield
        STATE.current = STATE.records["<outside tests>"]
        outcomes = OUTCOMES.pop(item.nodeid)
        outcome = "failed" if "failed" in outcomes else "skipped" if "skipped" in outcomes else "passed"
        SIGNATURES[item.nodeid] = STATE.finish(rec, outcome)
        del STATE.records[item.nodeid]

    def pytest_runtest_logreport(report):
        if report.nodeid in OUTCOMES and (report.when == "call" or report.outcome != "passed"):
            OUTCOMES[report.nodeid].append(report.outcome)

    def pytest_sessionfinish(session, exitstatus):
        if os.getpid() != STATE.owner:
            return
        outside = STATE.records["<outside tests>"]
        SIGNATURES[outside.nodeid] = STATE.finish(outside, "none")
        with open(OUT, "w") as f:
            for nodeid in sorted(SIGNATURES):
                f.write(f"{nodeid} {SIGNATURES[nodeid]}\n")
        if DETAIL:
            with open(DETAIL, "w") as f:
                for nodeid in sorted(STATE.details):
                    # Other threads' calls, numbered "-", sorted after the main thread's.
                    for _, _, line in sorted(STATE.details[nodeid]):
                        f.write(line + "\n")

    def pytest_terminal_summary(terminalreporter):
        if os.getpid() == STATE.owner:
            terminalreporter.write_line(f"result signature: {len(SIGNATURES)} records written to {OUT} "
                                        f"({len(os.sched_getaffinity(0))} processors)")
