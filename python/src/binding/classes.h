// What a class file declares (a `ClassSpec`) and the type object made from it.
#pragma once

#include <initializer_list>
#include <optional>
#include <vector>

#include "py.h"

namespace vf::py {

struct MethodDef;  // method.h

// Methods shared by several classes (a family) stand in a method table as one
// item among the single methods; the table lists them in place.
struct MethodGroup {
    std::vector<MethodDef> defs;
    MethodGroup(MethodDef def);               // NOLINT: a single method is a group of one
    MethodGroup(std::vector<MethodDef> defs); // NOLINT: a family
};

struct MethodList : std::vector<MethodDef> {
    MethodList() = default;
    MethodList(std::initializer_list<MethodGroup> groups);
};

// Filled by name in each class file:
//   ClassSpec{.name = "Vertex", .doc = "...", .basicsize = sizeof(EntityObject), .methods = {...}}
struct ClassSpec {
    const char* name = nullptr;        // "Vertex"
    const char* doc = nullptr;         // class docstring, or nullptr for none
    int basicsize = sizeof(PyObject);  // object size
    newfunc tp_new = nullptr;          // nullptr: "No constructor defined for <name>"
    reprfunc repr = nullptr;           // nullptr: the default repr
    destructor dealloc = nullptr;      // nullptr: plain free
    MethodList methods;
};

// Creates the type object of a spec ("builtins.<name>"), its methods in table
// order; nullptr with an exception set on failure.
PyTypeObject* create_type(const ClassSpec& spec);

}  // namespace vf::py
