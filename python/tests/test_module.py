"""Module start-up: registration order, docstrings, names, the store functions."""
import importlib
import subprocess
import sys
from pathlib import Path

import pytest

import vornalith_fast as vf

CLASSES = ["Vertex", "Edge", "Wire", "Face", "Shell", "Cell", "CellComplex", "Cluster", "Topology",
           "Dictionary", "Vector", "Matrix", "Grid", "Graph", "Mesh"]

CLASS_DOCS = {
    "Vertex": "Python wrapper for Vertex",
    "Edge": "Python wrapper for Edge",
    "Wire": "Python wrapper for Wire",
    "Face": "Python wrapper for Face",
    "Shell": "Python wrapper for Shell",
    "Cell": "Python wrapper for Cell",
    "CellComplex": "Python wrapper for CellComplex",
    "Cluster": "Python wrapper for Cluster",
    "Topology": None,
    "Dictionary": "Python wrapper for Dictionary",
    "Vector": None,
    "Matrix": "Python wrapper for Matrix utility class",
    "Grid": "Python wrapper for Grid utility class",
    "Graph": "Python wrapper for Graph utility class",
    "Mesh": "Mesh generation",
}


def test_all_lists_classes_then_functions():
    assert vf.__all__ == CLASSES + ["clear_store", "store_stats"]
    assert vf.__doc__ == "Python module"


def test_repeated_import_and_reload_give_the_same_module():
    again = importlib.import_module("vornalith_fast")
    assert again is vf
    reloaded = importlib.reload(vf)
    assert reloaded is vf
    assert vf.__all__.count("Vertex") == 1 and len(vf.__all__) == 17


@pytest.mark.parametrize("name", CLASSES)
def test_class_registration(name):
    cls = getattr(vf, name)
    assert cls.__doc__ == CLASS_DOCS[name]
    assert cls.__module__ == "builtins"
    assert cls.__qualname__ == name


def test_dictionary_text_signature():
    assert vf.Dictionary.__text_signature__ == "()"


@pytest.mark.parametrize("name", [c for c in CLASSES if c != "Dictionary"])
def test_no_constructor(name):
    with pytest.raises(TypeError) as err:
        getattr(vf, name)()
    assert str(err.value) == f"No constructor defined for {name}"


@pytest.mark.parametrize("fn, doc", [(vf.clear_store, "Clear all topology data"),
                                     (vf.store_stats, "Get store statistics")])
def test_functions(fn, doc):
    assert fn.__doc__ == doc
    assert fn.__text_signature__ == "()"
    assert fn.__module__ == "vornalith_fast"


def test_method_docstrings_carry_signature_lines():
    assert vf.Vertex.X.__text_signature__ == "($self, mantissa=None, silent=False)"
    assert vf.Vertex.X.__doc__ == "Get the X coordinate (vornalithpy-compatible: optional mantissa rounding)."
    assert vf.Vertex.ByCoordinates.__text_signature__ == "(x=0.0, y=0.0, z=0.0)"
    assert vf.Vertex.Coordinates.__doc__ == (
        'Get the coordinates as a list, ordered/subset by `output_type`\n'
        '(a permutation/subset of "xyz"), optionally rounded to `mantissa`.')
    assert vf.Wire.ByVertices.__text_signature__ == "(vertices, close=True)"
    assert vf.Topology.UUID.__doc__ == ("A stable per-entity id (the kernel TopologyId) for any topology. Two\n"
                                        "references to the same kernel entity share the same UUID.")


def test_fresh_process_counts_zero_and_import_does_not_build_store():
    code = "import vornalith_fast as vf; print(vf.store_stats())"
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout
    assert out.strip() == "(0, 0, 0, 0, 0, 0, 0, 0)"


def test_second_interpreter_is_refused():
    code = """
import vornalith_fast
try:
    import _testcapi
except ImportError:
    print("skip")
    raise SystemExit
r, w = __import__("os").pipe()
script = f'''
import os
try:
    import vornalith_fast
    os.write({w}, b"imported")
except ImportError as e:
    os.write({w}, ("ImportError:" + str(e)).encode())
'''
_testcapi.run_in_subinterp(script)
print(__import__("os").read(r, 1000).decode())
print(vornalith_fast.Vertex.Origin().X())
"""
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60)
    if out.stdout.strip() == "skip":
        pytest.skip("_testcapi is not available")
    lines = out.stdout.strip().splitlines()
    assert lines[0].startswith("ImportError:") and "subinterpreters" in lines[0]
    assert lines[1] == "0.0"  # the first interpreter's module still works


ROOT = Path(__file__).resolve().parents[2]


def test_type_stub_is_the_one_the_registry_gives():
    # The committed stub must be rewritten whenever a method, a parameter, a default,
    # a docstring or a body's C++ types change.
    out = subprocess.run([sys.executable, str(ROOT / "scripts" / "make_stub.py"), "--check"],
                         capture_output=True, text=True, timeout=60)
    assert out.returncode == 0, out.stdout + out.stderr


def test_stub_data_names_every_public_function_and_method():
    declarations, methods = vf._stub_data()
    names = [name for name, _, _ in declarations]
    assert names[:4] == ["_Float", "_Sequence", "_AnyTopology", "_DictValue"]
    # Asked for by the types: the copies' type variables, and plotly's Figure (imported for type checkers).
    assert set(names[4:]) == {"_AnyTopologyT", "_AnyTopologyButClusterT", "Figure"}
    assert ("Figure", "from plotly.graph_objects import Figure", True) in declarations
    registered = {(owner, name) for owner, name, *_ in methods}
    assert len(registered) == len(methods)  # no method registered twice
    public = {("", name) for name in ("clear_store", "store_stats")}
    for cls in CLASSES:
        public |= {(cls, name) for name in dir(getattr(vf, cls)) if not name.startswith("_")}
    assert registered == public
    kinds = {(owner, name): kind for owner, name, kind, *_ in methods}
    assert kinds["Vertex", "X"] == "instance" and kinds["Vertex", "Origin"] == "static"
    assert kinds["", "store_stats"] == "function"
    assert next(m for m in methods if m[:2] == ("Vertex", "X"))[3:] == (
        [("mantissa", "SupportsIndex | None", True, None, None), ("silent", "bool", True, False, None)], "float",
        "Get the X coordinate (vornalithpy-compatible: optional mantissa rounding).")
    # "mantissa=..." in the signature line: an absent value means 6, which the stub shows.
    assert next(m for m in methods if m[:2] == ("Edge", "Length"))[3] == [
        ("mantissa", "SupportsIndex | None", True, ..., "6")]
    copies = {m[1]: m[3:5] for m in methods if m[0] == "Topology" and m[1] in ("Translate", "SetDictionary", "Show")}
    assert copies["Translate"][0][0][1] == copies["Translate"][1] == "_AnyTopologyButClusterT"
    assert copies["SetDictionary"][0][0][1] == copies["SetDictionary"][1] == "_AnyTopologyT"
    assert copies["Show"][0][0][1] == "Vertex | Edge | Wire | Face | Shell | Cell" and copies["Show"][1] == "Figure"


def test_version_is_the_packages():
    import tomllib
    with open(ROOT / "pyproject.toml", "rb") as f:
        assert vf.__version__ == tomllib.load(f)["project"]["version"]


def test_private_stub_data_stays_out_of_dir():
    assert "_stub_data" not in dir(vf) and "_stub_data" not in vars(vf)
    assert callable(vf._stub_data)  # reached all the same, by the module's __getattr__
    with pytest.raises(AttributeError, match="^module 'vornalith_fast' has no attribute 'missing'$"):
        vf.missing


def test_typed_usage_sample_runs():
    # The sample the test command type-checks against the stub is a working program too.
    out = subprocess.run([sys.executable, str(ROOT / "python" / "tests" / "typed_usage.py")],
                         capture_output=True, text=True, timeout=120)
    assert out.returncode == 0, out.stderr
    assert out.stdout.splitlines()[-1] == "typed use ran: 4 labels"
