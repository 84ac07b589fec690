/*
 * Reads the qualified name of an object's type, and moves the pending exception out of the
 * interpreter and back as one object, on Python before 3.12 too.
 */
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

PyObject* take_exception() {
#if PY_VERSION_HEX >= 0x030C0000
    return PyErr_GetRaisedException();
#else
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    if (!type) return nullptr;
    PyErr_NormalizeException(&type, &value, &tb);
    // PyErr_Fetch hands out the traceback apart from the value; attached here, it travels with the
    // one object returned.
    if (tb && value) PyException_SetTraceback(value, tb);
    Py_XDECREF(type);
    Py_XDECREF(tb);
    return value;
#endif
}

void restore_exception(PyObject* exc) {
#if PY_VERSION_HEX >= 0x030C0000
    PyErr_SetRaisedException(exc);
#else
    // PyErr_SetObject takes a reference of its own, so the caller's is dropped afterwards.
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exc)), exc);
    Py_DECREF(exc);
#endif
}

}  // namespace vf::py
