// The call boundary: no C++ exception crosses into CPython. Every entry point
// CPython calls (methods, reprs, module functions) runs its work in `guarded`.
#pragma once

#include "py.h"

namespace vf::py {

// Translates the C++ exception in flight into a Python exception: a carried
// Python error as it is, KernelError (and StaleHandleError) -> ValueError,
// std::bad_alloc -> MemoryError, any other -> RuntimeError or SystemError.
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

}  // namespace vf::py
