#include "call_boundary.h"

#include <csignal>
#include <exception>
#include <new>
#include <string>

#include "topology/types.h"

namespace vf::py {

namespace {

bool sigint_pending() noexcept { return PyOS_InterruptOccurred() != 0; }

// The SIGINT the watch took is pending again, and its handler runs (it may
// call into this module: no lock is held any more). A handler that returns
// still ends the call, whose work is gone.
void raise_interrupt() noexcept {
    PyErr_SetInterruptEx(SIGINT);
    if (PyErr_CheckSignals() == 0 && !PyErr_Occurred()) PyErr_SetNone(PyExc_KeyboardInterrupt);
}

}  // namespace

void watch_for_sigint() noexcept { interrupt::set_hook(&sigint_pending); }

void set_python_error_from_current_exception(const std::string* full_name) noexcept {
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
            std::string text = e.what();
            if (full_name) {
                const std::string& n = *full_name;  // "Wire.Circle()"
                text = n.substr(0, n.size() >= 2 ? n.size() - 2 : n.size()) + ": " + text;
            }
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
