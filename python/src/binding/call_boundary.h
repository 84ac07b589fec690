// The call boundary: no C++ exception crosses into CPython. Every entry point
// CPython calls (methods, reprs, module functions) runs its work in `guarded`.
//
// The work runs watched (utilities/interrupt.h): long core loops ask, every
// few milliseconds, whether a SIGINT is pending, and stop by unwinding (what
// a stopped call leaves to be freed is freed before the next call runs,
// utilities/late_release.h). The
// question runs no Python code, so it may be asked under store locks; the
// signal's Python handler runs here, once the work has unwound and every
// lock is released.
#pragma once

#include <string>

#include "py.h"
#include "utilities/interrupt.h"
#include "utilities/late_release.h"

namespace vf::py {

// Translates the C++ exception in flight into a Python exception: a carried
// Python error as it is, KernelError (and StaleHandleError) -> ValueError,
// std::bad_alloc and a thread that could not start -> MemoryError, its text
// after the method's name ("Wire.Circle: " of `full_name` "Wire.Circle()"):
// OutOfMemory's ("not enough memory for 9999999 vertices") or "not enough
// memory"; the interpreter's MemoryError without a text is given the same;
// an interruption -> whatever the SIGINT handler raises (KeyboardInterrupt
// by default), any other -> RuntimeError or SystemError.
void set_python_error_from_current_exception(const std::string* full_name = nullptr) noexcept;

// Installs the hook of the watched calls: it takes a pending SIGINT (main
// thread only) without running its handler. Once, at start-up.
void watch_for_sigint() noexcept;

// `full_name` ("Wire.Circle()") names the method in a MemoryError's text.
// The interpreter's MemoryError without a text, when one is pending, gets
// the method's name and "not enough memory".
void name_memory_error(const std::string* full_name) noexcept;

// A SIGINT that the watch took but that no poll turned into a stop (it came
// after the work's last poll) is made pending again: the interpreter raises
// it as the call returns, as if it had come a moment later.
void sigint_again() noexcept;

template <class F>
PyObject* guarded(F&& f, const std::string* full_name = nullptr) noexcept {
    // A stopped call's intermediates are freed before the next call starts,
    // so that they never pile up nor crowd a memory cap.
    late_release::wait_until_released();
    try {
        interrupt::Watch watch;  // ends before the handler below runs
        PyObject* result = f();
        if (!result) name_memory_error(full_name);
        if (watch.stopped()) sigint_again();
        return result;
    } catch (...) {
        set_python_error_from_current_exception(full_name);
        return nullptr;
    }
}

}  // namespace vf::py
