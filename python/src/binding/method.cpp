/*
 * Turns a method's signature line into parameter names, defaults and a required count, then uses
 * them on each call to lay the arguments out in one slot per parameter. It also translates C++
 * exceptions into Python ones and puts the parameter's name into conversion errors. A MethodInfo
 * must be filled by registration before arguments are bound against it. Binding and registration
 * report failure by returning false with a Python exception pending.
 */
#include "method.h"

#include <cstring>
#include <exception>
#include <string_view>

#include "topology/types.h"

namespace vf::py {

// Falls back to tp_name when the qualified name can't be had, and clears the error so that
// building a message leaves no stray exception behind.
std::string type_qualname(PyObject* o) {
    PyObject* name = PyType_GetQualName(Py_TYPE(o));
    if (!name) {
        PyErr_Clear();
        return Py_TYPE(o)->tp_name;
    }
    Py_ssize_t n = 0;
    const char* text = PyUnicode_AsUTF8AndSize(name, &n);
    // The text points into the name object, so it is copied before that object is released.
    std::string out = text ? std::string(text, static_cast<std::size_t>(n)) : std::string(Py_TYPE(o)->tp_name);
    if (!text) PyErr_Clear();
    Py_DECREF(name);
    return out;
}

// Works only inside a catch handler, because the bare throw re-raises the current exception to
// sort it by type. The bad_alloc clause has to stand before std::exception, its base class, or
// memory errors would become RuntimeError.
void set_python_error_from_current_exception() noexcept {
    try {
        throw;
    } catch (const ErrorAlreadySet&) {
        // The Python exception already pending is kept as it is; SystemError is set only if there
        // is none.
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "error return without exception set");
    } catch (const Error& e) {
        PyErr_SetString(e.type, e.message.c_str());
    } catch (const KernelError& e) {
        PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (...) {
        PyErr_SetString(PyExc_SystemError, "unknown C++ exception");
    }
}

// The pending exception as one object (NULL when none), and back.
static PyObject* take_exception() {
#if PY_VERSION_HEX >= 0x030C0000
    return PyErr_GetRaisedException();
#else
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    if (!type) return nullptr;
    // Before normalizing, the value may be missing or not yet an instance of the type; the
    // traceback is then attached to it because only the value is returned.
    PyErr_NormalizeException(&type, &value, &tb);
    if (tb && value) PyException_SetTraceback(value, tb);
    Py_XDECREF(type);
    Py_XDECREF(tb);
    return value;
#endif
}

// Consumes the caller's reference to exc. PyErr_SetObject takes its own, so the older branch drops
// the caller's afterwards.
static void restore_exception(PyObject* exc) {
#if PY_VERSION_HEX >= 0x030C0000
    PyErr_SetRaisedException(exc);
#else
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exc)), exc);
    Py_DECREF(exc);
#endif
}

// Replaces a pending TypeError with one naming the parameter: "must be a number" for mantissa
// becomes "argument 'mantissa': must be a number". If building the new text or exception fails,
// the error from that failure is left pending instead.
void wrap_argument_error(PyObject* name) {
    PyObject* exc = take_exception();
    if (!exc) return;
    // The type must match exactly; subclasses of TypeError and other exceptions go back unchanged,
    // keeping their type and data.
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
            // The new exception would otherwise lose the explicit cause of the one it replaces.
            PyObject* cause = PyException_GetCause(exc);
            if (cause) PyException_SetCause(wrapped, cause);  // steals
            restore_exception(wrapped);
        }
    }
    Py_DECREF(exc);
}

static const char* was_were(Py_ssize_t n) { return n == 1 ? "was" : "were"; }

// With one required parameter out of three and four arguments given, the text reads "takes from 1
// to 3 positional arguments but 4 were given".
static void too_many_positional(const MethodInfo& info, Py_ssize_t given) {
    Py_ssize_t total = static_cast<Py_ssize_t>(info.names.size());
    if (info.required == total)
        PyErr_Format(PyExc_TypeError, "%s takes %zd positional arguments but %zd %s given", info.full_name.c_str(),
                     total, given, was_were(given));
    else
        PyErr_Format(PyExc_TypeError, "%s takes from %zd to %zd positional arguments but %zd %s given",
                     info.full_name.c_str(), info.required, total, given, was_were(given));
}

static void missing_required(const MethodInfo& info, const std::vector<std::size_t>& missing) {
    std::string names;
    for (std::size_t i = 0; i < missing.size(); ++i) {
        if (i > 0) {
            // Two names give "'a' and 'b'"; three give "'a', 'b', and 'c'", with a comma before
            // "and" as well.
            if (missing.size() > 2) names += ",";
            names += i + 1 == missing.size() ? " and " : " ";
        }
        Py_ssize_t n = 0;
        const char* text = PyUnicode_AsUTF8AndSize(info.names[missing[i]], &n);
        names += "'" + std::string(text, static_cast<std::size_t>(n)) + "'";
    }
    PyErr_Format(PyExc_TypeError, "%s missing %zd required positional %s: %s", info.full_name.c_str(),
                 static_cast<Py_ssize_t>(missing.size()), missing.size() == 1 ? "argument" : "arguments",
                 names.c_str());
}

// The caller provides slots and given with room for one entry per parameter. Slots receive
// borrowed references, so arguments and defaults must outlive their use.
bool bind_arguments(const MethodInfo& info, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                    PyObject** slots, bool* given) {
    const Py_ssize_t total = static_cast<Py_ssize_t>(info.names.size());
    // The count can carry a vectorcall flag bit, which has to be masked off before it is compared
    // or used as an index.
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
            Py_ssize_t pos = -1;
            // Parameter names are interned, so a keyword that is interned too is found by
            // comparing pointers alone. Only a miss pays for the text comparison below.
            for (Py_ssize_t i = 0; i < total; ++i)
                if (info.names[i] == key) {
                    pos = i;
                    break;
                }
            if (pos < 0) {
                for (Py_ssize_t i = 0; i < total; ++i) {
                    int eq = PyUnicode_Compare(info.names[i], key);
                    // A result of -1 means either "less than" or an error, and only the pending
                    // exception tells them apart.
                    if (eq == -1 && PyErr_Occurred()) return false;
                    if (eq == 0) {
                        pos = i;
                        break;
                    }
                }
            }
            if (pos < 0) {
                PyErr_Format(PyExc_TypeError, "%s got an unexpected keyword argument '%U'", info.full_name.c_str(),
                             key);
                return false;
            }
            // Catches a parameter already filled by position as well as one filled by an earlier
            // keyword.
            if (given[pos]) {
                PyErr_Format(PyExc_TypeError, "%s got multiple values for argument '%U'", info.full_name.c_str(),
                             info.names[pos]);
                return false;
            }
            // Keyword values follow the positional ones in args: for a call (1, b=2), nargs is 1
            // and the value of b is args[1].
            slots[pos] = args[nargs + k];
            given[pos] = true;
        }
    }
    std::vector<std::size_t> missing;
    for (Py_ssize_t i = 0; i < total; ++i) {
        // For a default, given stays false, so the converter can tell an omitted argument from the
        // same value passed explicitly.
        if (given[i]) continue;
        if (!info.defaults[i]) missing.push_back(static_cast<std::size_t>(i));
        else slots[i] = info.defaults[i];
    }
    if (!missing.empty()) {
        missing_required(info, missing);
        return false;
    }
    return true;
}

// ---- signature lines -----------------------------------------------------

static std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The object a default's text stands for: None, ..., True, False, a number or
// a double-quoted text.
static PyObject* default_object(std::string_view text) {
    // Each branch returns a new reference, or null with an exception set; the caller stores it as
    // the parameter's default.
    if (text == "None") return Py_NewRef(Py_None);
    if (text == "...") return Py_NewRef(Py_Ellipsis);
    if (text == "True") return Py_NewRef(Py_True);
    if (text == "False") return Py_NewRef(Py_False);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return PyUnicode_FromStringAndSize(text.data() + 1, static_cast<Py_ssize_t>(text.size() - 2));
    std::string s(text);
    // Text made only of digits and minus signs becomes an int, so "-1" is an int while "0.5" and
    // "1e-3" go on to the float parser.
    if (s.find_first_not_of("-0123456789") == std::string::npos) return PyLong_FromString(s.c_str(), nullptr, 10);
    PyObject* str = PyUnicode_FromString(s.c_str());
    if (!str) return nullptr;
    PyObject* value = PyFloat_FromString(str);
    Py_DECREF(str);
    return value;
}

// Fills the MethodInfo from the signature. "X($self, mantissa=None, silent=False)" yields the
// names mantissa and silent, two defaults and a required count of 0, as $self is not counted.
bool register_method(const char* class_name, const MethodDef& def) {
    MethodInfo& info = *def.info;
    std::string_view sig(def.signature);
    std::size_t open = sig.find('('), close = sig.rfind(')');
    if (info.registered || open == std::string_view::npos || close == std::string_view::npos) {
        PyErr_Format(PyExc_SystemError, "bad method definition %s.%s", class_name, def.signature);
        return false;
    }
    std::string_view name = sig.substr(0, open);
    info.full_name = std::string(class_name) + "." + std::string(name) + "()";
    std::string_view params = sig.substr(open + 1, close - open - 1);
    bool has_self = false;
    std::vector<std::string_view> parts;
    // Split on commas outside quotes.
    bool quoted = false;
    std::size_t start = 0;
    // Runs one step past the end so that the last parameter, which no comma follows, is also cut
    // off and stored.
    for (std::size_t i = 0; i <= params.size(); ++i) {
        if (i < params.size() && params[i] == '"') quoted = !quoted;
        if (i == params.size() || (params[i] == ',' && !quoted)) {
            std::string_view part = trim(params.substr(start, i - start));
            if (!part.empty()) parts.push_back(part);
            start = i + 1;
        }
    }
    for (std::string_view part : parts) {
        if (part == "$self") {
            has_self = true;
            continue;
        }
        std::size_t eq = part.find('=');
        // Without an equals sign, find gives npos and substr takes the whole part as the name.
        std::string_view pname = trim(part.substr(0, eq));
        PyObject* interned = PyUnicode_InternFromString(std::string(pname).c_str());
        if (!interned) return false;
        info.names.push_back(interned);
        if (eq == std::string_view::npos) {
            // The two counts agree only while no default has been seen. In (a, b=1, c), c arrives
            // with required 1 and two defaults stored, so it is refused.
            if (info.required != static_cast<Py_ssize_t>(info.defaults.size())) {
                PyErr_Format(PyExc_SystemError, "required parameter after a default in %s", def.signature);
                return false;
            }
            // The null keeps defaults in step with names by index and marks the parameter as
            // required for bind_arguments.
            info.defaults.push_back(nullptr);
            ++info.required;
        } else {
            PyObject* value = default_object(trim(part.substr(eq + 1)));
            if (!value) return false;
            info.defaults.push_back(value);
        }
    }
    // The arity comes from the C++ body, which reads exactly that many slots, so a signature with
    // another count must not be registered.
    if (has_self != def.instance || info.names.size() != def.arity) {
        PyErr_Format(PyExc_SystemError, "signature %s does not match its body", def.signature);
        return false;
    }
    info.registered = true;
    return true;
}

}  // namespace vf::py
