// Conversions between Python objects and dictionary values, and the parameter
// kinds the dictionary methods take.
#pragma once

#include "convert.h"
#include "py.h"
#include "python_type.h"
#include "dictionary/dictionary.h"

namespace vf::py {

// Any Python object to a value: None, bool (and NumPy bool), int within 64
// bits, anything with a float conversion, str, any sequence but str (items
// converted in turn), and anything else as its str() text; tried in that order.
// A try that fails with TypeError, ValueError or OverflowError moves on to the
// next step; any other exception propagates. A sequence nested deeper than
// kMaxValueDepth (a list that contains itself included) raises ValueError.
// May run Python code of the object: call it before taking any store lock.
DictionaryValue python_to_dict_value(PyObject* o);

// A new Python object for a value (int, float, str, bool, list, dict or None).
PyObject* dict_value_to_python(const DictionaryValue& v);
// A new Python dict filled in the map's iteration order.
PyObject* dictionary_to_python(const Dictionary& d);

// Results read from a map the call holds: its keys (a list of str), its values
// (a list) and the whole map (a dict).
struct DictKeys {
    const Dictionary& map;
};
struct DictValues {
    const Dictionary& map;
};
struct PythonDict {
    const Dictionary& map;
};
PyObject* to_py(const DictKeys& keys);
PyObject* to_py(const DictValues& values);
PyObject* to_py(const PythonDict& d);

template <> struct ResultType<DictKeys> {
    static std::string text() { return "list[str]"; }
};
template <> struct ResultType<DictValues> {
    static std::string text() { return "list[_DictValue]"; }
};
template <> struct ResultType<PythonDict> {
    static std::string text() { return "dict[str, _DictValue]"; }
};

// A parameter kept alive by a strong reference for the whole call, so that a
// list item stays valid while Python code runs during later conversions.
struct Owned {
    Ref ref;
};

template <>
struct From<Owned> {
    static std::string name() { return "object"; }
    static Owned convert(PyObject* o, bool) { return Owned{Ref(Py_NewRef(o))}; }
};
template <> struct ParamType<Owned> : ParamType<Any> {};

// A parameter that must be a dict (subclasses accepted).
struct DictArg {
    PyObject* obj;
};

template <>
struct From<DictArg> {
    static DictArg convert(PyObject* o, bool) {
        if (!PyDict_Check(o)) cannot_convert(o, "dict");
        return DictArg{o};
    }
};
// Keys must be str; values are any (dict[str, object] would refuse a
// dict[str, int], dicts being invariant).
template <> struct ParamType<DictArg> {
    static std::string text() { return "dict[str, Any]"; }
};

}  // namespace vf::py
