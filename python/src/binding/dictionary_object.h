// The layout of `Dictionary` objects: a map of their own, outside the store,
// guarded by the borrow rule. Entity classes make and read them through this
// header without calling the class's constructor.
#pragma once

#include "borrow.h"
#include "convert.h"
#include "python_type.h"
#include "dictionary/dictionary.h"

namespace vf::py {

struct DictionaryObject {
    PyObject_HEAD
    BorrowFlag borrow;
    Dictionary map;
};

using DictRead = SharedBorrow<DictionaryObject>;
using DictWrite = ExclusiveBorrow<DictionaryObject>;

// The `Dictionary` class, registered by the library at start-up.
void register_dictionary_type(PyTypeObject* type) noexcept;
PyTypeObject* dictionary_type() noexcept;

// A new `Dictionary` object that owns `map`.
PyObject* new_dictionary_object(Dictionary map);
// The type's deallocator (frees the map).
void dictionary_object_dealloc(PyObject* self);

// A parameter that must be a `Dictionary`, read through a shared borrow.
template <>
struct From<DictRead> {
    static DictRead convert(PyObject* o, bool) {
        if (!is_instance(o, dictionary_type())) cannot_convert(o, "Dictionary");
        return DictRead(reinterpret_cast<DictionaryObject*>(o));
    }
};
template <> struct ParamType<DictRead> {
    static std::string text() { return "Dictionary"; }
};

}  // namespace vf::py
