// Signature lines: "X($self, mantissa=None, silent=False)" read into the record
// the argument binder works from. The line is written once, in the method
// table, and is also the first line of the method's docstring.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "py.h"

namespace vf::py {

// One registered method's parameters (self excluded) and the name its error
// texts use. Each registered method has its own, even where methods share a body.
struct MethodInfo {
    std::string full_name;    // "Vertex.X()"
    std::vector<Ref> names;   // interned parameter names
    std::vector<Ref> defaults;  // default objects; empty for a required parameter
    Py_ssize_t required = 0;
};

// What a signature line says besides the parameters.
struct SignatureLine {
    std::string_view name;       // "X"
    std::string_view arguments;  // "($self, mantissa=None, silent=False)"
    bool has_self = false;       // the first parameter is "$self"
};

// Reads `line` for a method of `class_name` into `info`; false (SystemError
// set) for a malformed line or a required parameter after a default.
bool parse_signature(std::string_view class_name, std::string_view line, MethodInfo& info, SignatureLine& parts);

}  // namespace vf::py
