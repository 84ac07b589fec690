// The Python type of each C++ type the binding converts, as the text a type
// stub writes: ParamType<T> for what a parameter of type T accepts (From<T>),
// ResultType<T> for what a result of type T becomes (to_py). Each method's
// types are read from its body's C++ signature through these, for the module's
// type stub (scripts/make_stub.py). The entries for the general kinds are
// here, those of a kind declared elsewhere beside its conversion; a body whose
// parameter or result has no entry does not compile, so a new conversion
// comes with its Python type.
//
// Two names stand for longer types and are defined by the stub itself (see
// type_aliases()): "_AnyTopology", an entity of any kind, and "_DictValue", a
// dictionary value as Python reads it back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "convert.h"

namespace vf::py {

template <class T, class = void>
struct ParamType;  // ParamType<T>::text()

template <class T, class = void>
struct ResultType;  // ResultType<T>::text()

// The types of one body: its parameters (the object an instance method is
// called on excluded) and its result.
struct TypeTexts {
    std::vector<std::string> params;
    std::string result;
};

// The stub's aliases, each a name and the type it stands for.
struct TypeAlias {
    const char* name;
    std::string type;
};
std::vector<TypeAlias> type_aliases();

// A type spelled the same for parameters and results.
struct FloatType {
    static std::string text() { return "float"; }
};
struct IntType {
    static std::string text() { return "int"; }
};
struct BoolType {
    static std::string text() { return "bool"; }
};
struct StrType {
    static std::string text() { return "str"; }
};
template <TopologyKind K>
struct KindType {
    static std::string text() { return kind_name(K); }
};
struct AnyTopologyType {
    static std::string text() { return "_AnyTopology"; }
};
struct GraphType {
    static std::string text() { return "Graph"; }
};

// "a, b, c" of the types' texts.
template <template <class, class> class Trait, class... T>
std::string joined() {
    std::string out;
    ((out += (out.empty() ? "" : ", ") + Trait<T, void>::text()), ...);
    return out;
}

// ---- parameters ----------------------------------------------------------

template <> struct ParamType<double> : FloatType {};
template <> struct ParamType<std::int32_t> : IntType {};
template <> struct ParamType<std::uint32_t> : IntType {};
template <> struct ParamType<std::int64_t> : IntType {};
template <> struct ParamType<Count> : IntType {};
template <> struct ParamType<bool> : BoolType {};
template <> struct ParamType<std::string> : StrType {};
template <> struct ParamType<GraphClusters> : GraphType {};
template <TopologyKind K> struct ParamType<Handle<K>> : KindType<K> {};
template <> struct ParamType<AnyEntity> : AnyTopologyType {};
template <> struct ParamType<Any> {
    static std::string text() { return "object"; }
};
template <> struct ParamType<Mantissa> {
    static std::string text() { return "int | None"; }
};
template <class T> struct ParamType<std::optional<T>> {
    static std::string text() { return ParamType<T>::text() + " | None"; }
};
// Any sequence: a list or a tuple, or any other.
template <class T> struct ParamType<std::vector<T>> {
    static std::string text() { return "Sequence[" + ParamType<T>::text() + "]"; }
};
template <> struct ParamType<Xyz> {
    static std::string text() { return "Sequence[float]"; }
};
template <> struct ParamType<MatrixArg> {
    static std::string text() { return "Sequence[Sequence[float]]"; }
};

// ---- results -------------------------------------------------------------

template <> struct ResultType<void> {
    static std::string text() { return "None"; }
};
template <> struct ResultType<double> : FloatType {};
template <> struct ResultType<std::int32_t> : IntType {};
template <> struct ResultType<std::uint32_t> : IntType {};
template <> struct ResultType<std::int64_t> : IntType {};
template <> struct ResultType<std::uint64_t> : IntType {};
template <> struct ResultType<bool> : BoolType {};
template <> struct ResultType<std::string> : StrType {};
template <> struct ResultType<const char*> : StrType {};
template <> struct ResultType<GraphClusters> : GraphType {};
template <TopologyKind K> struct ResultType<Handle<K>> : KindType<K> {};
template <> struct ResultType<AnyHandle> : AnyTopologyType {};
template <> struct ResultType<AnyEntity> : AnyTopologyType {};
template <> struct ResultType<Dictionary> {
    static std::string text() { return "Dictionary"; }
};
template <> struct ResultType<DictionaryValue> {
    static std::string text() { return "_DictValue"; }
};
template <class T> struct ResultType<std::reference_wrapper<T>> : ResultType<std::remove_const_t<T>> {};
template <> struct ResultType<Point3> {
    static std::string text() { return "tuple[float, float, float]"; }
};
template <> struct ResultType<PointList> {
    static std::string text() { return "list[float]"; }
};
template <> struct ResultType<Matrix4> {
    static std::string text() { return "list[list[float]]"; }
};
template <> struct ResultType<BoundingBox> {
    static std::string text() { return "tuple[tuple[float, float, float], tuple[float, float, float]]"; }
};
template <class T> struct ResultType<std::optional<T>> {
    static std::string text() { return ResultType<T>::text() + " | None"; }
};
template <class T> struct ResultType<std::vector<T>> {
    static std::string text() { return "list[" + ResultType<T>::text() + "]"; }
};
// A fixed-size group: a tuple of N items.
template <class T, std::size_t N> struct ResultType<std::array<T, N>> {
    static std::string text() {
        std::string items;
        for (std::size_t i = 0; i < N; ++i) items += (i ? ", " : "") + ResultType<T>::text();
        return "tuple[" + items + "]";
    }
};
// Named values: a dict of str keys.
template <class T, std::size_t N> struct ResultType<std::array<std::pair<const char*, T>, N>> {
    static std::string text() { return "dict[str, " + ResultType<T>::text() + "]"; }
};
template <class... T> struct ResultType<std::tuple<T...>> {
    static std::string text() { return "tuple[" + joined<ResultType, std::remove_cvref_t<T>...>() + "]"; }
};
template <class A, class B> struct ResultType<std::pair<A, B>> {
    static std::string text() { return "tuple[" + joined<ResultType, A, B>() + "]"; }
};

}  // namespace vf::py
