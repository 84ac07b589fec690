#include "call_boundary.h"

#include <csignal>
#include <exception>
#include <new>
#include <string>
#include <system_error>

#include "topology/types.h"

namespace vf::py {

namespace {

constexpr const char* kNoMemory = "not enough memory";

bool sigint_pending() noexcept { return PyOS_InterruptOccurred() != 0; }

// The SIGINT the watch took is pending again, and its handler runs (it may
// call into this module: no lock is held any more). A handler that returns
// still ends the call, whose work is gone.
void raise_interrupt() noexcept {
    sigint_again();
    if (PyErr_CheckSignals() == 0 && !PyErr_Occurred()) PyErr_SetNone(PyExc_KeyboardInterrupt);
}

// MemoryError "<method>: <what>" ("Wire.Circle: not enough memory for 9999999
// vertices"), the method named by `full_name` ("Wire.Circle()"). `context`,
// when given, is the error it replaces. Building the text may itself fail:
// then the interpreter's own MemoryError.
void raise_memory_error(const std::string* full_name, const char* what, PyObject* context = nullptr) noexcept {
    try {
        std::string text;
        if (full_name) {
            const std::string& n = *full_name;
            text = n.substr(0, n.size() >= 2 ? n.size() - 2 : n.size()) + ": ";
        }
        text += what;
        PyErr_SetString(PyExc_MemoryError, text.c_str());
    } catch (...) {
        PyErr_NoMemory();
    }
    if (context) {
        PyObject* replaced = take_exception();
        if (replaced) {
            PyException_SetContext(replaced, context);  // takes `context`
            restore_exception(replaced);
        } else {
            Py_DECREF(context);
        }
    }
}


}  // namespace

void watch_for_sigint() noexcept { interrupt::set_hook(&sigint_pending); }

void name_memory_error(const std::string* full_name) noexcept {
    if (!full_name || !PyErr_ExceptionMatches(PyExc_MemoryError)) return;
    PyObject* error = take_exception();
    if (!error) return;
    // Read in place: looking the attribute up could itself run out of memory.
    PyObject* args = reinterpret_cast<PyBaseExceptionObject*>(error)->args;
    const bool bare = args && PyTuple_Check(args) && PyTuple_GET_SIZE(args) == 0;
    if (!bare) return restore_exception(error);
    raise_memory_error(full_name, kNoMemory, error);
}

void sigint_again() noexcept { PyErr_SetInterruptEx(SIGINT); }

void set_python_error_from_current_exception(const std::string* full_name) noexcept {
    try {
        throw;
    } catch (const ErrorAlreadySet&) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "error return without exception set");
        name_memory_error(full_name);
    } catch (const Error& e) {
        PyErr_SetString(e.type, e.message.c_str());
    } catch (const KernelError& e) {
        PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const interrupt::Interrupted&) {
        raise_interrupt();
    } catch (const OutOfMemory& e) {
        raise_memory_error(full_name, e.what());
    } catch (const std::bad_alloc&) {
        raise_memory_error(full_name, kNoMemory);
    } catch (const std::system_error& e) {
        // A thread that could not start: its stack did not fit.
        if (e.code() == std::errc::resource_unavailable_try_again || e.code() == std::errc::not_enough_memory)
            raise_memory_error(full_name, "not enough memory to start a thread");
        else
            PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (...) {
        PyErr_SetString(PyExc_SystemError, "unknown C++ exception");
    }
}

}  // namespace vf::py
