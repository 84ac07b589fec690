// Converters between Python objects and C++ values, one per parameter kind.
// Every method's arguments and results pass through these; no method parses
// its own arguments.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "dictionary/dictionary.h"
#include "entity_object.h"
#include "geometry/matrix_util.h"
#include "graph/graph_clusters.h"
#include "py.h"
#include "topology/store.h"
#include "topology/types.h"
#include "utilities/interrupt.h"
#include "utilities/vec3.h"

namespace vf::py {

// ---- parameter kinds -----------------------------------------------------

// Any object, taken as it is (borrowed for the call).
struct Any {
    PyObject* obj;
};

inline constexpr KindSet kAllKinds = kinds_below(TopologyKind::Cluster);

// An object the body reads as an entity of one of `Kinds`, refusing any other
// with a text of its own (borrowed for the call). As a result: the object itself.
template <KindSet Kinds>
struct EntityOf {
    PyObject* obj;
};
using AnyEntity = EntityOf<kAllKinds>;

// An entity parameter of one of `Kinds` whose kind the result keeps: the body
// returns it (the object itself) or a SameKind (a new object of its kind), and
// the type stub types parameter and result by one type variable.
template <KindSet Kinds>
struct KeptEntity {
    PyObject* obj;
};
template <KindSet Kinds>
struct SameKind {
    AnyHandle handle;
};

// A 'mantissa=...' parameter: absent means 6 decimals, None means no rounding.
struct Mantissa {
    std::optional<std::int32_t> digits;
};

// An unsigned count of the platform's size (`sides`, `segments`, ...).
struct Count {
    std::uint64_t value;
};

// Raises the "'<type>' object cannot be converted to '<what>'" TypeError;
// `what` is the Python type a user knows ("str", "bool", "Vertex").
[[noreturn]] void cannot_convert(PyObject* o, const char* what);

// From<T>::convert(PyObject* o, bool given) -> T; a kind that may be an item of
// a list also has From<T>::name(), the Python type its errors name ("float",
// "list of float").
template <class T, class = void>
struct From;

// "list of float", "list of lists of float": a list of items named `item`.
std::string list_name(const std::string& item);

template <>
struct From<double> {
    static std::string name() { return "float"; }
    static double convert(PyObject* o, bool) {
        if (PyFloat_CheckExact(o)) return PyFloat_AS_DOUBLE(o);
        double v = PyFloat_AsDouble(o);
        if (v == -1.0 && PyErr_Occurred()) throw ErrorAlreadySet{};
        return v;
    }
};

std::int64_t index_value(PyObject* o, std::int64_t lo, std::int64_t hi);

struct IntName {
    static std::string name() { return "int"; }
};

template <>
struct From<std::int32_t> : IntName {
    static std::int32_t convert(PyObject* o, bool) {
        return static_cast<std::int32_t>(index_value(o, INT32_MIN, INT32_MAX));
    }
};
template <>
struct From<std::uint32_t> : IntName {
    static std::uint32_t convert(PyObject* o, bool) { return static_cast<std::uint32_t>(index_value(o, 0, UINT32_MAX)); }
};
template <>
struct From<std::int64_t> : IntName {
    static std::int64_t convert(PyObject* o, bool) { return index_value(o, INT64_MIN, INT64_MAX); }
};
template <>
struct From<Count> : IntName {
    static Count convert(PyObject* o, bool);
};

template <>
struct From<bool> {
    static bool convert(PyObject* o, bool);
};

template <>
struct From<std::string> {
    static std::string name() { return "str"; }
    static std::string convert(PyObject* o, bool);
};

template <>
struct From<Any> {
    static Any convert(PyObject* o, bool) { return Any{o}; }
};

template <KindSet Kinds>
struct From<EntityOf<Kinds>> {
    static EntityOf<Kinds> convert(PyObject* o, bool) { return EntityOf<Kinds>{o}; }
};

template <KindSet Kinds>
struct From<KeptEntity<Kinds>> {
    static KeptEntity<Kinds> convert(PyObject* o, bool) { return KeptEntity<Kinds>{o}; }
};

template <>
struct From<Mantissa> {
    static Mantissa convert(PyObject* o, bool given) {
        if (!given) return Mantissa{6};
        if (o == Py_None) return Mantissa{std::nullopt};
        return Mantissa{From<std::int32_t>::convert(o, true)};
    }
};

template <class T>
struct From<std::optional<T>> {
    static std::optional<T> convert(PyObject* o, bool given) {
        if (o == Py_None) return std::nullopt;
        return From<T>::convert(o, given);
    }
};

template <TopologyKind K>
struct From<Handle<K>> {
    static std::string name() { return kind_name(K); }
    static Handle<K> convert(PyObject* o, bool) {
        if (!is_entity_of(o, K)) cannot_convert(o, kind_name(K));
        auto* e = reinterpret_cast<EntityObject*>(o);
        return Handle<K>{e->id, e->index};
    }
};

// A Graph object: the handles of its two clusters (graph_object.cpp).
template <>
struct From<GraphClusters> {
    static GraphClusters convert(PyObject* o, bool);
};

// Raises the TypeError for a str given where a list of `item` is expected.
[[noreturn]] void str_for_list(const std::string& item);

// Calls f(item) for each item of a sequence other than a str, in order, with
// the refusals of a parameter that is a list of `item_name`() items.
template <class ItemName, class F>
void for_each_item(PyObject* o, ItemName item_name, F&& f) {
    if (PyUnicode_Check(o)) str_for_list(item_name());
    if (PyList_CheckExact(o) || PyTuple_CheckExact(o)) {
        // An item's conversion may run Python code that changes the list, so
        // its length is read every step.
        for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(o); ++i) {
            interrupt::poll_every<6>(static_cast<std::size_t>(i));
            Ref item(Py_NewRef(PySequence_Fast_GET_ITEM(o, i)));
            f(item.get());
        }
        return;
    }
    if (!PySequence_Check(o)) cannot_convert(o, "Sequence");
    Ref it = check(PyObject_GetIter(o));
    for (std::size_t i = 0; PyObject* next = PyIter_Next(it.get()); ++i) {
        Ref item(next);
        interrupt::poll_every<6>(i);
        f(item.get());
    }
    if (PyErr_Occurred()) throw ErrorAlreadySet{};
}

// Any sequence but a str, each item converted by its own kind.
template <class T>
struct From<std::vector<T>> {
    static std::string name() { return list_name(From<T>::name()); }
    static std::vector<T> convert(PyObject* o, bool given) {
        std::vector<T> out;
        if (PyList_CheckExact(o) || PyTuple_CheckExact(o))
            out.reserve(static_cast<std::size_t>(PySequence_Fast_GET_SIZE(o)));
        for_each_item(o, &From<T>::name, [&](PyObject* item) { out.push_back(From<T>::convert(item, given)); });
        return out;
    }
};

// A list of numbers read by its first three items, a missing one 0.0; the
// later items are converted too (a bad one is refused) and counted.
struct Xyz {
    Point3 p;
    std::size_t size = 0;
};
template <>
struct From<Xyz> {
    static std::string name() { return list_name(From<double>::name()); }
    static Xyz convert(PyObject* o, bool given) {
        Xyz v;
        double* c[3] = {&v.p.x, &v.p.y, &v.p.z};
        for_each_item(o, &From<double>::name, [&](PyObject* item) {
            const double x = From<double>::convert(item, given);
            if (v.size < 3) *c[v.size] = x;
            ++v.size;
        });
        return v;
    }
};

// A 4x4 matrix: a sequence (not a str) of 4 sequences of 4 numbers. Every item
// is converted first; the shape is checked when the body asks for the matrix,
// so a method taking two matrices reports a conversion error of the second
// before a shape error of the first.
struct MatrixArg {
    Matrix4 value{};
    const char* shape_error = nullptr;  // "Matrix must have 4 rows", "Each row must have 4 columns"
    const Matrix4& get() const {
        if (shape_error) value_error(shape_error);
        return value;
    }
};
template <>
struct From<MatrixArg> {
    static MatrixArg convert(PyObject* o, bool given);
};

// ---- results -------------------------------------------------------------

inline PyObject* to_py(PyObject* o) { return o; }  // already a new reference
inline PyObject* to_py(const Ref& o) = delete;
inline PyObject* to_py(Ref&& o) { return o.release(); }
inline PyObject* to_py(double v) { return PyFloat_FromDouble(v); }
inline PyObject* to_py(bool v) { return PyBool_FromLong(v); }
inline PyObject* to_py(std::int32_t v) { return PyLong_FromLong(v); }
inline PyObject* to_py(std::uint32_t v) { return PyLong_FromUnsignedLong(v); }
inline PyObject* to_py(std::int64_t v) { return PyLong_FromLongLong(v); }
inline PyObject* to_py(std::uint64_t v) { return PyLong_FromUnsignedLongLong(v); }
inline PyObject* to_py(const std::string& v) {
    return PyUnicode_DecodeUTF8(v.data(), static_cast<Py_ssize_t>(v.size()), "surrogatepass");
}
inline PyObject* to_py(const char* v) { return PyUnicode_FromString(v); }
inline PyObject* to_py(std::nullopt_t) { Py_RETURN_NONE; }
PyObject* to_py(const Point3& p);  // tuple of three floats
// A vector of the Vector class: a list of three floats.
struct PointList {
    Point3 p;
};
PyObject* to_py(const PointList& v);
PyObject* to_py(const Matrix4& m);  // a list of four rows, each a list of four floats
// Named values as a dict, keys in the given order.
template <class T, std::size_t N>
PyObject* to_py(const std::array<std::pair<const char*, T>, N>& fields) {
    Ref dict = check(PyDict_New());
    for (const auto& [key, value] : fields) {
        Ref item = check(to_py(value));
        if (PyDict_SetItemString(dict.get(), key, item.get()) < 0) throw ErrorAlreadySet{};
    }
    return dict.release();
}
// ((min x, min y, min z), (max x, max y, max z))
PyObject* to_py(const BoundingBox& b);
inline PyObject* to_py(const AnyHandle& h) { return handle_to_object(h); }
template <TopologyKind K>
PyObject* to_py(const Handle<K>& h) {
    return make_entity(K, h.id, h.index);
}

PyObject* to_py(const GraphClusters& g);  // a new Graph object
template <KindSet Kinds>
PyObject* to_py(const EntityOf<Kinds>& e) {
    return Py_NewRef(e.obj);
}
template <KindSet Kinds>
PyObject* to_py(const KeptEntity<Kinds>& e) {
    return Py_NewRef(e.obj);
}
template <KindSet Kinds>
PyObject* to_py(const SameKind<Kinds>& e) {
    return handle_to_object(e.handle);
}
PyObject* to_py(Dictionary&& map);           // a new Dictionary object owning the map (dictionary_object.cpp)
PyObject* to_py(const DictionaryValue& v);   // int, float, str, bool, list, dict or None (dict_value.cpp)

// A value read in place, where the body's object holds it for the call.
template <class T>
PyObject* to_py(std::reference_wrapper<T> r) {
    return to_py(r.get());
}

// A fixed-size group (a triangle's corners, a plane's coefficients) as a tuple.
template <class T, std::size_t N>
PyObject* to_py(const std::array<T, N>& items) {
    Ref tuple = check(PyTuple_New(static_cast<Py_ssize_t>(N)));
    for (std::size_t i = 0; i < N; ++i) {
        PyObject* item = to_py(items[i]);
        if (!item) throw ErrorAlreadySet{};
        PyTuple_SET_ITEM(tuple.get(), static_cast<Py_ssize_t>(i), item);
    }
    return tuple.release();
}

template <class T>
PyObject* to_py(const std::optional<T>& v) {
    if (!v) Py_RETURN_NONE;
    return to_py(*v);
}

template <class T>
PyObject* to_py(const std::vector<T>& items) {
    Ref list = check(PyList_New(static_cast<Py_ssize_t>(items.size())));
    for (std::size_t i = 0; i < items.size(); ++i) {
        PyObject* item;
        if constexpr (std::is_same_v<T, bool>) item = to_py(static_cast<bool>(items[i]));
        else item = to_py(items[i]);
        if (!item) throw ErrorAlreadySet{};
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), item);
    }
    return list.release();
}

template <class... T>
PyObject* to_py(const std::tuple<T...>& t) {
    Ref tuple = check(PyTuple_New(sizeof...(T)));
    Py_ssize_t i = 0;
    bool ok = true;
    std::apply(
        [&](const auto&... item) {
            ((ok = ok && [&] {
                  PyObject* o = to_py(item);
                  if (!o) return false;
                  PyTuple_SET_ITEM(tuple.get(), i++, o);
                  return true;
              }()),
             ...);
        },
        t);
    if (!ok) throw ErrorAlreadySet{};
    return tuple.release();
}

template <class A, class B>
PyObject* to_py(const std::pair<A, B>& p) {
    return to_py(std::tuple<const A&, const B&>(p.first, p.second));
}

}  // namespace vf::py
