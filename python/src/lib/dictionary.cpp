// The Dictionary class: a key/value map of its own, outside the store.
#include "binding/method.h"

namespace vf::py {
namespace {

PyObject* dictionary_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    if (PyTuple_GET_SIZE(args) != 0 || (kwargs && PyDict_GET_SIZE(kwargs) != 0)) {
        PyErr_SetString(PyExc_TypeError, "Dictionary.__new__() takes 0 positional arguments but 1 was given");
        return nullptr;
    }
    return type->tp_alloc(type, 0);
}

}  // namespace

const ClassSpec& dictionary_class() {
    static const ClassSpec spec{"Dictionary", "Dictionary()\n--\n\nPython wrapper for Dictionary", sizeof(PyObject),
                                dictionary_new, nullptr, nullptr, {}};
    return spec;
}

}  // namespace vf::py
