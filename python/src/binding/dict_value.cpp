#include "dict_value.h"

#include <cstring>
#include <string>

#include "dictionary/dictionary_json.h"
#include "utilities/interrupt.h"

namespace vf::py {

namespace {

// The failures a conversion step may absorb before it tries the next step.
bool is_conversion_failure() noexcept {
    return PyErr_ExceptionMatches(PyExc_TypeError) || PyErr_ExceptionMatches(PyExc_ValueError) ||
           PyErr_ExceptionMatches(PyExc_OverflowError);
}

// After a failed try: drop a conversion failure, propagate anything else.
void absorb_or_throw() {
    if (!is_conversion_failure()) throw ErrorAlreadySet{};
    PyErr_Clear();
}

bool is_numpy_bool(PyObject* o) noexcept {
    const char* name = Py_TYPE(o)->tp_name;
    return std::strcmp(name, "numpy.bool_") == 0 || std::strcmp(name, "numpy.bool") == 0;
}

// The UTF-8 text of a str; each lone surrogate becomes one U+FFFD per byte of
// its three-byte form.
std::string text_replacing_surrogates(PyObject* s) {
    Py_ssize_t n = 0;
    if (const char* t = PyUnicode_AsUTF8AndSize(s, &n)) return std::string(t, static_cast<std::size_t>(n));
    if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) throw ErrorAlreadySet{};
    PyErr_Clear();
    const int kind = PyUnicode_KIND(s);
    const void* data = PyUnicode_DATA(s);
    std::string out;
    for (Py_ssize_t i = 0, len = PyUnicode_GET_LENGTH(s); i < len; ++i) {
        Py_UCS4 c = PyUnicode_READ(kind, data, i);
        if (c >= 0xD800 && c <= 0xDFFF) out += "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
        else Json::append_utf8(out, c);
    }
    return out;
}

// The last step: the object's str() text, or a placeholder when str() fails.
std::string str_text(PyObject* o) {
    PyObject* s = PyObject_Str(o);
    if (!s) {
        if (!is_conversion_failure()) throw ErrorAlreadySet{};
        PyErr_WriteUnraisable(o);  // reported the way an ignored error in a hook is
        PyObject* name = PyType_GetName(Py_TYPE(o));
        if (!name) {
            PyErr_Clear();
            return "<unprintable object>";
        }
        Ref hold(name);
        Py_ssize_t n = 0;
        const char* t = PyUnicode_AsUTF8AndSize(name, &n);
        if (!t) {
            PyErr_Clear();
            return "<unprintable object>";
        }
        return "<unprintable " + std::string(t, static_cast<std::size_t>(n)) + " object>";
    }
    Ref hold(s);
    return text_replacing_surrogates(s);
}

DictionaryValue convert(PyObject* o, int depth);

// Fills `out` with the converted items; false when iterating failed part way
// (the object then becomes its text).
bool convert_sequence(PyObject* o, int depth, DictionaryValue& out) {
    if (depth >= kMaxValueDepth)
        value_error("Dictionary value nested deeper than " + std::to_string(kMaxValueDepth) +
                    " levels (a list that contains itself?)");
    DictionaryValue::List items;
    if (PyList_CheckExact(o) || PyTuple_CheckExact(o)) {
        // A list may change while an item's conversion runs Python code, so its
        // length is read at every step and each item is held while converted.
        for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(o); ++i) {
            interrupt::poll_every<4>(static_cast<std::size_t>(i));
            Ref item(Py_NewRef(PySequence_Fast_GET_ITEM(o, i)));
            items.push_back(convert(item.get(), depth + 1));
        }
    } else {
        Ref it(PyObject_GetIter(o));
        if (!it) {
            absorb_or_throw();
            return false;
        }
        while (PyObject* raw = PyIter_Next(it.get())) {
            Ref item(raw);
            interrupt::poll_every<4>(items.size());
            items.push_back(convert(item.get(), depth + 1));
        }
        if (PyErr_Occurred()) {
            absorb_or_throw();
            return false;
        }
    }
    out = DictionaryValue(std::move(items));
    return true;
}

DictionaryValue convert(PyObject* o, int depth) {
    // The common exact types first; the general path below gives the same results.
    if (o == Py_None) return DictionaryValue();
    if (o == Py_True) return DictionaryValue(true);
    if (o == Py_False) return DictionaryValue(false);
    if (PyFloat_CheckExact(o)) return DictionaryValue(PyFloat_AS_DOUBLE(o));
    if (PyLong_CheckExact(o)) {
        int overflow = 0;
        long long v = PyLong_AsLongLongAndOverflow(o, &overflow);
        if (!overflow) return DictionaryValue(static_cast<std::int64_t>(v));
        double d = PyLong_AsDouble(o);
        if (!(d == -1.0 && PyErr_Occurred())) return DictionaryValue(d);
        absorb_or_throw();
        return DictionaryValue(str_text(o));
    }
    if (PyUnicode_CheckExact(o)) return DictionaryValue(text_replacing_surrogates(o));

    if (is_numpy_bool(o)) {
        int truth = PyObject_IsTrue(o);
        if (truth >= 0) return DictionaryValue(truth != 0);
        absorb_or_throw();
    }
    if (PyIndex_Check(o)) {
        Ref index(PyNumber_Index(o));
        if (!index) {
            absorb_or_throw();
        } else {
            int overflow = 0;
            long long v = PyLong_AsLongLongAndOverflow(index.get(), &overflow);
            if (!overflow) return DictionaryValue(static_cast<std::int64_t>(v));
        }
    }
    PyNumberMethods* nb = Py_TYPE(o)->tp_as_number;
    if (PyFloat_Check(o) || (nb && (nb->nb_float || nb->nb_index))) {
        double d = PyFloat_AsDouble(o);
        if (!(d == -1.0 && PyErr_Occurred())) return DictionaryValue(d);
        absorb_or_throw();
    }
    if (PyUnicode_Check(o)) {
        Py_ssize_t n = 0;
        if (const char* t = PyUnicode_AsUTF8AndSize(o, &n))
            return DictionaryValue(std::string(t, static_cast<std::size_t>(n)));
        absorb_or_throw();
    } else if (PySequence_Check(o)) {
        DictionaryValue list;
        if (convert_sequence(o, depth, list)) return list;
    }
    return DictionaryValue(str_text(o));
}

}  // namespace

DictionaryValue python_to_dict_value(PyObject* o) { return convert(o, 0); }

PyObject* dict_value_to_python(const DictionaryValue& v) {
    using Tag = DictionaryValue::Tag;
    PyObject* out = nullptr;
    switch (v.tag()) {
        case Tag::Int: out = PyLong_FromLongLong(v.as_int()); break;
        case Tag::Float: out = PyFloat_FromDouble(v.as_float()); break;
        case Tag::String: {
            const std::string& s = v.as_string();
            out = PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size()));
            break;
        }
        case Tag::Bool: out = Py_NewRef(v.as_bool() ? Py_True : Py_False); break;
        case Tag::List: {
            const DictionaryValue::List& items = v.as_list();
            Ref list = check(PyList_New(static_cast<Py_ssize_t>(items.size())));
            for (std::size_t i = 0; i < items.size(); ++i) {
                interrupt::poll_every<4>(i);
                PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), dict_value_to_python(items[i]));
            }
            return list.release();
        }
        case Tag::Dict: return dictionary_to_python(v.as_dict());
        case Tag::Null: out = Py_NewRef(Py_None); break;
    }
    if (!out) throw ErrorAlreadySet{};
    return out;
}

PyObject* to_py(const DictionaryValue& v) { return dict_value_to_python(v); }

namespace {

// A new list of one Python object per entry, in iteration order.
template <class F>
PyObject* list_of_entries(const Dictionary& map, F&& item) {
    Ref list = check(PyList_New(static_cast<Py_ssize_t>(map.size())));
    Py_ssize_t i = 0;
    for (const Dictionary::Entry& e : map) {
        interrupt::poll_every<4>(static_cast<std::size_t>(i));
        PyList_SET_ITEM(list.get(), i++, item(e));
    }
    return list.release();
}

}  // namespace

PyObject* to_py(const DictKeys& keys) {
    return list_of_entries(keys.map, [](const Dictionary::Entry& e) {
        return check(PyUnicode_FromStringAndSize(e.key.data(), static_cast<Py_ssize_t>(e.key.size()))).release();
    });
}

PyObject* to_py(const DictValues& values) {
    return list_of_entries(values.map, [](const Dictionary::Entry& e) { return dict_value_to_python(e.value); });
}

PyObject* to_py(const PythonDict& d) { return dictionary_to_python(d.map); }

PyObject* dictionary_to_python(const Dictionary& d) {
    // Made at its full size: growing a dict of millions moves all its entries
    // at once, where no poll can come.
    Ref dict = check(_PyDict_NewPresized(static_cast<Py_ssize_t>(d.size())));
    std::size_t i = 0;
    for (const Dictionary::Entry& e : d) {
        interrupt::poll_every<4>(i++);
        Ref key = check(PyUnicode_FromStringAndSize(e.key.data(), static_cast<Py_ssize_t>(e.key.size())));
        Ref value(dict_value_to_python(e.value));
        if (PyDict_SetItem(dict.get(), key.get(), value.get()) < 0) throw ErrorAlreadySet{};
    }
    return dict.release();
}

}  // namespace vf::py
