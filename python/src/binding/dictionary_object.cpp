#include "dictionary_object.h"

#include <new>

namespace vf::py {

PyObject* new_dictionary_object(Dictionary map) {
    PyTypeObject* type = type_of(ClassId::Dictionary);
    PyObject* o = type->tp_alloc(type, 0);
    if (!o) throw ErrorAlreadySet{};
    auto* d = reinterpret_cast<DictionaryObject*>(o);
    new (&d->borrow) BorrowFlag{};
    new (&d->map) Dictionary(std::move(map));
    return o;
}

void dictionary_object_dealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    reinterpret_cast<DictionaryObject*>(self)->map.~Dictionary();
    type->tp_free(self);
    Py_DECREF(type);  // heap types are owned by their instances
}

}  // namespace vf::py
