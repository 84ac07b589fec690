// Method tables and the one call path every method goes through:
//   bind arguments (exact TypeError texts) -> convert each parameter in order ->
//   run the C++ body -> convert its result, with every C++ exception caught here.
//
// A method is declared once, by its signature line, its summary and its C++
// body, e.g.
//   method<&vertex_x>("X($self, mantissa=None, silent=False)", "Get the X coordinate.")
// The parameter names, the required count and the defaults come from the
// signature line, which is also the first line of the docstring. They belong
// to the registered method (method_registry.h), not to the body: one body may
// serve several methods, in one class or in several. The Python types of the
// parameters and the result come from the body's C++ types (python_type.h).
#pragma once

#include <array>
#include <cstddef>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "argument_binding.h"
#include "call_boundary.h"
#include "classes.h"
#include "convert.h"
#include "graph_object.h"
#include "method_registry.h"
#include "py.h"
#include "python_type.h"

namespace vf::py {

// One item of a method table.
struct MethodDef {
    const char* signature;  // "X($self, mantissa=None, silent=False)"
    const char* summary;
    Invoker invoke;         // the body's
    std::size_t arity;      // number of C++ parameters besides self
    bool instance;
    TypeTexts (*types)();   // the body's Python types, for the type stub
};

template <class T>
using Param = std::remove_cv_t<std::remove_reference_t<T>>;

template <class T>
Param<T> convert_param(const MethodInfo& info, PyObject* const* slots, const bool* given, std::size_t i) {
    try {
        return From<Param<T>>::convert(slots[i], given[i]);
    } catch (const interrupt::Interrupted&) {
        throw;  // the call's, not the argument's: its handler runs once the call has unwound
    } catch (const std::bad_alloc&) {
        throw;  // named after the method
    } catch (...) {
        set_python_error_from_current_exception();
        wrap_argument_error(info.names[i].get());
        throw ErrorAlreadySet{};
    }
}

// The Python types of a body's parameters `A` and result `R`.
template <class R, class... A>
TypeTexts types_of() {
    return TypeTexts{{ParamType<Param<A>>::text()...}, {absent_text<Param<A>>()...},
                     ResultType<std::remove_cvref_t<R>>::text()};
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

// The Graph objects among a body's parameters, in order (none for most bodies).
template <class... P>
inline constexpr std::size_t kGraphCount = (std::size_t{std::is_same_v<P, GraphClusters>} + ... + 0);

template <class... P>
std::array<GraphClusters, kGraphCount<P...>> graphs_among(const P&... p) {
    std::array<GraphClusters, kGraphCount<P...>> out{};
    [[maybe_unused]] std::size_t i = 0;
    (
        [&] {
            if constexpr (std::is_same_v<P, GraphClusters>) out[i++] = p;
        }(),
        ...);
    return out;
}

// finish<R>(call), where a stale-handle refusal names the Graph when a cluster
// of one of `graphs` is what is stale.
template <class R, std::size_t N, class Call>
PyObject* finish_naming_graphs(const std::array<GraphClusters, N>& graphs, Call&& call) {
    if constexpr (N == 0) {
        return finish<R>(call);
    } else {
        try {
            return finish<R>(call);
        } catch (const StaleHandleError&) {
            rethrow_naming_stale_graph(graphs);
        }
    }
}

// The object an instance method is called on, as the body's first parameter.
template <class T, class = void>
struct SelfOf {
    static T get(PyObject* self) { return From<T>::convert(self, true); }
};

// Static methods: every parameter comes from the call's arguments.
template <auto Fn>
struct Entry;

template <class R, class... A, R (*Fn)(A...)>
struct Entry<Fn> {
    static constexpr std::size_t arity = sizeof...(A);
    static constexpr auto types = &types_of<R, A...>;

    template <std::size_t... I>
    static PyObject* run(const MethodInfo& info, PyObject* const* slots, const bool* given,
                         std::index_sequence<I...>) {
        std::tuple<Param<A>...> values{convert_param<A>(info, slots, given, I)...};
        const auto graphs = std::apply([](const auto&... v) { return graphs_among(v...); }, values);
        return finish_naming_graphs<R>(graphs,
                                       [&]() -> decltype(auto) { return std::apply(Fn, std::move(values)); });
    }

    // A method without parameters is called without arguments (METH_NOARGS).
    static PyObject* invoke(PyObject*, [[maybe_unused]] PyObject* const* args, [[maybe_unused]] Py_ssize_t nargs,
                            [[maybe_unused]] PyObject* kwnames, [[maybe_unused]] const MethodInfo& info) {
        if constexpr (arity == 0) {
            return guarded([&] { return finish<R>([&]() -> decltype(auto) { return Fn(); }); }, &info.full_name);
        } else {
            PyObject* slots[arity];
            bool given[arity];
            if (!bind_arguments(info, args, nargs, kwnames, slots, given)) return nullptr;
            return guarded([&] { return run(info, slots, given, std::make_index_sequence<arity>{}); },
                           &info.full_name);
        }
    }
};

// Instance methods: the body's first parameter receives the object, which
// CPython has checked to be of the method's class.
template <auto Fn>
struct InstanceEntry;

template <class R, class S, class... A, R (*Fn)(S, A...)>
struct InstanceEntry<Fn> {
    static constexpr std::size_t arity = sizeof...(A);
    static constexpr auto types = &types_of<R, A...>;

    template <std::size_t... I>
    static PyObject* run(const MethodInfo& info, PyObject* self, [[maybe_unused]] PyObject* const* slots,
                         [[maybe_unused]] const bool* given, std::index_sequence<I...>) {
        // The object is read (and, for a Dictionary, borrowed) before the parameters.
        Param<S> me = SelfOf<Param<S>>::get(self);
        std::tuple<Param<A>...> values{convert_param<A>(info, slots, given, I)...};
        const auto graphs = std::apply([&](const auto&... v) { return graphs_among(me, v...); }, values);
        return finish_naming_graphs<R>(graphs, [&]() -> decltype(auto) {
            return std::apply([&](auto&&... v) -> decltype(auto) { return Fn(me, std::move(v)...); },
                              std::move(values));
        });
    }

    static PyObject* invoke(PyObject* self, [[maybe_unused]] PyObject* const* args, [[maybe_unused]] Py_ssize_t nargs,
                            [[maybe_unused]] PyObject* kwnames, const MethodInfo& info) {
        if constexpr (arity == 0) {  // called without arguments (METH_NOARGS)
            return guarded([&] { return run(info, self, nullptr, nullptr, std::make_index_sequence<0>{}); },
                           &info.full_name);
        } else {
            PyObject* slots[arity];
            bool given[arity];
            if (!bind_arguments(info, args, nargs, kwnames, slots, given)) return nullptr;
            return guarded([&] { return run(info, self, slots, given, std::make_index_sequence<arity>{}); },
                           &info.full_name);
        }
    }
};

template <auto Fn>
MethodDef static_method(const char* signature, const char* summary) {
    using E = Entry<Fn>;
    return MethodDef{signature, summary, &E::invoke, E::arity, false, E::types};
}

template <auto Fn>
MethodDef method(const char* signature, const char* summary) {
    using E = InstanceEntry<Fn>;
    return MethodDef{signature, summary, &E::invoke, E::arity, true, E::types};
}

// A repr slot from a body that takes the object (as its handle) and returns the text:
//   ClassSpec{..., .repr = repr_slot<&edge_repr>, ...}
template <auto Fn>
struct ReprEntry;

template <class S, std::string (*Fn)(S)>
struct ReprEntry<Fn> {
    static PyObject* call(PyObject* self) {
        return guarded([&] {
            Param<S> me = SelfOf<Param<S>>::get(self);
            return finish_naming_graphs<std::string>(graphs_among(me), [&] { return Fn(me); });
        });
    }
};

template <auto Fn>
inline constexpr reprfunc repr_slot = &ReprEntry<Fn>::call;

}  // namespace vf::py
