// Method tables and the one call path every method goes through:
//   bind arguments (exact TypeError texts) -> convert each parameter in order ->
//   run the C++ body -> convert its result, with every C++ exception caught here.
//
// A method is declared once, by its signature line, its summary and its C++
// body, e.g.
//   method<&vertex_x>("X($self, mantissa=None, silent=False)", "Get the X coordinate.")
// The parameter names, the required count and the defaults come from the
// signature line, which is also the first line of the docstring.
#pragma once

#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "convert.h"
#include "py.h"

namespace vf::py {

// Filled at registration from the signature line.
struct MethodInfo {
    std::string full_name;           // "Vertex.X()"
    std::vector<PyObject*> names;    // interned parameter names (self excluded)
    std::vector<PyObject*> defaults; // default objects; nullptr for a required parameter
    Py_ssize_t required = 0;
    bool registered = false;
};

struct MethodDef {
    const char* signature;  // "X($self, mantissa=None, silent=False)"
    const char* summary;
    PyCFunction entry;
    int flags;  // METH_* flags
    MethodInfo* info;
    std::size_t arity;  // number of C++ parameters besides self
    bool instance;
};

// Fills `slots` (size info.names.size()) with borrowed arguments or defaults;
// `given` records which were passed. Returns false with the TypeError set.
bool bind_arguments(const MethodInfo& info, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                    PyObject** slots, bool* given);

// Re-raises a TypeError raised while converting a parameter as
// "argument '<name>': <text>"; any other exception passes unchanged.
void wrap_argument_error(PyObject* name);

// Translates the C++ exception in flight into a Python exception.
void set_python_error_from_current_exception() noexcept;

template <class F>
PyObject* guarded(F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        set_python_error_from_current_exception();
        return nullptr;
    }
}

template <class T>
using Param = std::remove_cv_t<std::remove_reference_t<T>>;

template <class T>
Param<T> convert_param(const MethodInfo& info, PyObject* const* slots, const bool* given, std::size_t i) {
    try {
        return From<Param<T>>::convert(slots[i], given[i]);
    } catch (...) {
        set_python_error_from_current_exception();
        wrap_argument_error(info.names[i]);
        throw ErrorAlreadySet{};
    }
}

template <class R, class Call>
PyObject* finish(Call&& call) {
    if constexpr (std::is_void_v<R>) {
        call();
        Py_RETURN_NONE;
    } else {
        return to_py(call());
    }
}

// The object an instance method is called on, as the body's first parameter.
template <class T, class = void>
struct SelfOf {
    static T get(PyObject* self) { return From<T>::convert(self, true); }
};

template <auto Fn>
struct Entry;

template <class R, class... A, R (*Fn)(A...)>
struct Entry<Fn> {
    static constexpr std::size_t arity = sizeof...(A);
    static inline MethodInfo info;

    template <std::size_t... I>
    static PyObject* run_static(PyObject* const* slots, const bool* given, std::index_sequence<I...>) {
        std::tuple<Param<A>...> values{convert_param<A>(info, slots, given, I)...};
        return finish<R>([&]() -> decltype(auto) { return std::apply(Fn, std::move(values)); });
    }

    static PyObject* call_static(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        constexpr std::size_t n = sizeof...(A);
        PyObject* slots[n + 1];
        bool given[n + 1];
        if (!bind_arguments(info, args, nargs, kwnames, slots, given)) return nullptr;
        return guarded([&] { return run_static(slots, given, std::make_index_sequence<n>{}); });
    }

    static PyObject* call_static_noargs(PyObject*, PyObject*) {
        return guarded([&] { return finish<R>([&]() -> decltype(auto) { return Fn(); }); });
    }
};

// Instance methods: the body's first parameter receives the object.
template <auto Fn>
struct InstanceEntry;

template <class R, class S, class... A, R (*Fn)(S, A...)>
struct InstanceEntry<Fn> {
    static constexpr std::size_t arity = sizeof...(A);
    static inline MethodInfo info;

    template <std::size_t... I>
    static PyObject* run(PyObject* self, [[maybe_unused]] PyObject* const* slots, [[maybe_unused]] const bool* given,
                         std::index_sequence<I...>) {
        // The object is read (and, for a Dictionary, borrowed) before the parameters.
        Param<S> me = SelfOf<Param<S>>::get(self);
        std::tuple<Param<A>...> values{convert_param<A>(info, slots, given, I)...};
        return finish<R>([&]() -> decltype(auto) {
            return std::apply([&](auto&&... v) -> decltype(auto) { return Fn(me, std::move(v)...); },
                              std::move(values));
        });
    }

    static PyObject* call(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        constexpr std::size_t n = sizeof...(A);
        PyObject* slots[n + 1];
        bool given[n + 1];
        if (!bind_arguments(info, args, nargs, kwnames, slots, given)) return nullptr;
        return guarded([&] { return run(self, slots, given, std::make_index_sequence<n>{}); });
    }

    static PyObject* call_noargs(PyObject* self, PyObject*) {
        return guarded([&] { return run(self, nullptr, nullptr, std::make_index_sequence<0>{}); });
    }
};

template <auto Fn>
MethodDef static_method(const char* signature, const char* summary) {
    using E = Entry<Fn>;
    if constexpr (E::arity == 0)
        return MethodDef{signature, summary, reinterpret_cast<PyCFunction>(&E::call_static_noargs),
                         METH_NOARGS | METH_STATIC, &E::info, 0, false};
    else
        return MethodDef{signature, summary, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&E::call_static)),
                         METH_FASTCALL | METH_KEYWORDS | METH_STATIC, &E::info, E::arity, false};
}

template <auto Fn>
MethodDef method(const char* signature, const char* summary) {
    using E = InstanceEntry<Fn>;
    if constexpr (E::arity == 0)
        return MethodDef{signature, summary, reinterpret_cast<PyCFunction>(&E::call_noargs), METH_NOARGS, &E::info, 0,
                         true};
    else
        return MethodDef{signature, summary, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&E::call)),
                         METH_FASTCALL | METH_KEYWORDS, &E::info, E::arity, true};
}

// A repr slot from a body that takes the object (as its handle) and returns the text:
//   ClassSpec{..., repr_slot<&edge_repr>, ...}
template <auto Fn>
struct ReprEntry;

template <class S, std::string (*Fn)(S)>
struct ReprEntry<Fn> {
    static PyObject* call(PyObject* self) {
        return guarded([&] { return to_py(Fn(SelfOf<Param<S>>::get(self))); });
    }
};

template <auto Fn>
inline constexpr reprfunc repr_slot = &ReprEntry<Fn>::call;

// Fills a MethodInfo from its signature line; false (with an exception set)
// when the line and the C++ body disagree.
bool register_method(const char* class_name, const MethodDef& def);

}  // namespace vf::py
