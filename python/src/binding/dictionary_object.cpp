/*
 * Creates and frees Python objects that hold a C++ map inline: the map is moved into memory the
 * registered type allocates, and its destructor is run by hand when the object dies. The type must
 * be registered before the first object is made.
 */
#include "dictionary_object.h"

#include <new>

namespace vf::py {
namespace {
PyTypeObject* g_dictionary_type = nullptr;
}  // namespace

void register_dictionary_type(PyTypeObject* type) noexcept { g_dictionary_type = type; }
PyTypeObject* dictionary_type() noexcept { return g_dictionary_type; }

PyObject* new_dictionary_object(Dictionary map) {
    PyTypeObject* type = dictionary_type();
    PyObject* o = type->tp_alloc(type, 0);
    if (!o) throw ErrorAlreadySet{};
    auto* d = reinterpret_cast<DictionaryObject*>(o);
    // tp_alloc runs no C++ constructors, so both members are constructed in place before the
    // object is handed out.
    new (&d->borrow) BorrowFlag{};
    new (&d->map) Dictionary(std::move(map));
    return o;
}

PyObject* to_py(Dictionary&& map) { return new_dictionary_object(std::move(map)); }

void dictionary_object_dealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    reinterpret_cast<DictionaryObject*>(self)->map.~Dictionary();
    type->tp_free(self);
    Py_DECREF(type);  // heap types are owned by their instances
}

}  // namespace vf::py
