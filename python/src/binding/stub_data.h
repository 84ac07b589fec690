// The registry's data for the module's type stub (scripts/make_stub.py).
#pragma once

#include "py.h"

namespace vf::py {

// A new tuple (declarations, methods): declarations a list of (name, stub
// lines, is_import) of the names the types use (python_type.h); methods a
// list, in registration order, of (owner, name, kind, parameters, result,
// summary) where owner is the class name ("" for a module function), kind is
// "instance", "static" or "function", and each parameter is (name, type,
// has_default, default, shown): shown is the text of the default an absent
// value means where the signature line has "..." (None elsewhere). Types are
// the stub's texts (python_type.h).
PyObject* stub_data();

}  // namespace vf::py
