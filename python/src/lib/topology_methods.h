// Method lists of the Topology class kept in files of their own; each stands as
// one item of the class's method table.
#pragma once

#include <vector>

#include "binding/method.h"

namespace vf::py {

// Translate, Rotate, Scale (any kind), their typed variants, TransformFace and TransformCell.
std::vector<MethodDef> topology_transform_methods();
// Show: the entity drawn through plotly.
std::vector<MethodDef> topology_show_methods();

}  // namespace vf::py
