// Module start-up: the interpreter guard, the module cell, the fifteen classes
// and the two store functions, each also listed in __all__, __version__, and
// the private _stub_data function.
#include <algorithm>
#include <array>
#include <atomic>

#include "binding/call_boundary.h"
#include "binding/method.h"
#include "binding/store_access.h"
#include "binding/stub_data.h"
#include "lib/class_registry.h"

namespace vf::py {
namespace {

void clear_store() { clear_global_store(); }

std::array<std::uint64_t, kKindCount> store_stats() {
    const RecordCounts counts = with_store([](TopologyStore& s) { return s.stats(); });
    std::array<std::uint64_t, kKindCount> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = counts[i];
    return out;
}

// Registered like methods (one call path, typed for the stub), without a class.
constexpr std::size_t kFunctionCount = 2;
PyMethodDef g_functions[kFunctionCount + 1] = {};

bool register_functions() {
    if (g_functions[0].ml_name) return true;  // once per process
    const MethodDef defs[kFunctionCount] = {
        static_method<clear_store>("clear_store()", "Clear all topology data"),
        static_method<store_stats>("store_stats()", "Get store statistics"),
    };
    PyMethodDef made[kFunctionCount];
    for (std::size_t i = 0; i < kFunctionCount; ++i)
        if (!register_method(nullptr, defs[i], made[i])) return false;
    std::copy(made, made + kFunctionCount, g_functions);
    return true;
}

PyObject* stub_data_function(PyObject*, PyObject*) { return guarded([] { return stub_data(); }); }

PyMethodDef g_stub_data = {
    "_stub_data", stub_data_function, METH_NOARGS,
    "_stub_data()\n--\n\n"
    "Private, not part of the public API, and may change in any release: the\n"
    "registered methods and functions with their parameters, defaults, Python\n"
    "types and summaries, from which scripts/make_stub.py writes the type stub."};

// The module's __getattr__, asked only for names its dict lacks: _stub_data is
// reached through it, so that the private function stays out of dir() and
// editors' completion.
PyObject* module_getattr(PyObject* module, PyObject* name) {
    if (PyUnicode_Check(name) && PyUnicode_CompareWithASCIIString(name, g_stub_data.ml_name) == 0) {
        Ref module_name(PyModule_GetNameObject(module));
        return module_name ? PyCFunction_NewEx(&g_stub_data, nullptr, module_name.get()) : nullptr;
    }
    PyErr_Format(PyExc_AttributeError, "module '%s' has no attribute '%U'", PyModule_GetName(module), name);
    return nullptr;
}

PyMethodDef g_module_getattr = {"__getattr__", module_getattr, METH_O, nullptr};

// m_size 0 (not -1): the interpreter then calls the initializer for every import
// instead of copying a cached module into another interpreter behind our back.
PyModuleDef g_module_def = {PyModuleDef_HEAD_INIT, "vornalith_fast", "Python module", 0, nullptr,
                            nullptr, nullptr, nullptr, nullptr};

std::atomic<std::int64_t> g_interpreter{-1};
PyObject* g_module = nullptr;  // the module cell

// Adds `value` (a new reference) under `name` and appends the name to __all__.
bool add_public(PyObject* module, PyObject* all, const char* name, PyObject* value) {
    if (!value) return false;
    Ref hold(value);
    Ref text(PyUnicode_FromString(name));
    if (!text || PyList_Append(all, text.get()) < 0) return false;
    return PyModule_AddObjectRef(module, name, value) == 0;
}

bool initialise(PyObject* module) {
    watch_for_sigint();
    Ref all(PyList_New(0));
    if (!all || PyModule_AddObjectRef(module, "__all__", all.get()) < 0) return false;
    if (!create_classes()) return false;
    for (int i = 0; i < kClassCount; ++i) {
        const auto id = static_cast<ClassId>(i);
        PyObject* type = Py_NewRef(reinterpret_cast<PyObject*>(type_of(id)));
        if (!add_public(module, all.get(), class_name(id), type)) return false;
    }
    Ref name(PyUnicode_FromString("vornalith_fast"));
    if (!name) return false;
    if (!register_functions()) return false;
    for (PyMethodDef* def = g_functions; def->ml_name; ++def)
        if (!add_public(module, all.get(), def->ml_name, PyCFunction_NewEx(def, nullptr, name.get()))) return false;
    if (PyModule_AddStringConstant(module, "__version__", VF_VERSION) < 0) return false;
    Ref getattr_fn(PyCFunction_NewEx(&g_module_getattr, module, name.get()));
    return getattr_fn && PyModule_AddObjectRef(module, g_module_getattr.ml_name, getattr_fn.get()) == 0;
}

}  // namespace
}  // namespace vf::py

PyMODINIT_FUNC PyInit_vornalith_fast() {
    using namespace vf::py;
    PyInterpreterState* interp = PyInterpreterState_Get();
    std::int64_t id = PyInterpreterState_GetID(interp);
    if (id < 0) return nullptr;
    std::int64_t expected = -1;
    if (!g_interpreter.compare_exchange_strong(expected, id) && expected != id) {
        PyErr_SetString(PyExc_ImportError,
                        "vornalith_fast does not yet support subinterpreters: it was first imported by another "
                        "interpreter of this process");
        return nullptr;
    }
    if (g_module) return Py_NewRef(g_module);
    PyObject* module = PyModule_Create(&g_module_def);
    if (!module) return nullptr;
    if (!initialise(module)) {
        Py_DECREF(module);
        return nullptr;
    }
    g_module = Py_NewRef(module);
    return module;
}
