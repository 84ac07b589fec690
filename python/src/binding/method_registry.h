// Registered methods. Each item of a class's method table becomes a method of
// its own: a record (its parsed signature and its body's invoker) and an entry
// point of its own, taken from a fixed pool. CPython calls a method's C
// function with the object and the arguments but not with the method, so the
// entry point is what tells methods apart; it passes its record to the body's
// invoker. CPython's own method descriptors and built-in functions (with their
// fast call paths and introspection) stand for every method, and one body may
// serve several methods, each with its own name in its error texts.
#pragma once

#include <cstddef>

#include "py.h"
#include "python_type.h"
#include "signature.h"

namespace vf::py {

struct MethodDef;  // method.h

// Binds the call's arguments to a body's parameters, runs it and returns its
// result; `self` is the object for an instance method, unused for a static one.
// (The record comes last, so that an entry point only adds it to the arguments
// CPython passed.)
using Invoker = PyObject* (*)(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                              const MethodInfo& info);

struct MethodRecord {
    MethodInfo info;
    Invoker invoke;
    // What the type stub is written from: the class ("" for a module
    // function), the method's name and summary, whether it takes the object,
    // and its body's Python types.
    std::string owner;
    std::string name;
    std::string summary;
    bool instance = false;
    TypeTexts (*types)() = nullptr;
};

// At most this many methods in all classes together (the library has about
// 400): each takes one entry point of the pool, and registering one more fails
// with SystemError at import.
inline constexpr std::size_t kMaxMethods = 1024;

// Fills `out` (name, entry point, flags, docstring) for a method of
// `class_name`, or for a module function when `class_name` is nullptr; false
// with SystemError set when the signature line and the body disagree or the
// pool is used up. What `out` points to lives as long as the process.
bool register_method(const char* class_name, const MethodDef& def, PyMethodDef& out);

// The methods registered so far, in registration order.
std::size_t registered_count() noexcept;
const MethodRecord& registered(std::size_t i) noexcept;

}  // namespace vf::py
