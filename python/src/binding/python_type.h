// The Python type of each C++ type the binding converts, as the text a type
// stub writes: ParamType<T> for what a parameter of type T accepts (From<T>),
// ResultType<T> for what a result of type T becomes (to_py). Each method's
// types are read from its body's C++ signature through these, for the module's
// type stub (scripts/make_stub.py). The entries for the general kinds are
// here, those of a kind declared elsewhere beside its conversion; a body whose
// parameter or result has no entry does not compile, so a new conversion
// comes with its Python type.
//
// A parameter's type admits what its converter admits: a float parameter any
// object with __float__ or __index__ (NumPy's scalars), an integer one any
// with __index__, a list any sequence (NumPy's arrays). The stub declares the
// names the texts use (stub_declarations()): "_Float", "_Sequence",
// "_AnyTopology", "_DictValue", and the type variables and imports that
// entries ask for (kinds_type_variable, stub_import).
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
// called on excluded) and its result. A parameter's default where its
// signature line has "..." is shown as `absent` (empty when not).
struct TypeTexts {
    std::vector<std::string> params;
    std::vector<std::string> absent;
    std::string result;
};

// The default ParamType<T> shows for an absent value, or "".
template <class T>
std::string absent_text() {
    if constexpr (requires { ParamType<T>::absent(); }) return ParamType<T>::absent();
    else return {};
}

// A name the stub declares, with the stub lines that declare it: an import
// (placed with the stub's imports) or a definition (an alias, a type variable,
// a protocol; placed before the classes).
struct StubDeclaration {
    std::string name;
    std::string lines;
    bool is_import = false;
};
// The stub's own names, then those that type texts asked for so far, in the
// order first asked (so the types of every method are read first).
std::vector<StubDeclaration> stub_declarations();

// "Vertex | Edge | ..." of the kinds in `kinds` ("_AnyTopology" for all).
std::string kinds_union(KindSet kinds);
// The name of a type variable over the kinds in `kinds` (bound to their union,
// so that a union of them is accepted too), declared by stub_declarations().
std::string kinds_type_variable(KindSet kinds);
// `name` of `module`, imported by the stub for type checkers only (the module
// itself need not be installed).
std::string stub_import(const std::string& module, const std::string& name);

// A type spelled the same for parameters and results.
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
template <KindSet Kinds>
struct KindsType {
    static std::string text() { return kinds_union(Kinds); }
};
template <KindSet Kinds>
struct KindsVariable {
    static std::string text() { return kinds_type_variable(Kinds); }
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

// Any object with __float__ or __index__ (PyFloat_AsDouble).
template <> struct ParamType<double> {
    static std::string text() { return "_Float"; }
};
// Any object with __index__ (a float is refused).
struct IndexType {
    static std::string text() { return "SupportsIndex"; }
};
template <> struct ParamType<std::int32_t> : IndexType {};
template <> struct ParamType<std::uint32_t> : IndexType {};
template <> struct ParamType<std::int64_t> : IndexType {};
template <> struct ParamType<Count> : IndexType {};
template <> struct ParamType<bool> : BoolType {};
template <> struct ParamType<std::string> : StrType {};
template <> struct ParamType<GraphClusters> : GraphType {};
template <TopologyKind K> struct ParamType<Handle<K>> : KindType<K> {};
template <KindSet Kinds> struct ParamType<EntityOf<Kinds>> : KindsType<Kinds> {};
template <KindSet Kinds> struct ParamType<KeptEntity<Kinds>> : KindsVariable<Kinds> {};
template <> struct ParamType<Any> {
    static std::string text() { return "object"; }
};
// None, or a count; absent, 6 (the default the stub shows, where the method's
// signature line has "...").
template <> struct ParamType<Mantissa> {
    static std::string text() { return IndexType::text() + " | None"; }
    static std::string absent() { return "6"; }
};
template <class T> struct ParamType<std::optional<T>> {
    static std::string text() { return ParamType<T>::text() + " | None"; }
};
// Any sequence: a list, a tuple, a range, an array or any other.
template <class T> struct ParamType<std::vector<T>> {
    static std::string text() { return "_Sequence[" + ParamType<T>::text() + "]"; }
};
template <> struct ParamType<Xyz> : ParamType<std::vector<double>> {};
template <> struct ParamType<MatrixArg> : ParamType<std::vector<std::vector<double>>> {};

// ---- results -------------------------------------------------------------

template <> struct ResultType<void> {
    static std::string text() { return "None"; }
};
template <> struct ResultType<double> {
    static std::string text() { return "float"; }
};
struct IntType {
    static std::string text() { return "int"; }
};
template <> struct ResultType<std::int32_t> : IntType {};
template <> struct ResultType<std::uint32_t> : IntType {};
template <> struct ResultType<std::int64_t> : IntType {};
template <> struct ResultType<std::uint64_t> : IntType {};
template <> struct ResultType<bool> : BoolType {};
template <> struct ResultType<std::string> : StrType {};
template <> struct ResultType<const char*> : StrType {};
template <> struct ResultType<GraphClusters> : GraphType {};
template <TopologyKind K> struct ResultType<Handle<K>> : KindType<K> {};
template <> struct ResultType<AnyHandle> : KindsType<kAllKinds> {};
template <KindSet Kinds> struct ResultType<EntityOf<Kinds>> : KindsType<Kinds> {};
template <KindSet Kinds> struct ResultType<KeptEntity<Kinds>> : KindsVariable<Kinds> {};
template <KindSet Kinds> struct ResultType<SameKind<Kinds>> : KindsVariable<Kinds> {};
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
