// The argument binder, reached the way Python reaches it: calls of one method
// with every parameter kind (Wire.Circle: an optional Vertex, floats, a count,
// a flag, a list, a text) by position and by keyword, with values drawn from a
// palette of hostile objects and from the input itself. A call may return its
// Wire or fail with TypeError, ValueError, OverflowError, MemoryError or
// RuntimeError; any other outcome (another exception, an error return without
// an exception, a crash, a sanitizer report) is a finding.
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The palette of values, built in Python from the hostile values the property
// tests use too, and remade now and then (after clear_store) so that its
// entities name live records, all but the one that is meant to be stale.
const char* const kSetup = R"PY(
import vornalith_fast as vf
from odd_values import Name, odd_values

def palette():
    vf.clear_store()
    stale = vf.Vertex.ByCoordinates(9, 9, 9)
    vf.clear_store()
    a, b, c = vf.Vertex.ByCoordinates(0, 0, 0), vf.Vertex.ByCoordinates(1, 0, 0), vf.Vertex.ByCoordinates(0, 1, 0)
    return [a, stale, vf.Wire.ByVertices([a, b, c]), [a, b], vf.Dictionary(), "UpperRight"] + odd_values(vf)

names = ["origin", "radius", "sides", "from_angle", "to_angle", "close", "direction", "placement",
         "tolerance", "bogus", "", "ORIGIN", "".join(["rad", "ius"]), Name("sides")]
method = vf.Wire.Circle
result_type = vf.Wire
allowed = (TypeError, ValueError, OverflowError, MemoryError, RuntimeError)
)PY";

PyObject* g_space = nullptr;    // the setup's globals
PyObject* g_palette = nullptr;  // list of values
PyObject* g_names = nullptr;    // list of keyword names
PyObject* g_method = nullptr;
PyObject* g_allowed = nullptr;
unsigned g_calls = 0;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "binder_fuzzer: %s\n", what);
    if (PyErr_Occurred()) PyErr_Print();
    std::abort();
}

PyObject* global(const char* name) {
    PyObject* o = PyDict_GetItemString(g_space, name);  // borrowed
    if (!o) fail(name);
    return o;
}

void refill_palette() {
    PyObject* fresh = PyObject_CallNoArgs(global("palette"));
    if (!fresh) fail("palette()");
    Py_XSETREF(g_palette, fresh);
}

// Reads the input one byte at a time; zero once it runs out.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
};

// A new reference: a palette entry, a small integer, a float, or a text made
// of input bytes (invalid UTF-8 turns into lone surrogates).
PyObject* value(Reader& in) {
    const std::uint8_t code = in.byte();
    const Py_ssize_t n = PyList_GET_SIZE(g_palette);
    if (code < n) return Py_NewRef(PyList_GET_ITEM(g_palette, code));
    if (code < 200) return PyLong_FromLong(static_cast<long>(code) - 150);
    if (code < 250) return PyFloat_FromDouble((static_cast<double>(code) - 225.0) / 8.0);
    const std::size_t len = std::min<std::size_t>(in.byte(), in.size);
    PyObject* text = PyUnicode_DecodeUTF8(reinterpret_cast<const char*>(in.data), static_cast<Py_ssize_t>(len),
                                          "surrogateescape");
    in.data += len, in.size -= len;
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    PyStatus status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status)) fail("interpreter start-up");
    PyObject* sys_path = PySys_GetObject("path");  // borrowed
    for (const char* path : {VF_MODULE_DIR, VF_TESTS_DIR}) {
        PyObject* dir = PyUnicode_FromString(path);
        if (!sys_path || !dir || PyList_Insert(sys_path, 0, dir) != 0) fail("sys.path");
        Py_DECREF(dir);
    }
    g_space = PyDict_New();
    if (!g_space || PyDict_SetItemString(g_space, "__builtins__", PyEval_GetBuiltins()) != 0) fail("globals");
    PyObject* done = PyRun_String(kSetup, Py_file_input, g_space, g_space);
    if (!done) fail("setup");
    Py_DECREF(done);
    g_names = global("names");
    g_method = global("method");
    g_allowed = global("allowed");
    refill_palette();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in{data, size};
    std::vector<PyObject*> args;
    const std::size_t positional = in.byte() % 12;  // up to three more than the nine parameters
    for (std::size_t i = 0; i < positional; ++i) args.push_back(value(in));
    const std::size_t keywords = in.byte() % 5;
    PyObject* kwnames = keywords ? PyTuple_New(static_cast<Py_ssize_t>(keywords)) : nullptr;
    for (std::size_t k = 0; k < keywords; ++k) {
        PyObject* name = PyList_GET_ITEM(g_names, in.byte() % PyList_GET_SIZE(g_names));
        PyTuple_SET_ITEM(kwnames, static_cast<Py_ssize_t>(k), Py_NewRef(name));
        args.push_back(value(in));
    }
    for (PyObject* a : args)
        if (!a) fail("building an argument");

    PyObject* result = PyObject_Vectorcall(g_method, args.data(), positional, kwnames);
    if (result) {
        if (PyErr_Occurred()) fail("a result with an exception set");
        if (PyObject_IsInstance(result, global("result_type")) != 1) fail("a result that is not a Wire");
        Py_DECREF(result);
    } else {
        if (!PyErr_Occurred()) fail("an error return without an exception");
        if (!PyErr_ExceptionMatches(g_allowed)) fail("an exception of a type the module does not raise");
        PyErr_Clear();
    }
    for (PyObject* a : args) Py_DECREF(a);
    Py_XDECREF(kwnames);
    // Keep the store small; the palette's entities must stay live.
    if (++g_calls % 256 == 0) refill_palette();
    return 0;
}
