// The Dictionary class: a key/value map of its own, outside the store. Methods
// that change it take it exclusively; the others share it.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "binding/dict_value.h"
#include "binding/dictionary_object.h"
#include "binding/method.h"
#include "dictionary/dictionary_json.h"
#include "utilities/interrupt.h"

namespace vf::py {
namespace {

// Dictionary() takes no arguments. The MethodInfo gets a name for error messages but no
// parameters, so the binder has nothing to bind an argument to. The work below only brings the
// arguments into the form the binder reads.
PyObject* dictionary_new(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    static MethodInfo info = [] {
        MethodInfo i;
        i.full_name = "Dictionary.__new__()";
        return i;
    }();
    // The binder reads the fast-call layout: positional items, then the keyword
    // values whose names are in a tuple.
    const Py_ssize_t nargs = PyTuple_GET_SIZE(args);
    // These are borrowed pointers; the args tuple and the kwargs dict keep the objects alive
    // during the call. For Dictionary(1, a=2) the items end up as 1, 2, the names as ("a",), and
    // nargs stays 1.
    std::vector<PyObject*> items(PySequence_Fast_ITEMS(args), PySequence_Fast_ITEMS(args) + nargs);
    Ref kwnames;
    if (kwargs && PyDict_GET_SIZE(kwargs) > 0) {
        kwnames = Ref(PyTuple_New(PyDict_GET_SIZE(kwargs)));
        if (!kwnames) return nullptr;
        Py_ssize_t pos = 0, i = 0;
        PyObject *key, *value;
        // PyDict_Next lends its key and value. PyTuple_SET_ITEM takes over a reference, so the key
        // needs a new one, while the value is just pointed to. Names and values are added in the
        // same pass, which keeps them in step.
        while (PyDict_Next(kwargs, &pos, &key, &value)) {
            PyTuple_SET_ITEM(kwnames.get(), i++, Py_NewRef(key));
            items.push_back(value);
        }
    }
    // One slot for no parameters, because standard C++ has no arrays of length zero. Neither array
    // is read afterwards.
    PyObject* slots[1];
    bool given[1];
    if (!bind_arguments(info, items.data(), nargs, kwnames.get(), slots, given)) return nullptr;
    return guarded([] { return new_dictionary_object(Dictionary{}); });
}

PyObject* repr(PyObject* self) {
    return guarded([&] {
        // The hold lasts until the string has been built, so the size is read while writers are
        // kept out.
        DictRead me(reinterpret_cast<DictionaryObject*>(self));
        return to_py("Dictionary(len=" + std::to_string(me->map.size()) + ")");
    });
}

Dictionary by_key_value(std::string key, Any value) {
    Dictionary d;
    // The value is converted into a dictionary that is still local. If the conversion throws,
    // nothing half-made reaches Python.
    d.set(std::move(key), python_to_dict_value(value.obj));
    return d;
}

Dictionary by_keys_values(std::vector<std::string> keys, std::vector<Owned> values) {
    Dictionary d;
    // The shorter list decides and the rest is dropped without an error: three keys with two
    // values give two entries, and an empty list on either side gives an empty dictionary.
    const std::size_t n = std::min(keys.size(), values.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Lets a long conversion be interrupted. The exception leaves through the local
        // dictionary, which is simply destroyed.
        interrupt::poll_every<4>(i);
        d.set(std::move(keys[i]), python_to_dict_value(values[i].ref.get()));
    }
    return d;
}

Dictionary by_python_dictionary(DictArg py_dict) {
    PyObject* src = py_dict.obj;
    // The size at the start is the reference for both checks in the loop.
    const Py_ssize_t start_size = PyDict_GET_SIZE(src);
    Dictionary d;
    Py_ssize_t pos = 0, seen = 0;
    PyObject *key, *value;
    // A value's conversion may run Python code that changes the dict; the walk
    // holds each entry and checks the dict like Python's own dict iteration.
    while (PyDict_Next(src, &pos, &key, &value)) {
        // PyDict_Next returns borrowed references. If the conversion below removed this entry from
        // the dict, the key and value could be freed while still in use; these two references
        // prevent that.
        Ref hold_key(Py_NewRef(key)), hold_value(Py_NewRef(value));
        // Catches changes that leave the size as it was, such as one key removed and another
        // added, which can make the walk meet extra entries. With three entries at the start, a
        // fourth step is an error.
        if (++seen > start_size) raise(PyExc_RuntimeError, "dictionary keys changed during iteration");
        interrupt::poll_every<4>(static_cast<std::size_t>(seen));
        // Keys must be str. A key such as 1 is refused, not turned into "1".
        if (!PyUnicode_Check(key)) cannot_convert(key, "str");
        Py_ssize_t n = 0;
        const char* text = PyUnicode_AsUTF8AndSize(key, &n);
        // A str can hold lone surrogates, which have no UTF-8 form. Python has then already set
        // the exception, so it is only passed on.
        if (!text) throw ErrorAlreadySet{};
        // Copies with the explicit length, so a key containing a zero character is not cut short.
        // The buffer itself belongs to the key object.
        std::string k(text, static_cast<std::size_t>(n));
        d.set(std::move(k), python_to_dict_value(value));
        // Comes after the conversion, the step that can run Python code, and before the next
        // PyDict_Next. A change made while converting the last entry is noticed as well.
        if (PyDict_GET_SIZE(src) != start_size) raise(PyExc_RuntimeError, "dictionary changed size during iteration");
    }
    return d;
}

// The value in place: the call holds the dictionary until it is converted.
std::optional<std::reference_wrapper<const DictionaryValue>> value_at_key(const DictRead& self, std::string key) {
    // A missing key gives a null pointer and so an empty optional; it is not raised as an error
    // here.
    const DictionaryValue* v = self->map.find(key);
    if (!v) return std::nullopt;
    return std::cref(*v);
}

void set_value_at_key(const DictWrite& self, std::string key, Any value) {
    // Converts before touching the map, so a value that cannot be converted leaves the old entry
    // as it was.
    DictionaryValue v = python_to_dict_value(value.obj);
    self->map.set(std::move(key), std::move(v));
}

DictKeys keys(const DictRead& self) { return DictKeys{self->map}; }

DictValues values(const DictRead& self) { return DictValues{self->map}; }

std::uint64_t len(const DictRead& self) { return self->map.size(); }

bool is_empty(const DictRead& self) { return self->map.empty(); }

bool contains(const DictRead& self, std::string key) { return self->map.contains(key); }

void remove_key(const DictWrite& self, std::string key) { self->map.remove(key); }

void merge(const DictWrite& self, DictRead other) { self->map.merge(other->map); }

Dictionary copy(const DictRead& self) { return self->map.clone(); }

PythonDict python_dictionary(const DictRead& self) { return PythonDict{self->map}; }

std::string to_json(const DictRead& self) { return write_json(self->map); }

Dictionary from_json(std::string json) { return read_json(json); }

}  // namespace

const ClassSpec& dictionary_class() {
    // CPython reads the part of a docstring before the "--" line as the text signature, so the
    // exact form of .doc matters. The slots for creation and deallocation are filled because this
    // object carries its own map, where the entity classes use EntityObject.
    static const ClassSpec spec{
        .name = "Dictionary",
        .doc = "Dictionary()\n--\n\nPython wrapper for Dictionary",
        .basicsize = sizeof(DictionaryObject),
        .tp_new = dictionary_new,
        .repr = repr,
        .dealloc = dictionary_object_dealloc,
        .methods = {
            static_method<by_key_value>("ByKeyValue(key, value)", "Create a dictionary from a single key-value pair"),
            static_method<by_keys_values>("ByKeysValues(keys, values)", "Create a dictionary from keys and values"),
            static_method<by_python_dictionary>("ByPythonDictionary(py_dict)", "Create a dictionary from a Python dict"),
            method<value_at_key>("ValueAtKey($self, key)", "Get a value by key"),
            method<set_value_at_key>("SetValueAtKey($self, key, value)", "Set a value at a key"),
            method<keys>("Keys($self)", "Get all keys"),
            method<values>("Values($self)", "Get all values"),
            method<len>("Len($self)", "Get number of entries"),
            method<is_empty>("IsEmpty($self)", "Check if empty"),
            method<contains>("Contains($self, key)", "Check if key exists"),
            method<remove_key>("RemoveKey($self, key)", "Remove a key"),
            method<merge>("Merge($self, other)", "Merge with another dictionary (other values take precedence)"),
            method<copy>("Copy($self)", "Create a copy of this dictionary"),
            method<python_dictionary>("PythonDictionary($self)", "Convert to Python dict"),
            method<to_json>("ToJSON($self)", "Convert to JSON"),
            static_method<from_json>("FromJSON(json)", "Create from JSON"),
        },
    };
    return spec;
}

}  // namespace vf::py
