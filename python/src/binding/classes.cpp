/*
 * Turns a ClassSpec into a CPython heap type. Method groups are flattened into one table, each
 * entry is registered into a PyMethodDef array, and the array joins the other slots handed to
 * PyType_FromSpec; a null tp_new or dealloc is replaced by the fallback defined here.
 */
#include "classes.h"

#include <cstring>
#include <string>

#include "method.h"

namespace vf::py {

MethodGroup::MethodGroup(MethodDef def) : defs{def} {}
MethodGroup::MethodGroup(std::vector<MethodDef> family) : defs(std::move(family)) {}

MethodList::MethodList(std::initializer_list<MethodGroup> groups) {
    for (const MethodGroup& g : groups) insert(end(), g.defs.begin(), g.defs.end());
}

static PyObject* no_constructor(PyTypeObject* type, PyObject*, PyObject*) {
    // tp_name is dotted: "builtins.Vertex" is reported as "Vertex".
    const char* name = std::strrchr(type->tp_name, '.');
    PyErr_Format(PyExc_TypeError, "No constructor defined for %s", name ? name + 1 : type->tp_name);
    return nullptr;
}

static void plain_dealloc(PyObject* self) {
    // The type is read first because self is gone after tp_free.
    PyTypeObject* type = Py_TYPE(self);
    type->tp_free(self);
    Py_DECREF(type);  // heap types are owned by their instances
}

PyTypeObject* create_type(const ClassSpec& spec) {
    // Method tables live as long as their type, which lives as long as the process.
    auto* defs = new PyMethodDef[spec.methods.size() + 1]();
    for (std::size_t i = 0; i < spec.methods.size(); ++i)
        if (!register_method(spec.name, spec.methods[i], defs[i])) return nullptr;
    std::vector<PyType_Slot> slots;
    slots.push_back({Py_tp_methods, defs});
    slots.push_back({Py_tp_new, reinterpret_cast<void*>(spec.tp_new ? spec.tp_new : no_constructor)});
    slots.push_back({Py_tp_dealloc, reinterpret_cast<void*>(spec.dealloc ? spec.dealloc : plain_dealloc)});
    if (spec.doc) slots.push_back({Py_tp_doc, const_cast<char*>(spec.doc)});
    if (spec.repr) slots.push_back({Py_tp_repr, reinterpret_cast<void*>(spec.repr)});
    slots.push_back({0, nullptr});
    // Not freed here: the type may keep pointing at this name after creation, so it must outlive
    // the call.
    auto* full_name = new std::string(std::string("builtins.") + spec.name);
    auto* type_spec = new PyType_Spec{full_name->c_str(), spec.basicsize, 0, Py_TPFLAGS_DEFAULT, slots.data()};
    return reinterpret_cast<PyTypeObject*>(PyType_FromSpec(type_spec));
}

}  // namespace vf::py
