#include "call_boundary.h"

#include <csignal>
#include <exception>
#include <new>
#include <string>

#include "topology/types.h"

namespace vf::py {

bool sigint_pending() noexcept { return PyOS_InterruptOccurred() != 0; }

namespace {

// The SIGINT the watch took is pending again, and its handler runs (it may
// call into this module: no lock is held any more). A handler that returns
// still ends the call, whose work is gone.
void raise_interrupt() noexcept {
    PyErr_SetInterruptEx(SIGINT);
    if (PyErr_CheckSignals() == 0 && !PyErr_Occurred()) PyErr_SetNone(PyExc_KeyboardInterrupt);
}

}  // namespace

void set_python_error_from_current_exception(std::string_view name) noexcept {
    try {
        throw;
    } catch (const ErrorAlreadySet&) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "error return without exception set");
    } catch (const Error& e) {
        PyErr_SetString(e.type, e.message.c_str());
    } catch (const KernelError& e) {
        PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const interrupt::Interrupted&) {
        raise_interrupt();
    } catch (const OutOfMemory& e) {
        try {
            const std::string text = name.empty() ? std::string(e.what()) : std::string(name) + ": " + e.what();
            PyErr_SetString(PyExc_MemoryError, text.c_str());
        } catch (...) {
            PyErr_NoMemory();
        }
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (...) {
        PyErr_SetString(PyExc_SystemError, "unknown C++ exception");
    }
}

}  // namespace vf::py
