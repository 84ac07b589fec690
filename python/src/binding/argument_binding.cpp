/*
 * Lays out a vectorcall's arguments as one slot per parameter. bind_arguments places positional
 * values first, then keyword values, then defaults, and stops at the first misfit with a TypeError
 * pending; missing parameters are gathered so that one error names them all. The pointers written
 * to the slots gain no reference here. wrap_argument_error serves the conversion of the bound
 * values and rewrites the exception already pending.
 */
#include "argument_binding.h"

#include <string>
#include <vector>

namespace vf::py {
namespace {

const char* was_were(Py_ssize_t n) { return n == 1 ? "was" : "were"; }

void too_many_positional(const MethodInfo& info, Py_ssize_t given) {
    const Py_ssize_t total = static_cast<Py_ssize_t>(info.names.size());
    // One number is enough when no parameter is optional; otherwise the text gives a range, as in
    // "takes from 1 to 3 positional arguments but 4 were given".
    if (info.required == total)
        PyErr_Format(PyExc_TypeError, "%s takes %zd positional arguments but %zd %s given", info.full_name.c_str(),
                     total, given, was_were(given));
    else
        PyErr_Format(PyExc_TypeError, "%s takes from %zd to %zd positional arguments but %zd %s given",
                     info.full_name.c_str(), info.required, total, given, was_were(given));
}

void missing_required(const MethodInfo& info, const std::vector<std::size_t>& missing) {
    std::string names;
    // Two names give "'a' and 'b'"; three give "'a', 'b', and 'c'", since the comma is added only
    // when more than two are missing.
    for (std::size_t i = 0; i < missing.size(); ++i) {
        if (i > 0) {
            if (missing.size() > 2) names += ",";
            names += i + 1 == missing.size() ? " and " : " ";
        }
        Py_ssize_t n = 0;
        const char* text = PyUnicode_AsUTF8AndSize(info.names[missing[i]].get(), &n);
        names.append("'").append(text, static_cast<std::size_t>(n)).append("'");
    }
    PyErr_Format(PyExc_TypeError, "%s missing %zd required positional %s: %s", info.full_name.c_str(),
                 static_cast<Py_ssize_t>(missing.size()), missing.size() == 1 ? "argument" : "arguments",
                 names.c_str());
}

// The parameter a keyword names: interned names match by identity, any other
// str by value. -1 when none does (-2 with an exception set).
Py_ssize_t keyword_position(const MethodInfo& info, PyObject* key) {
    const Py_ssize_t total = static_cast<Py_ssize_t>(info.names.size());
    for (Py_ssize_t i = 0; i < total; ++i)
        if (info.names[i].get() == key) return i;
    for (Py_ssize_t i = 0; i < total; ++i) {
        const int eq = PyUnicode_Compare(info.names[i].get(), key);
        // -1 also means "sorts before", so only a pending exception tells a failed comparison from
        // an ordinary mismatch.
        if (eq == -1 && PyErr_Occurred()) return -2;
        if (eq == 0) return i;
    }
    return -1;
}

}  // namespace

bool bind_arguments(const MethodInfo& info, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                    PyObject** slots, bool* given) {
    const Py_ssize_t total = static_cast<Py_ssize_t>(info.names.size());
    // The count may carry the vectorcall offset flag in its top bit; it is masked off before nargs
    // is compared or used as an index.
    nargs = PyVectorcall_NARGS(nargs);
    if (nargs > total) {
        too_many_positional(info, nargs);
        return false;
    }
    for (Py_ssize_t i = 0; i < total; ++i) {
        slots[i] = i < nargs ? args[i] : nullptr;
        given[i] = i < nargs;
    }
    if (kwnames) {
        const Py_ssize_t nkw = PyTuple_GET_SIZE(kwnames);
        for (Py_ssize_t k = 0; k < nkw; ++k) {
            PyObject* key = PyTuple_GET_ITEM(kwnames, k);
            const Py_ssize_t pos = keyword_position(info, key);
            if (pos == -2) return false;
            if (pos < 0) {
                PyErr_Format(PyExc_TypeError, "%s got an unexpected keyword argument '%U'", info.full_name.c_str(),
                             key);
                return false;
            }
            if (given[pos]) {
                PyErr_Format(PyExc_TypeError, "%s got multiple values for argument '%U'", info.full_name.c_str(),
                             info.names[pos].get());
                return false;
            }
            // Keyword values follow the positional ones in args, in kwnames order: with two
            // positional arguments, the second keyword's value is args[3].
            slots[pos] = args[nargs + k];
            given[pos] = true;
        }
    }
    bool complete = true;
    // given stays false for a default, so the caller can tell it from a passed value. A null
    // default marks a required parameter.
    for (Py_ssize_t i = 0; i < total; ++i) {
        if (given[i]) continue;
        slots[i] = info.defaults[i].get();
        complete = complete && slots[i];
    }
    if (!complete) {
        std::vector<std::size_t> missing;
        for (Py_ssize_t i = 0; i < total; ++i)
            if (!slots[i]) missing.push_back(static_cast<std::size_t>(i));
        missing_required(info, missing);
        return false;
    }
    return true;
}

void wrap_argument_error(PyObject* name) {
    PyObject* exc = take_exception();
    if (!exc) return;
    // Only the exact type is rewritten: a subclass of TypeError goes back as it was.
    if (!Py_IS_TYPE(exc, reinterpret_cast<PyTypeObject*>(PyExc_TypeError))) {
        restore_exception(exc);
        return;
    }
    PyObject* text = PyObject_Str(exc);
    if (!text) {
        Py_DECREF(exc);
        return;
    }
    PyObject* message = PyUnicode_FromFormat("argument '%U': %U", name, text);
    Py_DECREF(text);
    if (message) {
        PyObject* wrapped = PyObject_CallOneArg(PyExc_TypeError, message);
        Py_DECREF(message);
        if (wrapped) {
            PyObject* cause = PyException_GetCause(exc);
            if (cause) PyException_SetCause(wrapped, cause);  // steals
            restore_exception(wrapped);
        }
    }
    Py_DECREF(exc);
}

}  // namespace vf::py
