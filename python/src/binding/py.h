// CPython C API access for the binding layer: owned references and the C++
// exception types that carry a Python error to the call boundary.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string>
#include <utility>

namespace vf::py {

// An owned (strong) reference.
class Ref {
public:
    Ref() noexcept = default;
    explicit Ref(PyObject* owned) noexcept : p_(owned) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            Py_XDECREF(p_);
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    ~Ref() { Py_XDECREF(p_); }
    PyObject* get() const noexcept { return p_; }
    PyObject* release() noexcept { return std::exchange(p_, nullptr); }
    explicit operator bool() const noexcept { return p_ != nullptr; }

private:
    PyObject* p_ = nullptr;
};

// A Python exception is already set; the call boundary returns NULL.
struct ErrorAlreadySet {};

// A Python exception still to be raised with the given type and text.
struct Error {
    PyObject* type;
    std::string message;
};

[[noreturn]] inline void raise(PyObject* type, std::string message) { throw Error{type, std::move(message)}; }
[[noreturn]] inline void value_error(std::string message) { raise(PyExc_ValueError, std::move(message)); }
[[noreturn]] inline void type_error(std::string message) { raise(PyExc_TypeError, std::move(message)); }

// Throws ErrorAlreadySet when `o` is NULL; otherwise takes ownership.
inline Ref check(PyObject* o) {
    if (!o) throw ErrorAlreadySet{};
    return Ref(o);
}

// The pending exception as one object (NULL when none), and back (the
// object's reference is taken).
PyObject* take_exception();
void restore_exception(PyObject* exc);

// The qualified name of an object's type, as Python shows it ("int", "Vertex").
std::string type_qualname(PyObject* o);

// True when `o` is an object of `type` (or a subclass).
inline bool is_instance(PyObject* o, PyTypeObject* type) noexcept {
    return Py_IS_TYPE(o, type) || PyObject_TypeCheck(o, type);
}

}  // namespace vf::py
