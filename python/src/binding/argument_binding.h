// The argument binder: the arguments of a call matched to a method's
// parameters by position and keyword, defaults filled in, and the fixed
// TypeError texts for calls that do not fit.
#pragma once

#include "py.h"
#include "signature.h"

namespace vf::py {

// Fills `slots` (size info.names.size()) with borrowed arguments or defaults;
// `given` records which were passed. Returns false with the TypeError set.
bool bind_arguments(const MethodInfo& info, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                    PyObject** slots, bool* given);

// Re-raises a TypeError raised while converting a parameter as
// "argument '<name>': <text>"; any other exception passes unchanged.
void wrap_argument_error(PyObject* name);

}  // namespace vf::py
