#include "classes.h"

#include <cstring>
#include <string>

#include "method.h"

namespace vf::py {

PyTypeObject* g_types[kClassCount] = {};

MethodGroup::MethodGroup(MethodDef def) : defs{def} {}
MethodGroup::MethodGroup(std::vector<MethodDef> family) : defs(std::move(family)) {}

MethodList::MethodList(std::initializer_list<MethodGroup> groups) {
    for (const MethodGroup& g : groups) insert(end(), g.defs.begin(), g.defs.end());
}

static PyObject* no_constructor(PyTypeObject* type, PyObject*, PyObject*) {
    const char* name = std::strrchr(type->tp_name, '.');
    PyErr_Format(PyExc_TypeError, "No constructor defined for %s", name ? name + 1 : type->tp_name);
    return nullptr;
}

static void plain_dealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    type->tp_free(self);
    Py_DECREF(type);  // heap types are owned by their instances
}

PyTypeObject* create_type(const ClassSpec& spec) {
    // Method tables live as long as their type, which lives as long as the process.
    auto* defs = new PyMethodDef[spec.methods.size() + 1]();
    auto* docs = new std::string[spec.methods.size()];
    for (std::size_t i = 0; i < spec.methods.size(); ++i) {
        const MethodDef& m = spec.methods[i];
        if (!register_method(spec.name, m)) return nullptr;
        docs[i] = std::string(m.signature) + "\n--\n\n" + m.summary;
        std::string_view sig(m.signature);
        auto* name = new std::string(sig.substr(0, sig.find('(')));
        defs[i] = PyMethodDef{name->c_str(), m.entry, m.flags, docs[i].c_str()};
    }
    std::vector<PyType_Slot> slots;
    slots.push_back({Py_tp_methods, defs});
    slots.push_back({Py_tp_new, reinterpret_cast<void*>(spec.tp_new ? spec.tp_new : no_constructor)});
    slots.push_back({Py_tp_dealloc, reinterpret_cast<void*>(spec.dealloc ? spec.dealloc : plain_dealloc)});
    if (spec.doc) slots.push_back({Py_tp_doc, const_cast<char*>(spec.doc)});
    if (spec.repr) slots.push_back({Py_tp_repr, reinterpret_cast<void*>(spec.repr)});
    slots.push_back({0, nullptr});
    auto* full_name = new std::string(std::string("builtins.") + spec.name);
    auto* type_spec = new PyType_Spec{full_name->c_str(), spec.basicsize, 0, Py_TPFLAGS_DEFAULT, slots.data()};
    PyObject* type = PyType_FromSpec(type_spec);
    return reinterpret_cast<PyTypeObject*>(type);
}

PyObject* make_entity(TopologyKind kind, TopologyId id, std::uint32_t index) {
    PyTypeObject* type = type_of(class_of_kind(kind));
    auto* o = static_cast<EntityObject*>(PyObject_Malloc(sizeof(EntityObject)));
    if (!o) throw std::bad_alloc();
    PyObject_Init(reinterpret_cast<PyObject*>(o), type);  // takes a reference to the heap type
    o->id = id;
    o->index = index;
    return reinterpret_cast<PyObject*>(o);
}

std::optional<AnyHandle> entity_handle(PyObject* o) noexcept {
    for (int k = 0; k < 8; ++k) {
        if (is_instance(o, static_cast<ClassId>(k))) {
            auto* e = reinterpret_cast<EntityObject*>(o);
            return AnyHandle(static_cast<TopologyKind>(k), e->id, e->index);
        }
    }
    return std::nullopt;
}

AnyHandle any_to_handle(PyObject* o) {
    if (const std::optional<AnyHandle> h = entity_handle(o)) return *h;
    value_error("Topology - Error: the input is not a topology object.");
}

}  // namespace vf::py
