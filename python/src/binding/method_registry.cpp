#include "method_registry.h"

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "method.h"

namespace vf::py {
namespace {

const MethodRecord* g_records[kMaxMethods] = {};
std::size_t g_registered = 0;

// Entry point number I: the method registered I-th. A method without
// parameters is called as METH_NOARGS, so that CPython checks that no argument
// is given, on its fastest path; any other as METH_FASTCALL | METH_KEYWORDS.
template <std::size_t I>
PyObject* entry(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    const MethodRecord& r = *g_records[I];
    return r.invoke(self, args, nargs, kwnames, r.info);
}

template <std::size_t I>
PyObject* entry_without_arguments(PyObject* self, PyObject*) {
    const MethodRecord& r = *g_records[I];
    return r.invoke(self, nullptr, 0, nullptr, r.info);
}

struct EntryPoints {
    PyObject* (*with_arguments)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);  // METH_FASTCALL | METH_KEYWORDS
    PyCFunction without_arguments;
};

template <std::size_t... I>
constexpr std::array<EntryPoints, sizeof...(I)> entry_points(std::index_sequence<I...>) {
    return {EntryPoints{&entry<I>, &entry_without_arguments<I>}...};
}

constexpr std::array<EntryPoints, kMaxMethods> kEntryPoints = entry_points(std::make_index_sequence<kMaxMethods>{});

}  // namespace

bool register_method(const char* class_name, const MethodDef& def, PyMethodDef& out) try {
    auto record = std::make_unique<MethodRecord>();
    SignatureLine line;
    if (!parse_signature(class_name ? class_name : "", def.signature, record->info, line)) return false;
    if (line.has_self != def.instance || record->info.names.size() != def.arity) {
        PyErr_Format(PyExc_SystemError, "signature %s does not match its body", def.signature);
        return false;
    }
    if (g_registered == kMaxMethods) {
        PyErr_Format(PyExc_SystemError, "more than %zu methods: %s", kMaxMethods, record->info.full_name.c_str());
        return false;
    }
    record->invoke = def.invoke;
    record->owner = class_name ? class_name : "";
    record->name = std::string(line.name);
    record->summary = def.summary;
    record->instance = def.instance;
    record->types = def.types;
    // CPython reads the text signature from the docstring's first line.
    const auto* name = &record->name;
    const auto* doc = new std::string(std::string(def.signature) + "\n--\n\n" + def.summary);
    const std::size_t slot = g_registered++;
    g_records[slot] = record.release();  // kept, like the type that calls it, for the life of the process
    const EntryPoints& e = kEntryPoints[slot];
    const int static_flag = def.instance || !class_name ? 0 : METH_STATIC;
    out = def.arity == 0
              ? PyMethodDef{name->c_str(), e.without_arguments, METH_NOARGS | static_flag, doc->c_str()}
              : PyMethodDef{name->c_str(), reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(e.with_arguments)),
                            METH_FASTCALL | METH_KEYWORDS | static_flag, doc->c_str()};
    return true;
} catch (...) {
    set_python_error_from_current_exception();
    return false;
}

std::size_t registered_count() noexcept { return g_registered; }
const MethodRecord& registered(std::size_t i) noexcept { return *g_records[i]; }

}  // namespace vf::py
