// Module start-up: the interpreter guard, the module cell, the fifteen classes
// and the two store functions, each also listed in __all__.
#include <atomic>

#include "binding/call_boundary.h"
#include "binding/store_access.h"
#include "lib/class_registry.h"

namespace vf::py {
namespace {

PyObject* clear_store(PyObject*, PyObject*) {
    return guarded([] {
        clear_global_store();
        Py_RETURN_NONE;
    });
}

PyObject* store_stats(PyObject*, PyObject*) {
    return guarded([] {
        auto counts = with_store([](TopologyStore& s) { return s.stats(); });
        Ref t = check(PyTuple_New(kKindCount));
        for (int i = 0; i < kKindCount; ++i)
            PyTuple_SET_ITEM(t.get(), i, check(PyLong_FromSize_t(counts[static_cast<std::size_t>(i)])).release());
        return t.release();
    });
}

PyMethodDef g_functions[] = {
    {"clear_store", clear_store, METH_NOARGS, "clear_store()\n--\n\nClear all topology data"},
    {"store_stats", store_stats, METH_NOARGS, "store_stats()\n--\n\nGet store statistics"},
    {nullptr, nullptr, 0, nullptr},
};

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
    for (PyMethodDef* def = g_functions; def->ml_name; ++def)
        if (!add_public(module, all.get(), def->ml_name, PyCFunction_NewEx(def, nullptr, name.get()))) return false;
    return true;
}

}  // namespace
}  // namespace vf::py

extern "C" PyMODINIT_FUNC PyInit_vornalith_fast() {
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
