#include "py.h"

namespace vf::py {

std::string type_qualname(PyObject* o) {
    PyObject* name = PyType_GetQualName(Py_TYPE(o));
    if (!name) {
        PyErr_Clear();
        return Py_TYPE(o)->tp_name;
    }
    Py_ssize_t n = 0;
    const char* text = PyUnicode_AsUTF8AndSize(name, &n);
    std::string out = text ? std::string(text, static_cast<std::size_t>(n)) : std::string(Py_TYPE(o)->tp_name);
    if (!text) PyErr_Clear();
    Py_DECREF(name);
    return out;
}

}  // namespace vf::py
